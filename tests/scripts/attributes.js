// Attributes, through their element, through their own objects and through their map.

const doc = parse(`<!DOCTYPE r [<!ATTLIST d k CDATA "default">]>
    <r xmlns:p="urn:p"><e a="1" p:b="2"><e/><p:e/></e><d/></r>`);
const e = doc.getElementsByTagName('e')[0];
const d = doc.getElementsByTagName('d')[0];
const map = e.attributes;

function attribute(name, value, uri) {
    const made = uri ? doc.createAttributeNS(uri, name) : doc.createAttribute(name);
    made.value = value;
    return made;
}

// Object, method, label in reports, and how many texts it needs.
check([
    ...Object.entries({getAttribute: 1, getAttributeNS: 2, hasAttribute: 1, hasAttributeNS: 2, removeAttribute: 1,
                       removeAttributeNS: 2, setAttribute: 2, setAttributeNS: 3})
        .map(([method, count]) => [e, method, `element_${method}`, count]),
    ...Object.entries({getAttributeNode: 1, getAttributeNodeNS: 2, getElementsByTagName: 1, getElementsByTagNameNS: 2})
        .map(([method, count]) => [e, method, method, count]),
    ...Object.entries({getNamedItem: 1, getNamedItemNS: 2, removeNamedItem: 1, removeNamedItemNS: 2})
        .map(([method, count]) => [map, method, method, count]),
    [map.item(0), 'setValue', 'attribute_setValue', 1],
].map(([self, method, label, count]) =>
    [() => self[method](...Array(count - 1).fill('x')), missing(label, count), method]));

check([
    [() => [e.tagName, e.getTagName()], ['e', 'e']],
    [() => [names(e.getElementsByTagName('e')), names(e.getElementsByTagNameNS('*', 'e'))], ['e', 'e p:e']],

    [() => [e.getAttribute('a'), e.getAttribute('p:b'), e.getAttribute('none')], ['1', '2', '']],
    [() => [e.getAttributeNS('urn:p', 'b'), e.getAttributeNS('', 'a'), e.getAttributeNS(null, 'a')], ['2', '1', '']],
    [() => [e.hasAttribute('a'), e.hasAttribute('b')], [true, false]],
    [() => [e.hasAttributeNS('urn:p', 'b'), e.hasAttributeNS('urn:p', 'a')], [true, false]],
    [() => [e.setAttribute('c', 3), e.getAttribute('c')], [undefined, '3']],
    [() => [e.setAttributeNS('urn:q', 'q:c', 4), e.getAttributeNS('urn:q', 'c')], [undefined, '4']],
    [() => [e.removeAttribute('c'), e.removeAttribute('none'), names(map)], [undefined, undefined, 'a p:b q:c']],
    [() => [e.removeAttributeNS('urn:q', 'c'), names(map)], [undefined, 'a p:b']],
    [() => e.setAttribute('1', ''), refused('element.setAttribute', 'Element')],
    [() => e.setAttributeNS('urn:q', 'q:', ''), refused('element.setAttributeNS', 'Element')],

    // A default comes back when its attribute is removed.
    [() => [d.getAttribute('k'), d.getAttributeNode('k').getSpecified()], ['default', false]],
    [() => { d.setAttribute('k', 'mine'); return d.getAttributeNode('k').getSpecified(); }, true],
    [() => { d.removeAttribute('k'); return d.getAttribute('k'); }, 'default'],
]);

const a = e.getAttributeNode('a');
check([
    [() => [a, a.name, a.getName(), a.value, a.getValue()], [instance('Attr'), 'a', 'a', '1', '1']],
    [() => [a.getOwnerElement(), attribute('n', '').getOwnerElement()], [instance('Element'), null]],
    [() => [a.setValue(null), e.getAttribute('a')], [undefined, 'null']],
    [() => [a.value = 5, e.getAttribute('a')], [5, '5']],
    [() => [e.getAttributeNode('none'), e.getAttributeNodeNS('urn:p', 'a')], [null, null]],
    [() => e.getAttributeNodeNS('urn:p', 'b').name, 'p:b'],

    [() => [e.setAttributeNode(attribute('n', 'new')), e.getAttribute('n')], [null, 'new']],
    [() => {
        const old = e.setAttributeNode(attribute('n', 'newer'));
        return [old.value, old.getOwnerElement()];
    }, ['new', null]],
    [() => [e.setAttributeNodeNS(attribute('q:b', '3', 'urn:p')).name, names(map)], ['p:b', 'a n q:b']],
    [() => [e.removeAttributeNode(map.getNamedItem('n')).value, e.hasAttribute('n')], ['newer', false]],
    [() => d.setAttributeNode(a), refused('element.setAttributeNode', 'Element')],
    [() => d.setAttributeNodeNS(parse('<o/>').createAttribute('o')), refused('element.setAttributeNodeNS', 'Element')],
    [() => d.removeAttributeNode(a), refused('element.removeAttributeNode', 'Element')],
    [() => e.setAttributeNode(e.firstChild), notAttribute('element_setAttributeNode')],
    [() => e.setAttributeNodeNS(null), notAttribute('element_setAttributeNodeNS')],
    [() => e.removeAttributeNode('a'), notAttribute('element_removeAttributeNode')],

    // An attribute that is set where it already is keeps its owner, and so cannot be released.
    [() => [e.setAttributeNode(a).name, a.getOwnerElement()], ['a', instance('Element')]],
    [() => [map.setNamedItem(a).nodeName, a.getOwnerElement()], ['a', instance('Element')]],
    [() => e.setAttributeNodeNS(a), refused('element.setAttributeNodeNS', 'Element')],
    [() => map.setNamedItemNS(a), refused('namednodemap.setNamedItemNS', 'NamedNodeMap')],
    [() => a.release(), refused('node.release', 'Attribute')],
    [() => names(map), 'a q:b'],
]);

const generic = instance('Node');
check([
    [() => [map.getLength(), map.length, map[0]], [2, undefined, undefined]],
    [() => [map.item(1), map.item(2), map.item(-1), map.item(-0)], [instance('Attr'), undefined, undefined, instance('Attr')]],
    [() => [map.getNamedItem('a'), map.getNamedItem('none')], [generic, null]],
    [() => [map.getNamedItemNS('urn:p', 'b'), map.getNamedItemNS(null, 'a')], [generic, null]],
    [() => [map.setNamedItem(attribute('n', '1')), map.setNamedItem(attribute('n', '2'))], [null, generic]],
    [() => [map.setNamedItemNS(attribute('p:b', '4', 'urn:p')), e.getAttribute('p:b')], [generic, '4']],
    [() => [map.removeNamedItem('n'), map.removeNamedItemNS('urn:p', 'b'), names(map)], [generic, generic, 'a']],
    [() => map.removeNamedItem('n'), refused('namednodemap.removeNamedItem', 'NamedNodeMap')],
    [() => map.removeNamedItemNS('urn:p', 'b'), refused('namednodemap.removeNamedItemNS', 'NamedNodeMap')],
    [() => map.setNamedItem(d), refused('namednodemap.setNamedItem', 'NamedNodeMap')],
    [() => map.setNamedItemNS(d), refused('namednodemap.setNamedItemNS', 'NamedNodeMap')],
    [() => map.item('0'), notInteger('namednodemap_item', 1)],
    [() => map.setNamedItem(map), notNode('namednodemap_setNamedItem', 1)],
    [() => map.setNamedItemNS(), notNode('namednodemap_setNamedItemNS', 1)],
]);

// Attributes are kept sorted by name and found by a binary search, so one that is renamed where it stands
// hides others. Each road to a new prefix, with a prefix that moves the attribute to either end.
const renames = {
    setAttributeNS: (r, prefix) => r.setAttributeNS('urn:u', `${prefix}:x`, '9'),
    setPrefix: (r, prefix) => r.getAttributeNodeNS('urn:u', 'x').setPrefix(prefix),
    setAttributeNodeNS: (r, prefix) => r.setAttributeNodeNS(attributeOf(r, `${prefix}:x`, '9', 'urn:u')),
    setNamedItemNS: (r, prefix) => r.attributes.setNamedItemNS(attributeOf(r, `${prefix}:x`, '9', 'urn:u')),
};

function attributeOf(element, name, value, uri) {
    const document = element.getOwnerDocument();
    const made = uri ? document.createAttributeNS(uri, name) : document.createAttribute(name);
    made.value = value;
    return made;
}

// The names of the attributes that their map does not find by name, or by namespace and local name (which is
// the node name for an attribute from createAttribute).
function lost(element) {
    const map = element.attributes, look = node => node && `${node.nodeName}=${node.nodeValue}`;
    const byNamespace = item => map.getNamedItemNS(item.namespaceURI ?? '', item.getLocalName() ?? item.nodeName);
    return Array.from({length: map.getLength()}, (_, i) => map.item(i))
        .filter(item => look(map.getNamedItem(item.nodeName)) !== look(item) || look(byNamespace(item)) !== look(item))
        .map(item => item.nodeName).join(' ');
}

check(Object.entries(renames).flatMap(([road, rename]) => [['a', 'a:x b xmlns:m y'], ['z', 'b xmlns:m y z:x']]
    .map(([prefix, sorted]) => [() => {
        const r = root('<r xmlns:m="urn:u" b="2" m:x="1" y="3"/>');
        rename(r, prefix);
        r.setAttribute('b', '5');
        return [names(r.attributes), lost(r), r.getAttribute('b')];
    }, [sorted, '', '5'], `${road} ${prefix}`])));

// An import puts the defaults of its new document first, and a copied attribute takes the place of the default
// of its namespace and local name.
check([[() => {
    const doc = parse('<!DOCTYPE a [<!ATTLIST b xmlns:p CDATA "urn:p" k CDATA "1" r CDATA "2">]><a/>');
    const b = root('<b xmlns:p="urn:p" m="3" z="4"/>');
    b.getAttributeNodeNS('http://www.w3.org/2000/xmlns/', 'p').setPrefix('q');
    const imported = doc.importNode(b, false);
    return [names(imported.attributes), lost(imported)];
}, ['k m q:p r z', '']]]);

// An attribute from createAttribute has no local name. Set by namespace, it replaces the one of its node name,
// as setAttributeNode does, and no other.
const settersNS = {
    setAttributeNodeNS: (r, attribute) => r.setAttributeNodeNS(attribute),
    setNamedItemNS: (r, attribute) => r.attributes.setNamedItemNS(attribute),
};
check(Object.entries(settersNS).flatMap(([method, set]) => [
    [() => {
        const r = root('<r/>');
        ['x', 'y', 'z'].forEach(name => r.setAttribute(name, name));
        return [set(r, attributeOf(r, 'a', '1')), set(r, attributeOf(r, 'y', '2')).nodeValue, names(r.attributes),
                lost(r)];
    }, [null, 'y', 'a x y z', ''], `${method} on a built element`],
    [() => {
        const r = root('<r a="1" b="2"/>');
        return [set(r, attributeOf(r, 'a', '3')).nodeValue, names(r.attributes), r.getAttribute('a'), lost(r)];
    }, ['1', 'a b', '3', ''], `${method} on a parsed element`],
]));

// Without namespaces no attribute has a local name. The default of the one removed takes its place, and no
// other's.
check([
    [() => {
        const a = root('<!DOCTYPE a [<!ATTLIST a y CDATA "default">]><a q="1" t="2" y="3"/>', {namespaces: false});
        a.attributes.removeNamedItemNS('', 'y');
        return [names(a.attributes), ['q', 't', 'y'].map(name => a.getAttribute(name)), lost(a)];
    }, ['q t y', ['1', '2', 'default'], '']],
]);

// A new prefix renames the attribute itself: Xerces would make a new one, and keep the old to the end.
check([
    [() => {
        const r = root('<r xmlns:m="urn:u" m:x="1"/>');
        const held = r.getAttributeNodeNS('urn:u', 'x');
        r.setAttributeNS('urn:u', 'z:x', '9');
        return [held.name, held.value, held.getOwnerElement().nodeName, names(r.attributes)];
    }, ['z:x', '9', 'r', 'xmlns:m z:x']],
    [() => root('<r xmlns:m="urn:u" m:x="1"/>').setAttributeNS('urn:u', 'xmlns:x', ''),
     refused('element.setAttributeNS', 'Element')],
    [() => root('<r xmlns:m="urn:u" m:x="1"/>').setAttributeNS('urn:u', '1:x', ''),
     refused('element.setAttributeNS', 'Element')],
]);
