// What a script can reach stays valid, and what has been released never shows another node's data.

// Collects, and makes nodes that take over the memory of any that were released.
function churn(doc) {
    gc();
    for (let i = 0; i < 3; i++) {
        for (const other of [doc.createElement('other'), doc.createElementNS('urn:o', 'other')]) {
            other.setAttribute('other', 'other');
            other.setAttributeNS('urn:o', 'o:other', 'other');
        }
    }
}

const SAMPLE = `<!DOCTYPE r [<!ATTLIST a id ID #IMPLIED><!ENTITY e "<i k='v'>entity</i>">]>
    <r xmlns:p="urn:p"><a id="one" k="v" p:k="w"><b>text</b></a><c>&e;</c></r>`;

// Runs `action` on a new sample, and then what it returns. In between, all else that it held is collected.
function later(action) {
    const doc = parse(SAMPLE);
    const [r, a] = [() => doc.documentElement, () => doc.getElementsByTagName('a')[0]];
    const rest = action({doc, r, a});
    churn(doc);
    return rest();
}

const isDead = object => (object.nodeName ?? object.getLength?.()) === undefined;
const reading = (object, property) => () => object[property];
const dead = (...objects) => () => objects.every(isDead);

// Any one object keeps its document alive.
check([
    [doc => doc.lastChild.firstChild.firstChild, node => node.parentNode.parentNode.nodeName, 'r'],
    [doc => doc.createElement('new'), node => node.getOwnerDocument().documentElement.tagName, 'r'],
    [doc => doc.importNode(root('<x><y/></x>'), true), node => node.xml, '<x><y/></x>'],
    [doc => doc.documentElement.childNodes, names, 'a c'],
    [doc => doc.getElementsByTagName('b'), names, 'b'],
    [doc => doc.getElementById('one').attributes, names, 'id k p:k'],
    [doc => doc.getDoctype().getEntities(), names, 'e'],
].map(([keep, use, expected]) => [() => {
    const kept = keep(parse(SAMPLE));
    gc();
    parse('<other><other/></other>');
    return use(kept);
}, expected, keep]));

// The object that owns a removed node is collected while the node is in use. alone() first gets rid
// of the other objects on that node, so that the order of the finalizers decides nothing.
const alone = owner => (gc(), owner);
const takeFirst = parent => alone(parent.removeChild(parent.firstChild));

check([
    [({r}) => { const a = r().firstChild; r().removeChild(a); return () => r().appendChild(a).firstChild.xml; },
     '<b>text</b>'],
    [({r}) => { r().appendChild(takeFirst(r())); return () => names(r().childNodes); }, 'c a'],
    [({r}) => reading(takeFirst(r()).firstChild.firstChild, 'nodeValue'), 'text'],
    [({r}) => reading(takeFirst(r()).attributes.item(1).firstChild, 'nodeValue'), 'v'],
    [({r}) => reading(takeFirst(r()).childNodes, 'length'), 1],
    [({r}) => names.bind(null, takeFirst(r()).attributes), 'id k p:k'],
    [({r}) => { r().appendChild(takeFirst(r())); return reading(r().removeChild(r().lastChild), 'nodeName'); },
     'a'],
    [({r, a}) => {
        r().setAttributeNode(alone(a().removeAttributeNode(a().getAttributeNode('k'))));
        return () => r().getAttribute('k');
    }, 'v'],
    [({a}) => reading(a().attributes.removeNamedItem('k').firstChild, 'nodeValue'), 'v'],
    [({a}) => reading(a().attributes.removeNamedItemNS('urn:p', 'k').firstChild, 'nodeValue'), 'w'],
    [({doc, r}) => {
        r().appendChild(doc.importNode(root('<x/>'), true));
        return () => r().lastChild.xml;
    }, '<x/>'],
].map(([action, expected]) => [() => later(action), expected, action]));

// A removed node goes back to Xerces with the last object that reaches into it, in whatever order the objects
// of one collection go, and only then leaves the ID table. The rows call methods: a getter keeps what it gave
// last.
const idOne = doc => () => doc.getElementById('one')?.nodeName ?? null;

check([
    [({doc, r}) => { r().removeChild(r().getFirstChild()); return idOne(doc); }, null],
    [({doc, r}) => { r().removeChild(r().childNodes[0]); return idOne(doc); }, null],
    [({doc, r, a}) => { r().removeChild(a().getFirstChild().getParentNode()); return idOne(doc); }, null],
    [({doc, r, a}) => {
        const b = a().getFirstChild();
        r().removeChild(a());
        return () => [idOne(doc)(), b.nodeName];
    }, ['a', 'b']],
].map(([action, expected]) => [() => later(action), expected, action]));

// Objects on a released node, and on all that belonged to it, are dead. So are those on a node that Xerces
// releases by itself.
const partsOf = a => [a, a.firstChild.firstChild, a.childNodes, a.attributes, a.getElementsByTagName('b'),
                      a.getAttributeNode('k'), a.getAttributeNode('k').firstChild];
const valueOf = (element, name) => element.getAttributeNode(name).firstChild;

check([
    ({r, a}) => { const parts = partsOf(a()); r().removeChild(a()).release(); return dead(...parts); },
    ({a}) => {
        const k = a().getAttributeNode('k'), parts = [k, k.firstChild, k.childNodes];
        a().removeAttribute('k');
        return dead(...parts);
    },
    ({a}) => { const k = a().getAttributeNode('p:k'); a().removeAttributeNS('urn:p', 'k'); return dead(k); },
    ({a}) => { const old = valueOf(a(), 'k'); a().setAttribute('k', 'new'); return dead(old); },
    ({a}) => { const old = valueOf(a(), 'k'); a().setAttributeNS('', 'k', 'new'); return dead(old); },
    ({a}) => { const old = valueOf(a(), 'k'); a().getAttributeNode('k').value = 'new'; return dead(old); },
    ({a}) => {
        const old = valueOf(a(), 'k');
        a().attributes.getNamedItem('k').nodeValue = 'new';
        return dead(old);
    },
    ({doc, a}) => {
        const i = a().getAttributeNode('k').appendChild(doc.createEntityReference('e')).firstChild;
        a().setAttribute('k', 'new');
        return dead(i);
    },
    ({doc}) => {
        const entities = doc.getDoctype().getEntities(), e = entities.item(0);
        doc.removeChild(doc.firstChild).release();
        return dead(entities, e);
    },
].map(action => [() => later(action), true, action]));

check([
    // A name with a prefix keeps the old attribute too, and its old text goes.
    [({a}) => {
        const k = a().getAttributeNode('p:k'), old = k.firstChild;
        a().setAttributeNS('urn:p', 'q:k', 'new');
        return () => [isDead(old), k.getOwnerElement().nodeName, k.name, k.value];
    }, [true, 'a', 'q:k', 'new']],
    [({a}) => {
        const k = a().getAttributeNode('k');
        a().setAttributeNS('', 'k', 'new');
        return reading(k, 'value');
    }, 'new'],

    [({a}) => {
        const b = a().firstChild, rest = b.childNodes[0].splitText(2);
        b.normalize();
        return () => [rest.data, rest.parentNode];
    }, ['xt', null]],
    [({a}) => { const b = a().firstChild; return () => [attempt(() => b.release()), b.xml]; },
     [refused('node.release', 'Node'), '<b>text</b>']],
    [({doc, r}) => {
        const x = doc.createElement('x');
        x.release();
        return () => [x.release(), attempt(() => r().appendChild(x))];
    }, [undefined, notNode('node_appendChild', 1)]],

    [({doc, r, a}) => { r().removeChild(a()).release(); return () => doc.getElementById('one'); }, null],
    // Xerces's ID table loses track of an attribute whose text is edited in place.
    [({doc, r, a}) => {
        valueOf(a(), 'id').nodeValue = 'two';
        a().removeAttribute('id');
        r().setAttributeNS('urn:p', 'other', 'one');
        return () => [doc.getElementById('one'), doc.getElementById('two')];
    }, [null, null]],

    // Xerces copies new entity references from the first that it parsed.
    [({doc, r}) => {
        r().removeChild(r().lastChild).release();
        return () => doc.createEntityReference('e').firstChild.xml;
    }, '<i k="v">entity</i>'],
    [({doc, r}) => {
        alone(r().removeChild(r().lastChild));
        return () => doc.createEntityReference('e').firstChild.xml;
    }, '<i k="v">entity</i>'],
].map(([action, expected]) => [() => later(action), expected, action]));

// A document is released through any object on it.
check([doc => doc, doc => doc.lastChild.getOwnerDocument(), doc => doc.lastChild.parentNode].map(via => [() => {
    const doc = parse(SAMPLE);
    const objects = [doc, doc.createElement('x'), doc.importNode(doc.lastChild, true),
                     ...partsOf(doc.getElementById('one'))];
    via(doc).release();
    gc();
    return objects.every(isDead);
}, true, via]));

// Converting an argument runs script, which can release what the call is about to use.
check([
    doc => doc.createElement(converting(() => doc.release())),
    doc => doc.documentElement.setAttribute('k', converting(() => doc.release())),
    doc => doc.documentElement.attributes.getNamedItem(converting(() => doc.release())),
    doc => doc.documentElement.isSupported(converting(() => doc.release()), ''),
    doc => { doc.createTextNode('').data = converting(() => doc.release()); },
    () => {
        const parser = new XMLParserObject();
        return parser.getFeature(converting(() => parser.release()));
    },
].map(call => [() => call(parse(SAMPLE)), undefined, call]));

check([
    [() => {
        const doc = parse('<a/>'), old = doc.createElement('old');
        let next;
        old.setAttribute('k', converting(() => { old.release(); next = doc.createElement('next'); }));
        return next.xml;
    }, '<next/>'],
    [() => parse('<a/>').createElementNS(converting(gc, 'urn:' + Math.PI), converting(gc)).namespaceURI,
     'urn:' + Math.PI],
]);
