// Entities that expand without bound end the parse, also in a parser that goes on after fatal errors.

// Entities l0 to l12, each of ten references to the one before.
function levels(declare, first, refer) {
    let text = `<!ENTITY ${declare}l0 "${first}">`;
    for (let i = 1; i <= 12; i++)
        text += `<!ENTITY ${declare}l${i} "${`${refer}l${i - 1};`.repeat(10)}">`;
    return text;
}

// Entities that each hold one reference to the one before.
const chain = length => '<!ENTITY c0 "end">'
    + Array.from({length}, (_, i) => `<!ENTITY c${i + 1} "&c${i};">`).join('');

const laughs = levels('', 'ha', '&');
const bombs = {
    'in content': `<!DOCTYPE a [${laughs}]><a>&l12;</a>`,
    'in an attribute': `<!DOCTYPE a [${laughs}]><a b="&l12;"/>`,
    'in a default value': `<!DOCTYPE a [${laughs}<!ATTLIST a b CDATA "&l12;">]><a/>`,
    'of parameter entities': `<!DOCTYPE a [${levels('% ', '', '&#37;')}%l12;]><a/>`,
    'a long chain': `<!DOCTYPE a [${chain(4000)}]><a b="&c4000;"/>`,
};

const parser = new XMLParserObject();
check([
    ...Object.entries(bombs).map(([where, bomb]) => [() => parser.parse(bomb), failedParse, where]),
    [() => parser.parse(`<!DOCTYPE a [${laughs}]><a>&l2;</a>`).lastChild.getTextContent().length, 200],
    [() => root(`<!DOCTYPE a [${chain(200)}]><a>&c200;</a>`).getTextContent(), 'end'],
    // Entities nest 256 deep: &c255; opens c255 to c0.
    [() => root(`<!DOCTYPE a [${chain(255)}]><a>&c255;</a>`).getTextContent(), 'end'],
    [() => parser.parse(`<!DOCTYPE a [${chain(256)}]><a>&c256;</a>`), failedParse],
    // 90,300 expansions, from a text of 2 KB: within what any parse may expand.
    [() => root(`<!DOCTYPE a [<!ENTITY x "x"><!ENTITY b "${'&x;'.repeat(300)}">]><a>${'&b;'.repeat(300)}</a>`)
        .getTextContent().length, 90000],
    ...Object.entries(bombs).map(([where, bomb]) => [() => parse(bomb, GO_ON), null, where]),
]);

// A parse may hold a fixed allowance of memory, and a multiple of the bytes that it has read: a small input
// that amplifies fails, whether through entities or through defaults.
const repeated = (unit, bytes) => unit.repeat(Math.floor(bytes / unit.length));
const defaults = count => Array.from({length: count}, (_, i) => `a${i} CDATA ""`).join(' ');
const long = `<!ENTITY e "${'x'.repeat(50000)}">`;
const nested = `<!DOCTYPE r [<!ENTITY a "${'<a/>'.repeat(100)}"><!ENTITY b "${'&a;'.repeat(100)}">]>`
               + `<r>${'&b;'.repeat(100)}</r>`;
const amplifying = {
    'elements from nested entities': nested,
    'a long entity in an attribute': `<!DOCTYPE r [${long}]><r a="${'&e;'.repeat(2000)}"/>`,
    'a long entity in content': `<!DOCTYPE r [${long}]><r>${'&e;'.repeat(3000)}</r>`,
    'many defaults': `<!DOCTYPE r [<!ATTLIST a ${defaults(100)}>]><r>${'<a/>'.repeat(2000)}</r>`,
    // Xerces makes the element's record of defaults anew after each: these 26 KB would take 200 MB.
    'many declarations of one element\'s defaults':
        `<!DOCTYPE r [${Array.from({length: 1000}, (_, i) => `<!ATTLIST r a${i} CDATA "">`).join('')}]><r/>`,
    'comments from a parameter entity':
        `<!DOCTYPE r [<!ENTITY % c "<!--${'x'.repeat(50000)}-->">${'%c;'.repeat(20000)}]><r/>`,
};

// Dense documents that hold far more than the allowance, and still less than the multiple of their size: a
// prolog, and a unit that fills so many bytes.
const emptyAttributes = `<a ${Array.from({length: 20}, (_, i) => `b${i}=""`).join(' ')}/>`;
const dense = {
    'empty elements': ['', '<a/>', 2 ** 21],
    'empty attributes': ['', emptyAttributes, 2 ** 21],
    'a default on each element': ['<!DOCTYPE r [<!ATTLIST a b CDATA "x">]>', '<a/>', 2 ** 20],
};

check([
    ...Object.entries(amplifying).map(([what, bomb]) => [() => parser.parse(bomb), failedParse, what]),
    [() => parser.parse('<a/>').documentElement.xml, '<a/>'],
    ...Object.entries(dense).map(([what, [prolog, unit, bytes]]) => [
        () => parser.parse(`${prolog}<r>${repeated(unit, bytes)}</r>`).documentElement.childNodes.length,
        Math.floor(bytes / unit.length), what]),
    // Read from a file and from an entity at a URL, whose sizes are not known until they have been read.
    [() => parser.parseURI('docs/dense.xml').documentElement.childNodes.length, 2 ** 19],
    [() => parser.parseURI('docs/dense-entity.xml').documentElement.firstChild.firstChild.childNodes.length,
     2 ** 19],
    // A file counts once toward the input, however often and by whatever names it is read.
    [() => parser.parseURI('docs/long-entity-3000.xml'), failedParseURI],
    [() => parser.parseURI('docs/long-entity-names.xml'), failedParseURI],
    [() => parser.parseURI('docs/long-entity-3.xml').documentElement.getTextContent().length, 3 * 65536],
    // Xerces reads an included document with a plain parser of its own, once this one has tried it.
    [() => parserWith({DoXI: true}).parseURI('docs/include-amplifying.xml'), failedParseURI],
    [() => parserWith({DoXI: true}).parseURI('docs/include-dense.xml').documentElement.firstChild.childNodes.length,
     2 ** 19],
    // Refused where Xerces had already returned, this crashed; the same parser goes on.
    [() => parser.parseURI('docs/comments.xml'), failedParseURI],
    [() => parser.parse('<r x="1"/>').documentElement.xml, '<r x="1"/>'],
    // A parse that was refused leaves nothing that the next could count as freed.
    [() => parser.parseURI('docs/model-12.xml'), failedParseURI],
    [() => parser.parseURI('docs/model-4.xml'), failedParseURI],
    // XML that is trusted to open anything is trusted not to amplify too.
    [() => parse(nested, OPEN).documentElement.getElementsByTagName('a').length, 10 ** 6],
]);
