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
    [() => root(bombs['in content'], GO_ON).nodeName, 'a'],
    [() => parse(bombs['of parameter entities'], GO_ON), instance('Document')],
]);
