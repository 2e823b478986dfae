// Which files and URLs a document may open. The files are made by files.cmake.

const [folder] = scriptArgs;
const SCHEMA = {validate: true, 'http://apache.org/xml/features/validation/schema': true};
const NO_DTD = {'http://apache.org/xml/features/nonvalidating/load-external-dtd': false};

const textOf = (uri, features) => parserWith(features).parseURI(uri).documentElement.getTextContent();

// Each document, what it holds by default, and what it holds once the parser is opened up.
const documents = [
    ['latin1.xml', 'é'],
    ['dtd-beside.xml', 'beside'],
    ['dtd-below.xml', 'below'],
    ['dtd-back.xml', 'beside'],
    ['grüße.xml', 'greetings'],
    ['round-trip.xml', 'beside'],
    ['link-inward.xml', 'beside'],
    ['url-beside.xml', 'beside'],

    ['absent.xml', failedParseURI],
    ['cut-off.xml', failedParseURI],
    ['dtd-absent.xml', failedParseURI],
    ['dtd-http.xml', failedParseURI],

    ...['dtd-outside', 'dtd-escape', 'up', 'absolute', 'sibling', 'link-outward', 'link-folder', 'url-outside',
        'url-escaped', 'url-link'].map(name => [`${name}.xml`, failedParseURI, 'secret']),
];

check(documents.flatMap(([name, closed, open = closed]) => [
    [() => textOf(`docs/${name}`), closed, name],
    [() => textOf(`file://${folder}/docs/${name}`), closed, name],
    [() => textOf(`${folder}/docs/${name}`, OPEN), open, name],
]));

const withEntity = '<!DOCTYPE a [<!ENTITY e SYSTEM "secret.txt">]><a>&e;</a>';
const withDTD = '<!DOCTYPE a SYSTEM "outside.dtd"><a/>';
const withSchema =
    '<a xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:noNamespaceSchemaLocation="outside.xsd"/>';
// A parameter entity that a fatal error cuts short.
const cutShort = `<!DOCTYPE a [<!ENTITY % p ">><a>${'x'.repeat(200000)}</a>">%p;`;
const parser = new XMLParserObject();
const strict = parserWith({'http://apache.org/xml/features/standard-uri-conformant': true});

// Another name for a local file. Xerces would hand it to its HTTP library, which reads the path its own way.
const viaLoopback = name => textOf(`file://127.0.0.1${folder}/docs/${name}`);

check([
    [() => textOf('docs.link/dtd-below.xml'), 'below'],
    [() => viaLoopback('dtd-back.xml'), 'beside'],
    [() => viaLoopback('link-inward.xml'), 'beside'],
    ...['link-outward', 'link-folder', 'up'].map(name =>
        [() => viaLoopback(`${name}.xml`), failedParseURI, name]),
    [() => textOf('docs/dtd-unused.xml'), failedParseURI],
    // A name is not cut at a NUL, which no file name holds.
    [() => textOf('docs/dtd-beside.xml\0.txt'), failedParseURI],
    [() => parserWith(GO_ON).parseURI('docs/dtd-beside.xml\0.txt'), null],
    [() => textOf('docs/dtd-unused.xml', NO_DTD), 'plain'],
    // A refused parse gives nothing, not even what it had read.
    [() => parserWith(GO_ON).parseURI('docs/up.xml'), null],

    [() => textOf('docs/schema-beside.xml', SCHEMA), 'beside'],
    [() => textOf('docs/schema-outside.xml', SCHEMA), failedParseURI],
    [() => textOf('docs/schema-escape.xml', SCHEMA), failedParseURI],
    [() => textOf('docs/schema-escape.xml', {...SCHEMA, ...OPEN}), 'secret'],
    [() => textOf('docs/schema-deep.xml', SCHEMA), failedParseURI],
    [() => textOf('docs/schema-chain.xml', SCHEMA), failedParseURI],

    [() => textOf('docs/include-beside.xml', {DoXI: true}), 'é'],
    [() => textOf('docs/include-text.xml', {DoXI: true}), 'beside'],
    [() => textOf('docs/include-outside.xml', {DoXI: true}), failedParseURI],
    [() => textOf('docs/include-escape.xml', {DoXI: true}), failedParseURI],
    // What is not there falls back, as in XML that is trusted; what the folder rule refuses does not.
    ...[{DoXI: true}, {DoXI: true, ...OPEN}].map(features =>
        [() => textOf('docs/include-missing.xml', features), 'fallback', Object.keys(features)]),
    [() => textOf('docs/include-missing-outside.xml', {DoXI: true}), failedParseURI],
    [() => textOf('docs/include-outside-fallback.xml', {DoXI: true}), failedParseURI],
    [() => textOf('docs/schema-missing.xml', SCHEMA), failedParseURI],
    // A text comes whole, whatever character a read of it ends in, and one that cannot comes not at all.
    ...[{DoXI: true}, {DoXI: true, ...OPEN}].flatMap(features => [
        ['euros', '€'.repeat(5462)],
        ['more-euros', '€'.repeat(40000)],
        ['ending', `ab${'€'.repeat(5461)}END`],
        ['cut', 'fallback'],
    ].map(([name, text]) => [() => {
        const got = textOf(`docs/include-${name}.xml`, features);
        return [got.length, got === text];
    }, [text.length, true], [name, ...Object.keys(features)]])),
    // What Xerces leaves of an include that it removes, and of one whose unparsed entity or notation it cannot
    // bring along.
    ...[{DoXI: true}, {DoXI: true, ...OPEN}].flatMap(features => [
        [() => textOf('docs/include-empty-fallback.xml', features), 'text', Object.keys(features)],
        [() => textOf('docs/include-undeclared-entity.xml', features), failedParseURI, Object.keys(features)],
        [() => textOf('docs/include-undeclared-notation.xml', features), failedParseURI, Object.keys(features)],
    ]),
    // A folder is not there to be read: the rule refuses it, and XML that is trusted falls back.
    [() => textOf('docs/include-folder.xml', {DoXI: true}), failedParseURI],
    [() => textOf('docs/include-folder.xml', {DoXI: true, ...OPEN}), 'fallback'],
    // A text is not XML to try out: it is what XML that is trusted includes.
    ...['include-doctype.xml', 'include-laughs.xml'].map(name =>
        [() => textOf(`docs/${name}`, {DoXI: true}), textOf(`docs/${name}`, {DoXI: true, ...OPEN}), name]),

    // A text opens nothing, not even in the working folder or beside the parser's last document.
    [() => parse(withEntity), failedParse],
    [() => parse(withDTD), failedParse],
    [() => parse(withSchema, SCHEMA), failedParse],
    [() => parser.load('docs/dtd-beside.xml'), instance('Document')],
    [() => parser.parse(`<!DOCTYPE a SYSTEM "${folder}/docs/beside.dtd"><a/>`), failedParse],
    [() => root(withEntity, OPEN).getTextContent(), 'secret'],
    [() => parse(withEntity, GO_ON), null],
    [() => [root(withDTD, NO_DTD).xml, root(withSchema).nodeName], ['<a/>', 'a']],

    // The rest of the parameter entity is not read as the document, after the entity has gone.
    [() => parse(cutShort, GO_ON), null],

    // This parse fails before it begins. It must not hand out the document of the one before.
    [() => {
        globalThis.previous = strict.parse('<previous/>');
        return strict.parseURI('no uri');
    }, failedParseURI],
    [() => { strict.setFeature(Object.keys(GO_ON)[0], true); return strict.parseURI('no uri'); }, null],
    [() => { gc(); return previous.firstChild.xml; }, '<previous/>'],
]);
