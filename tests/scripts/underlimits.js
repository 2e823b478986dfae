// Run under limits on the process's data, each of which runs out inside the parse of the document that the
// test names, or inside its parser's teardown. A parse that runs out fails as a refused one does, or gives the
// tree where the memory is enough. Either way the parser goes on, and collecting it at the end frees nothing
// twice.

const [folder, name] = scriptArgs;
const VALIDATE = {validate: true};
const SCHEMA = {...VALIDATE, 'http://apache.org/xml/features/validation/schema': true};
const elements = (count, element) => Array.from({length: count}, (_, i) => element(i)).join('');
const text = make => parser => parser.parse(make());
const file = name => parser => parser.parseURI(`${folder}/docs/${name}`);
const documents = {
    deep: [{namespaces: false}, text(() => '<a>'.repeat(300000) + 'text' + '</a>'.repeat(300000))],
    ids: [{}, text(() => `<!DOCTYPE r [<!ATTLIST i id ID #IMPLIED>]><r>${elements(50000, i => `<i id='i${i}'/>`)}</r>`)],
    references: [{}, text(() => `<!DOCTYPE r [<!ENTITY e 'x'>]><r>${'<i>&e;</i>'.repeat(100000)}</r>`)],
    defaults: [{}, text(() => "<!DOCTYPE r [<!ATTLIST i a CDATA 'one' p:b CDATA 'two' xmlns:p CDATA 'urn:p'>]>" +
        `<r>${'<i/>'.repeat(60000)}</r>`)],
    validation: [VALIDATE, text(() => '<!DOCTYPE r [<!ELEMENT r (i*)><!ELEMENT i (#PCDATA)>' +
        elements(2000, i => `<!ELEMENT e${i} (i|e${i + 1})*><!ATTLIST e${i} a${i} CDATA 'v'>`) +
        `]><r>${'<i>t</i>'.repeat(100000)}</r>`)],
    // 60 MB, which runs out before Xerces sees it.
    text: [{}, text(() => `<r>${'abcdefgh'.repeat(60 * 1024 * 1024 / 8)}</r>`)],
    // 50,000 references to 50,000 characters: 5 GB, where nothing bounds a parse.
    quadratic: [OPEN, text(() => `<!DOCTYPE r [<!ENTITY e '${'x'.repeat(50000)}'>]><r>${'&e;'.repeat(50000)}</r>`)],
    schema: [SCHEMA, file('large-schema.xml')],
    inclusion: [{DoXI: true}, file('include-large.xml')],
    'trusted-inclusion': [{DoXI: true, ...OPEN}, file('include-large.xml')],
};

const [features, read] = documents[name];
const parser = parserWith(features);
const outcome = attempt(() => read(parser)).text;
check([
    [() => [failedParse.text, failedParseURI.text, instance('Document').text].includes(outcome), true, outcome],
    [() => parser.parse('<r x="1"/>').documentElement.getAttribute('x'), '1'],
]);
