// Node lists: the three ways to read one, and that they are live.

const doc = parse('<!DOCTYPE a [<!ENTITY e "<i/>">]><a>t<b/><![CDATA[c]]>&e;<?p?><!--c--></a>');
const list = doc.documentElement.childNodes;
const kinds = ['Text', 'Element', 'CDATASection', 'EntityReference', 'ProcessingInstruction', 'Comment'];

check([
    ...kinds.map((kind, i) => [() => [list.item(i), list[i], list(i)], Array(3).fill(instance(kind)), kind]),
    ...[-1, 6, 2 ** 30 - 1].map(i => [() => [list.item(i), list[i], list(i)], Array(3).fill(undefined), i]),
    // -0 is the whole number 0, however it is asked for.
    ...[l => l.item(-0), l => l[-0], l => l(-0)].map(read => [() => read(list), instance('Text'), read]),
    [() => doc.childNodes[0], instance('DocumentType')],
    [() => [list.length, list.getLength(), typeof list], [6, 6, 'function']],
    [() => [list['1'], list['01'], list[1.5], list.nodeName], [instance('Element'), undefined, undefined, undefined]],
    [() => [list(), list(1, 0), list(1, 0, 0)], [undefined, instance('Element'), undefined]],
    [() => ({list}).list(1).tagName, 'b'],
    [() => list.item(), notInteger('nodelist_item', 1)],
    [() => list.item('0'), notInteger('nodelist_item', 1)],
    [() => list(0.5), notInteger('nodelist_item', 1)],
    [() => [XMLNodeListObject[0], XMLNodeListObject.length], [undefined, undefined]],
    [() => Array.from(list).length, 6],
    [() => names(doc.getElementsByTagName('*')), 'a b i'],
]);

// Each list is read before and after each change, which is made through objects other than its own.
const tree = parse('<!DOCTYPE r [<!ENTITY e "<b/>">]><r k="v"><a>text</a><p:b xmlns:p="urn:p"><b/></p:b>&e;</r>');
const find = name => tree.getElementsByTagName(name)[0];
const fragment = tree.createDocumentFragment();
const lists = {
    document: tree.childNodes,
    r: find('r').childNodes,
    a: find('a').getChildNodes(),
    k: find('r').getAttributeNode('k').childNodes,
    fragment: fragment.childNodes,
    all: tree.getElementsByTagName('*'),
    belowA: find('a').getElementsByTagName('b'),
    prefixed: tree.getElementsByTagName('p:b'),
    inP: tree.getElementsByTagNameNS('urn:p', '*'),
};
const contents = {};

// The lists that the change affects, with their new contents.
function changedBy(change) {
    change();
    return Object.entries(lists).flatMap(([key, each]) => {
        const before = contents[key];
        contents[key] = names(each);
        return contents[key] === before ? [] : `${key}: ${contents[key]}`;
    });
}

changedBy(() => {});
check([
    [() => find('a').appendChild(find('b')), 'a: #text b', 'all: r a b p:b b', 'belowA: b'],
    [() => find('a').childNodes[0].splitText(2), 'a: #text #text b'],
    [() => tree.normalize(), 'a: #text b'],
    [() => find('p:b').setPrefix('q'), 'r: a q:b e', 'all: r a b q:b b', 'prefixed: ', 'inP: q:b'],
    [() => find('a').insertBefore(find('r').lastChild, find('a').firstChild),
     'r: a q:b', 'a: e #text b', 'all: r a b b q:b', 'belowA: b b'],
    [() => fragment.appendChild(find('q:b')), 'r: a', 'fragment: q:b', 'all: r a b b', 'inP: '],
    [() => find('r').insertBefore(fragment, find('a')), 'r: q:b a', 'fragment: ', 'all: r q:b a b b', 'inP: q:b'],
    [() => find('a').removeChild(find('a').firstChild).release(), 'a: #text b', 'all: r q:b a b', 'belowA: b'],
    [() => find('r').getAttributeNode('k').appendChild(find('a').firstChild), 'a: b', 'k: #text #text'],
    [() => find('r').setAttribute('k', 'w'), 'k: #text'],
    [() => find('r').ownerDocument.appendChild(tree.createComment('')), 'document: r r #comment'],
    [() => attempt(() => find('b').appendChild(find('a')))],
    [() => tree.removeChild(find('r')), 'document: r #comment', 'all: ', 'inP: '],
].map(([change, ...changed]) => [() => changedBy(change), changed, change]));

// Every way of setting a value gives the attribute a new child.
const element = root('<e k="v"/>');
const k = element.getAttributeNode('k');
const children = k.childNodes;
check([
    value => k.value = value, value => k.setValue(value), value => k.nodeValue = value,
    value => k.setNodeValue(value), value => element.setAttributeNS('', 'k', value),
].map(set => [() => {
    k.childNodes[0].splitText(0);
    const before = children.length;
    set('new');
    return [before, children.length, children[0].data];
}, [2, 1, 'new'], set]));

// A long list outlives its objects. It must not outlive its node, whose memory the next element takes.
check([[() => {
    const doc = parse(`<r>${'<i/>'.repeat(300)}</r>`);
    const lengths = node => [node.childNodes.length, node.getElementsByTagName('i').length];
    const old = doc.documentElement, before = lengths(old);
    doc.removeChild(old).release();
    const next = Array.from({length: 3}, () => lengths(doc.createElementNS('u', 'next')));
    return [before, next];
}, [[300, 300], [[0, 0], [0, 0], [0, 0]]]]]);

// A list that has been read in part or in whole follows a child that moves at either end, and a tag-name list
// the moves of nodes that hold none of its elements. Each edit is made after reading 0 to 4 items.
const readFirst = (list, count) => { for (let i = 0; i < count; i++) list[i]; };
const other = () => parse('<x/>').documentElement;

check([
    [(r, doc) => r.appendChild(doc.createElement('n')), 'a b c n'],
    [(r, doc) => r.insertBefore(doc.createElement('n'), r.firstChild), 'n a b c'],
    [r => r.removeChild(r.firstChild), 'b c'],
    [r => r.removeChild(r.lastChild), 'a b'],
    [r => r.removeChild(r.childNodes[1]), 'a c'],
    [r => r.appendChild(r.firstChild), 'b c a'],
    [r => r.insertBefore(r.lastChild, r.firstChild), 'c a b'],
    [r => r.insertBefore(r.firstChild, r.lastChild), 'b a c'],
    [r => r.appendChild(r.childNodes[1]), 'a c b'],
    [r => r.appendChild(r.lastChild), 'a b c'],
    [r => attempt(() => r.lastChild.appendChild(r)), 'a b c'],
    [(r, doc) => attempt(() => doc.createTextNode('').appendChild(r.firstChild)), 'a b c'],
    [(r, doc) => attempt(() => doc.createTextNode('').appendChild(r.lastChild)), 'a b c'],
    [r => attempt(() => r.appendChild(other())), 'a b c'],
    [r => attempt(() => r.insertBefore(other(), r.firstChild)), 'a b c'],
].flatMap(([edit, expected]) => [0, 1, 2, 3, 4].map(count => [() => {
    const doc = parse('<r><a/><b/><c/></r>'), r = doc.documentElement, list = r.childNodes;
    readFirst(list, count);
    edit(r, doc);
    return names(list);
}, expected, `${edit} after ${count}`])));

check([
    [(doc, [first]) => first.appendChild(doc.createElement('c')), '1 2 3'],
    [(doc, [first, , y]) => doc.documentElement.insertBefore(y, first), '1 2 3'],
    [(doc, [, x]) => doc.documentElement.appendChild(x), '1 3 2'],
    [(doc, [first, , y]) => y.appendChild(first), '2 3 1'],
    [(doc, [, , y]) => doc.documentElement.removeChild(y), '1 2 3'],
    [(doc, [, x]) => doc.documentElement.removeChild(x), '1 3'],
    [doc => doc.documentElement.appendChild(doc.importNode(root('<i k="4"/>'), true)), '1 2 3 4'],
    [doc => doc.documentElement.appendChild(doc.createTextNode('t')), '1 2 3'],
].flatMap(([edit, expected]) => [0, 1, 2, 3, 4].map(count => [() => {
    const doc = parse('<r><i k="1"/><x><i k="2"/></x><i k="3"/><y/></r>');
    const list = doc.getElementsByTagName('i');
    const parts = ['i', 'x', 'y'].map(name => doc.getElementsByTagName(name)[0]);
    readFirst(list, count);
    edit(doc, parts);
    return Array.from(list, i => i.getAttribute('k')).join(' ');
}, expected, `${edit} after ${count}`])));
