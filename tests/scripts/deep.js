// A tree of 2,000 levels works in every member. A far deeper one works or is refused, and never crashes.

// Without namespaces, because Xerces looks each one up through all open elements.
const nested = depth => '<a>'.repeat(depth) + 'text' + '</a>'.repeat(depth);
const deepDocument = depth => parse(nested(depth), {namespaces: false});

const shallow = deepDocument(2000);
check([
    [() => shallow.documentElement.xml === nested(2000), true],
    [() => shallow.documentElement.getTextContent(), 'text'],
    [() => shallow.normalize(), undefined],
    [() => parse('<b/>').importNode(shallow.documentElement, true).getTextContent(), 'text'],
]);

const DEPTH = 300000;
const deep = deepDocument(DEPTH);
check([
    [() => deep.documentElement.xml === nested(DEPTH), true],
    [() => deep.documentElement.getTextContent(), 'text'],
    [() => deep.normalize(), refused('node.normalize', 'Document')],
    [() => shallow.importNode(deep.documentElement, true), refused('document.importNode', 'Document')],
    [() => shallow.importNode(deep.documentElement, false).xml, '<a/>'],
    [() => deep.getElementsByTagName('a')[DEPTH - 1].xml, '<a>text</a>'],
]);

// Released by the script, by the collector, and with the document.
for (const depth of [2000, DEPTH]) {
    const [first, second, third] = [depth, depth, depth].map(deepDocument);
    const leaf = first.getElementsByTagName('a')[depth - 1];
    check([
        [() => [first.removeChild(first.firstChild).release(), leaf.nodeName], [undefined, undefined], depth],
        [() => { second.removeChild(second.firstChild); }, undefined, depth],
        [() => [gc(), second.hasChildNodes()], [undefined, false], depth],
        [() => [third.release(), third.nodeName], [undefined, undefined], depth],
    ]);
}

// Xerces also recurses while it parses: over an entity's content, and over a content model that it validates.
const withEntity = depth => `<!DOCTYPE r [<!ENTITY e "${nested(depth)}">]><r>&e;</r>`;
const withModel = items => `<!DOCTYPE a [<!ELEMENT a (${Array(items).fill('b').join()})>]><a/>`;

check([
    [() => parse(withEntity(2000)).getElementsByTagName('a').length, 2000],
    [() => parse(withEntity(DEPTH), {namespaces: false}), failedParse],
    [() => parse(withModel(500), {validate: true}), instance('Document')],
    [() => parse(withModel(DEPTH), {validate: true}), failedParse],
    [() => parse(withModel(DEPTH)), instance('Document')],
]);
