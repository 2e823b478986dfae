// The xml property: text that reads back as the same tree, or undefined where XML cannot say what the tree
// holds. Ordinary documents come out as they always have.

const NO_DTD = {'http://apache.org/xml/features/nonvalidating/load-external-dtd': false};
const isDeclaration = name => name === 'xmlns' || name.startsWith('xmlns:');

// What must survive writing and reading back, one line for each node. Prefixes are left out: a writer may
// choose them, and the declarations that bind them are its business too.
function shape(node, depth = 0) {
    const line = (text, children = []) =>
        ['  '.repeat(depth) + text, ...children.map(child => shape(child, depth + 1))].join('\n');
    const name = item => `{${item.namespaceURI ?? ''}}${item.getLocalName() ?? item.nodeName}`;
    const all = list => Array.from({length: list.getLength()}, (_, i) => list.item(i));
    if (node.nodeType === 10) {
        const ids = item => `${item.getPublicId()} ${item.getSystemId()}`;
        return [
            line(`doctype ${node.getName()} ${ids(node)}`),
            ...all(node.getEntities()).map(entity => shape(entity, depth + 1)
                + ` ${ids(entity)} ${entity.getNotationName()}`),
            ...all(node.getNotations()).map(notation => shape(notation, depth + 1) + ` ${ids(notation)}`),
        ].join('\n');
    }
    const attributes = node.nodeType === 1
        ? all(node.attributes).filter(attribute => !isDeclaration(attribute.name))
            .map(attribute => `${name(attribute)}=${JSON.stringify(attribute.value)}`).sort()
        : [];
    const value = node.nodeValue === undefined ? '' : ` ${JSON.stringify(node.nodeValue)}`;
    return line(`${node.nodeTypeString} ${name(node)}${value} ${attributes.join(' ')}`, Array.from(node.childNodes));
}

function readsBack(node, features) {
    const text = node.xml;
    if (text === undefined)
        return 'undefined';
    const document = parse(text, features);
    const again = node.nodeType === 9 ? document : document.documentElement;
    return shape(again) === shape(node) ? 'the same' : `${text}\nreads back as\n${shape(again)}\nnot\n${shape(node)}`;
}

const doc = parse('<r/>');
// An element built by `steps`, inside a parent if one is given.
const built = (steps, parent) => {
    const element = steps();
    if (parent)
        parent.appendChild(element);
    return parent || element;
};
const svg = () => doc.createElementNS('u', 'svg');

// Namespace declarations, written once, and the prefixes that names need.
check([
    () => { const e = svg(); e.setAttribute('xmlns', 'u'); return e; },
    () => { const e = svg(); e.setAttributeNS('http://www.w3.org/2000/xmlns/', 'xmlns', 'u'); return e; },
    () => { const e = svg(); e.setAttribute('xmlns:xsi', 'X'); e.setAttributeNS('X', 'xsi:type', 't'); return e; },
    () => { const e = svg(); e.setAttributeNS('u', 't', '1'); return e; },
    () => { const e = svg(); e.setAttributeNS('u', 'k', '1'); e.setAttributeNS('v', 'k', '2'); return e; },
    () => { const e = doc.createElementNS('u', 'p:a'); e.setAttributeNS('v', 'p:b', '1'); return e; },
    () => { const e = doc.createElementNS('u', 'p:a'); e.setAttribute('xmlns:p', 'v'); return e; },
    () => { const e = doc.createElementNS('u', 'p:a'); e.setAttributeNS('w', 'c', '2'); return e; },
    () => {
        const e = doc.createElementNS('u', 'p:a');
        e.setAttributeNS('http://www.w3.org/2000/xmlns/', 'xmlns:p', 'v');
        e.setAttributeNS('http://www.w3.org/XML/1998/namespace', 'xml:lang', 'en');
        return e;
    },
    () => {
        const r = root('<p:r xmlns:p="u" xmlns="d"/>');
        r.appendChild(r.getOwnerDocument().createElementNS('', 'c'));
        r.appendChild(r.getOwnerDocument().createElementNS('d', 'c'));
        return r;
    },
    () => {
        const r = root('<r xmlns:p="u" xmlns:q="v"/>');
        const c = r.getOwnerDocument().createElementNS('u', 'c');
        c.setAttributeNS('u', 'k', '1');
        c.setAttributeNS('w', 'q:k', '2');
        r.appendChild(c);
        return r;
    },
    () => { const r = root('<p:a xmlns:p="u" p:k="1"><p:b/></p:a>'); r.setPrefix('q'); return r; },
    // A default of the document type declares a prefix again, and keeps its own.
    () => {
        const d = parse('<!DOCTYPE r [<!ATTLIST b xmlns:p CDATA "u" p:y CDATA "d">]><r><b/></r>');
        d.getElementsByTagName('b')[0].setAttributeNS('u', 'q:y', '1');
        return d;
    },
    () => {
        const d = parse('<!DOCTYPE r [<!ATTLIST b xmlns:p CDATA "v">]><r xmlns:p="u"><b/></r>');
        d.getElementsByTagName('b')[0].setAttributeNS('u', 'p:k', '1');
        return d;
    },
    // and one that comes back needs its prefix, though its declaration has gone
    () => {
        const d = parse('<!DOCTYPE r [<!ATTLIST b p:y CDATA "d">]><r xmlns:p="u"><b/></r>');
        d.documentElement.removeAttribute('xmlns:p');
        return d;
    },
    // A reader binds what a default declares unless the tag declares it, also on an element that does not hold
    // the default: whose own declaration gave way to a name inside, or whose name has changed.
    () => {
        const d = parse('<!DOCTYPE a [<!ATTLIST b xmlns:p CDATA "u1"><!ENTITY e "<p:c/>">]>'
                        + '<a xmlns:p="u2"><b xmlns:p="u2">&e;</b></a>');
        d.getElementsByTagName('b')[0].getAttributeNode('xmlns:p').value = 'u9';
        return d;
    },
    ...['xmlns:p CDATA "u1">]><r xmlns:p="u2" xmlns:q="u3"><q:b><p:a/></q:b></r>',
        'xmlns CDATA "u1">]><r xmlns="u3" xmlns:q="u3"><q:b><c/></q:b></r>'].map(rest => function renamed() {
        const d = parse(`<!DOCTYPE r [<!ATTLIST b ${rest}`);
        d.documentElement.firstChild.setPrefix('');
        return d;
    }),
].map(steps => [() => readsBack(steps()), 'the same', steps]));

// A reader gives an element every default of its name, also two whose prefixed names share a local name, of which
// Xerces's own record keeps one.
const givenTo = (subset, make) => {
    const d = parse(`<!DOCTYPE r [${subset}]><r/>`);
    d.documentElement.appendChild(make(d));
    d.getElementsByTagName('e')[0].setAttributeNS('urn:p2', 'p:a', 'x');
    return d;
};
const madeAnew = [d => d.createElementNS('', 'e'), d => d.importNode(parse('<e/>').documentElement, false)];
check([
    ...['<!ATTLIST e ns1:a CDATA "n1" p:a CDATA "pa">', '<!ATTLIST e p:a CDATA "pa" ns1:a CDATA "n1">'].flatMap(
        subset => madeAnew.map(make => [() => givenTo(subset, make).xml, undefined, `${subset} ${make}`])),
    ...madeAnew.map(make => [() => readsBack(givenTo('<!ATTLIST e ns1:a CDATA "n1">', make)), 'the same', make]),
    // Each that it gives again is left out.
    [() => parse('<!DOCTYPE r [<!ATTLIST r ns1:a CDATA "n1" p:a CDATA "pa">]><r xmlns:ns1="u" xmlns:p="v"><r/></r>')
        .xml, '<?xml version="1.0" encoding="UTF-16" standalone="no" ?><!DOCTYPE r [<!ATTLIST r ns1:a CDATA "n1" '
        + 'p:a CDATA "pa">]><r xmlns:ns1="u" xmlns:p="v"><r/></r>'],
]);

// Declarations and names that a script wrote on an element made without a namespace stand as they are. A
// namespace's prefix makes way for them.
const declaring = (element, uri) => {
    element.setAttributeNS('http://www.w3.org/2000/xmlns/', 'xmlns', uri);
    return element;
};
check([
    [() => built(() => { const b = doc.createElement('b'); b.setAttribute('xmlns', 'u'); return b; },
        doc.createElementNS('d', 'p')).xml, '<p xmlns="d"><b xmlns="u"/></p>'],
    [() => built(() => doc.createElement('b'), doc.createElementNS('d', 'p')).xml, '<p xmlns="d"><b xmlns=""/></p>'],
    // Without such a declaration, a name without a colon is in no namespace, also beside one that no name needs
    [() => { const g = root('<p:g xmlns:p="urn:d" xmlns="urn:x"/>');
        return built(() => g.getOwnerDocument().createElement('f'), g).xml; },
     '<p:g xmlns:p="urn:d" xmlns="urn:x"><f xmlns=""/></p:g>'],
    [() => built(() => declaring(doc.createElement('e'), ''), doc.createElementNS('d', 'p')).xml,
     '<p xmlns="d"><e xmlns=""/></p>'],
    // and where the element's own declaration or a default says otherwise, it cannot be written.
    ...[() => declaring(doc.createElement('e'), 'urn:x'),
        () => built(() => declaring(doc.createElement('e'), 'urn:x'), doc.createElementNS('d', 'p')),
        () => built(() => declaring(doc.createElement('e'), 'urn:x'), doc.createElement('p'))]
        .map(steps => [() => steps().xml, undefined, steps]),
    [() => {
        const d = parse('<!DOCTYPE r [<!ATTLIST e xmlns CDATA "urn:x">]><r/>');
        d.documentElement.appendChild(d.createElement('e'));
        return [d.xml, d.documentElement.xml];
    }, [undefined, '<r><e/></r>']],
    [() => { const b = doc.createElement('b'); b.setAttribute('xmlns:p', 'v'); b.setAttributeNS(
        'http://www.w3.org/2000/xmlns/', 'xmlns:p', 'w'); return b.xml; }, '<b xmlns:p="w"/>'],
    [() => { const b = doc.createElement('b'); b.setAttribute('p:a', '1'); b.setAttributeNS('u', 'p:a', '2');
        return b.xml; }, '<b xmlns:ns1="u" ns1:a="2" p:a="1"/>'],
]);

// A default is left out where the document type gives it again, and only there: Xerces leaves it unspecified
// when a script edits its text, and when the element's name changes.
const withDefault = (edit, text = '<!DOCTYPE r [<!ATTLIST r k CDATA "d">]><r/>') => {
    const d = parse(text);
    edit(d);
    return d;
};
const defaultOf = d => d.documentElement.getAttributeNode('k');
check([
    d => defaultOf(d).childNodes.item(0).setData('e'),
    d => defaultOf(d).appendChild(d.createTextNode('e')),
    d => defaultOf(d).removeChild(defaultOf(d).firstChild),
].flatMap(edit => [
    [() => readsBack(withDefault(edit)), 'the same', edit],
    [() => withDefault(edit).documentElement.xml.startsWith('<r k='), true, edit],
]));
check([
    [() => withDefault(() => {}).documentElement.xml, '<r/>'],
    [() => readsBack(withDefault(d => d.getElementsByTagName('c')[0].setPrefix('p'),
        '<!DOCTYPE r [<!ATTLIST c k CDATA "d">]><r xmlns:p="u"><c xmlns="u"/></r>')), 'the same'],
]);

// Xerces gives each element that it makes a copy of each default with a prefix, in the namespace of xml, unless an
// attribute of that namespace has its local name. So a document whose element has lost its copy, changed it, or
// keeps it beside such an attribute, cannot be written. The element alone, which a reader gives no defaults, can be
// without it.
const XML = 'http://www.w3.org/XML/1998/namespace';
const withCopy = edit => withDefault(d => edit(d.documentElement),
    '<!DOCTYPE p:c [<!ATTLIST p:c p:b CDATA "v">]><p:c xmlns:p="urn:c"/>');
const losingCopy = c => c.removeAttributeNS('urn:c', 'b');
// Unlike setAttributeNS, setAttributeNode puts an attribute of another prefix beside the copy.
const besideCopy = c => {
    const own = c.getOwnerDocument().createAttributeNS(XML, 'xml:b');
    own.value = 'w';
    c.setAttributeNode(own);
};
check([
    ...[losingCopy, c => c.getAttributeNodeNS(XML, 'b').childNodes.item(0).setData('w'), besideCopy]
        .map(edit => [() => withCopy(edit).xml, undefined, edit]),
    [() => withCopy(losingCopy).documentElement.xml, '<p:c xmlns:p="urn:c"/>'],
    [() => withCopy(besideCopy).documentElement.xml, '<p:c xmlns:p="urn:c" xml:b="w"/>'],
    ...[() => {}, c => c.setAttributeNS(XML, 'xml:b', 'w'), c => c.setAttributeNS('urn:c', 'p:b', 'w')]
        .map(edit => [() => readsBack(withCopy(edit)), 'the same', edit]),
]);

// The internal subset, in the document's xml and from getInternalSubset(): each declaration reads back as
// itself. A document must not be able to forge another through it.
const subsets = [
    [`<!ENTITY e '<b c="1"/>'>`, '<a>&e;</a>'],
    ['<!ENTITY e "100&#37;">', '<a>&e;</a>'],
    ['<!ENTITY e "&#38;#60;b/>">', '<a>&e;</a>'],
    ['<!ENTITY e "&#38;amp; &amp; &#34;&#39;&#13;">', '<a>&e;</a>'],
    ['<!ATTLIST a k CDATA "R&amp;D &lt;&#34;&#9;&#10;&#13;">', '<a/>'],
    ['<!ENTITY g PUBLIC "gp" "g.txt"><!ENTITY f SYSTEM \'q"s\'>', '<a/>'],
    ['<!NOTATION n PUBLIC "np"><!NOTATION m SYSTEM "ms"><!ENTITY u PUBLIC "up" "u" NDATA n>', '<a/>'],
    ['<!NOTATION n SYSTEM "s"><!NOTATION m SYSTEM "t"><!ATTLIST a k NOTATION (n|m) "m">', '<a/>'],
    ['<!ENTITY % pe "x"><!ENTITY pe "general">', '<a>&pe;</a>'],
    [`<!ENTITY % pe "<!ENTITY x '&#34;y&#38;#37;'>"> %pe;`, '<a>&x;</a>'],
    // An empty literal is no missing one.
    ['<!ENTITY e SYSTEM ""><!ENTITY f PUBLIC "p" ""><!NOTATION n SYSTEM ""><!ENTITY u SYSTEM "" NDATA n>', '<a/>'],
    [`<!ENTITY e '">]><a>forged</a><?x '>`, '<a>harmless</a><?y ?>'],
];
check(subsets.flatMap(([subset, body]) => {
    const original = parse(`<!DOCTYPE a [${subset}]>${body}`, NO_DTD);
    const fromSubset = () => parse(`<!DOCTYPE a [${original.getDoctype().getInternalSubset()}]>${body}`, NO_DTD);
    return [
        [() => readsBack(original, NO_DTD), 'the same', subset],
        [() => shape(fromSubset()) === shape(original), true, subset],
    ];
}));
check([
    [() => parse(parse(`<!DOCTYPE a [${subsets.at(-1)[0]}]>${subsets.at(-1)[1]}`).xml).documentElement
        .getTextContent(), 'harmless'],
    [() => parse('<!DOCTYPE a [<!ENTITY % pe "x"><!ENTITY pe "g">]><a/>').getDoctype().getInternalSubset(),
     '<!ENTITY % pe "x"><!ENTITY pe "g">'],
    // A definition that damaged text left without white space before it gets some.
    [() => parse('<!DOCTYPE a [<!ATTLIST a y CDATA "default"d CDATA #IMPLIED>]><a/>', GO_ON).getDoctype()
        .getInternalSubset(), '<!ATTLIST a y CDATA "default" d CDATA #IMPLIED>'],
    // A comment is written as it was read, however often.
    [() => parse(parse('<!DOCTYPE a [<!-- c --><!--d-->]><a/>').xml).getDoctype().getInternalSubset(),
     '<!-- c --><!--d-->'],
    ...['SYSTEM ""', 'PUBLIC "p" ""'].map(id => [() => readsBack(parse(`<!DOCTYPE a ${id}><a/>`, NO_DTD), NO_DTD),
        'the same', id]),
]);

// An entity's own xml is its declaration, as the internal subset writes it; in XML 1.0, as the text of any node
// but a document.
const entityOf = (subset, name, version = '1.0') => parse(`<?xml version="${version}"?><!DOCTYPE a [<!NOTATION n `
    + `SYSTEM "n">${subset}]><a/>`, NO_DTD).getDoctype().getEntities().getNamedItem(name);
check([
    ...['<!ENTITY x SYSTEM "x.ent">', '<!ENTITY u SYSTEM "u.bin" NDATA n>', '<!ENTITY p PUBLIC "-//p" "p.ent">',
        '<!ENTITY e SYSTEM "">', `<!ENTITY q SYSTEM 'q"s'>`, '<!ENTITY i "a &amp; &#x25;">']
        .map(declaration => [() => entityOf(declaration, declaration.split(' ')[1]).xml, declaration, declaration]),
    [() => entityOf('<!ENTITY c "&#x1;">', 'c', '1.1').xml, undefined],
]);

// Nor can a document hold text outside its element or declare its type after it. A reference in a value must
// be to an entity of text alone inside the document, which the document has read.
const referredInValue = (text, name, features) => {
    const d = parse(text, features);
    const k = d.createAttribute('k');
    k.appendChild(d.createEntityReference(name));
    d.documentElement.setAttributeNode(k);
    return d;
};
const unparsed = '<!DOCTYPE a [<!NOTATION n SYSTEM "n"><!ENTITY u SYSTEM "u" NDATA n>]><a/>';
const referredInContent = (text, name, features) => {
    const d = parse(text, features);
    d.documentElement.appendChild(d.createEntityReference(name));
    return d;
};
check([
    () => { const d = parse('<a/>'); d.appendChild(d.createTextNode(' ')); return d; },
    () => { const d = parse('<!DOCTYPE a><a/>'); d.appendChild(d.removeChild(d.getDoctype())); return d; },
    // Where a damaged document leaves a reference
    () => parse('<!DOCTYPE a [<!ENTITY t "text">]><a><b x="1"5"></b>&t;</a>', {...GO_ON, namespaces: false}),
    () => referredInValue('<!DOCTYPE a [<!ENTITY m "<b/>">]><a>&m;</a>', 'm').documentElement,
    () => referredInValue('<!DOCTYPE a [<!ENTITY m "<b/>">]><a/>', 'm'),
    () => referredInValue(unparsed, 'u'),
    // An unparsed entity is named by an attribute's value, and no reference can stand for it.
    () => referredInContent(unparsed, 'u'),
    () => referredInContent(unparsed, 'u').documentElement,
].map(steps => [() => steps().xml, undefined, steps]));
check([
    [() => readsBack(referredInValue('<!DOCTYPE a [<!ENTITY t "text">]><a>&t;</a>', 't')), 'the same'],
]);

// A reference that holds nothing reads back as what its entity holds: the nodes that the document read, or
// where it read none in content, the entity's text, which an external entity does not show.
check([
    ...['<!DOCTYPE a [<!ENTITY e "tx">]><a k="&e;"/>',
        `<!DOCTYPE a [<!ENTITY % p "<!ENTITY e 'tx'>">%p;]><a/>`,
        '<!DOCTYPE a [<!ENTITY e SYSTEM "docs/beside.txt">]><a/>',
        '<!DOCTYPE a [<!ENTITY e SYSTEM "docs/empty.txt">]><a/>',
    ].map(text => [() => referredInContent(text, 'e', OPEN).xml, undefined, text]),
    [() => referredInContent('<!DOCTYPE a [<!ENTITY e "tx">]><a>&e;</a>', 'e', {entities: false}).xml, undefined],
    ...['<!DOCTYPE a [<!ENTITY e "">]><a/>',
        '<!DOCTYPE a [<!ENTITY e "tx">]><a>&e;</a>',
        '<!DOCTYPE a [<!ENTITY e SYSTEM "docs/beside.txt">]><a>&e;</a>',
        '<!DOCTYPE a [<!ENTITY e SYSTEM "docs/empty.txt">]><a>&e;</a>',
    ].map(text => [() => readsBack(referredInContent(text, 'e', OPEN), OPEN), 'the same', text]),
]);

// Where XML cannot hold what the tree holds, undefined; where another prefix would do, another prefix.
const edited = (text, edit, features) => {
    const d = parse(text, features);
    edit(d.documentElement, d);
    return d;
};
check([
    // two attributes of one namespace and local name
    [() => edited('<r xmlns:a="urn:a" a:k="1"/>', (r, d) => r.setAttributeNode(d.createAttributeNS('urn:a', 'b:k'))).xml,
     undefined],
    [() => edited('<r/>', r => { r.setAttributeNS('u', 'a', '1'); r.setAttribute('ns1:a', '2'); }).documentElement.xml,
     '<r xmlns:ns2="u" ns2:a="1" ns1:a="2"/>'],
    // a target with a colon, where names have namespaces; a document without its element
    [() => edited('<r/>', (r, d) => r.appendChild(d.createProcessingInstruction('p:t', 'd'))).xml, undefined],
    [() => readsBack(edited('<r/>', (r, d) => r.appendChild(d.createProcessingInstruction('p:t', 'd')),
        {namespaces: false}), {namespaces: false}), 'the same'],
    [() => edited('<!--c--><r/>', (r, d) => d.removeChild(r)).xml, undefined],
    // The document type gives by the name that the element is written with: no text can leave out its default.
    [() => edited('<!DOCTYPE r [<!ATTLIST r k CDATA "d">]><r/>', (r, d) => {
        r.removeAttributeNode(r.setAttributeNode(d.createAttributeNS('urn:m', 'k')) && r.getAttributeNodeNS('urn:m', 'k'));
    }).xml, undefined],
    [() => edited('<!DOCTYPE r [<!ATTLIST p:c k CDATA "d">]><r xmlns:p="u"><c xmlns="u"/></r>',
        r => r.firstChild.setPrefix('p')).xml, undefined],
    // A prefix in force outside, which the document type binds otherwise on the element, is declared there again:
    // else the attribute would read back in that other namespace.
    [() => readsBack(edited(
        '<!DOCTYPE a [<!ATTLIST b p:y CDATA #FIXED "f" xmlns:p CDATA "urn:p">]><a xmlns:p="urn:q"><b/></a>',
        r => {
            const b = r.getElementsByTagName('b').item(0);
            b.setAttributeNS('http://www.w3.org/2000/xmlns/', 'xmlns:p', '');
            b.removeAttribute('p:y');
            b.setAttributeNS('urn:q', 'y', 'i4');
        })), 'the same'],
    // No tag can declare a prefix for a reference inside where a default of the element needs it otherwise.
    [() => edited('<!DOCTYPE a [<!ATTLIST b xmlns:p CDATA "u1" p:y CDATA "d"><!ENTITY e "<p:c/>">]>'
                  + '<a xmlns:p="u2">&e;<b/></a>', r => r.lastChild.appendChild(r.firstChild)).xml, undefined],
    // An entity's nodes took the namespaces where it was referred to: the element declares them again.
    [() => readsBack(edited('<!DOCTYPE s [<!ENTITY pq "<p:w/>">]><s xmlns:p="urn:s">&pq;</s>',
        r => r.removeAttribute('xmlns:p'))), 'the same'],
    // In a value, what the entity reads as, all the way down; in content, an entity that no node shows.
    [() => referredInValue('<!DOCTYPE a [<!ENTITY ext SYSTEM "missing.txt"><!ENTITY e "a&ext;b">]><a>&e;</a>', 'e', {...OPEN, ...GO_ON}).xml,
     undefined],
    [() => referredInValue('<!DOCTYPE a [<!ENTITY t "x&#10;y">]><a>&t;</a>', 't').xml, undefined],
    [() => readsBack(referredInValue('<!DOCTYPE a [<!ENTITY t "x&#38;#10;y"><!ENTITY u "&#38;#60;&t;">]><a>&u;</a>', 'u')),
     'the same'],
    // A predefined entity is no entity of the document type.
    [() => readsBack(referredInValue('<!DOCTYPE a [<!ENTITY p "x&lt;&gt;&amp;&apos;&quot;y">]><a>&p;</a>', 'p')),
     'the same'],
    [() => edited('<!DOCTYPE a [<!ENTITY e "<b>"><!ENTITY f "&lt;b>">]><a/>',
        (a, d) => a.appendChild(d.createEntityReference('e'))).xml, undefined],
]);

// Text that would become markup, or change as it is read, cannot be written.
const inElement = node => built(() => node, doc.createElement('a'));
check([
    ...['--><x/><!--', 'a--b', 'a-', '-', 'a\rb'].map(data => doc.createComment(data)),
    ...['a?>b', '?>', ' d', '\td'].map(data => doc.createProcessingInstruction('t', data)),
    ...['a\x01', 'a\rb'].map(data => doc.createCDATASection(data)),
    ...['xml', 'XmL'].map(target => doc.createProcessingInstruction(target, 'd')),
    doc.createTextNode('\ud800'),
    doc.createElementNS('u', 'xmlns:a'),
    doc.createElementNS('http://www.w3.org/XML/1998/namespace', 'a'),
    ...[['http://www.w3.org/2000/xmlns/', 'b', '1'], ['xmlns:p', ''], ['xmlns:xml', 'u']].map(args => {
        const a = doc.createElement('a');
        args.length === 3 ? a.setAttributeNS(...args) : a.setAttribute(...args);
        return a;
    }),
].flatMap(node => [
    [() => node.xml, undefined, `${node.nodeName} ${JSON.stringify(node.nodeValue)}`],
    [() => inElement(node).xml, undefined, `${node.nodeName} ${JSON.stringify(node.nodeValue)}`],
]));

// Adjacent texts read back as one, so a character split between two of them is whole again, though not
// between two CDATA sections.
const splitPair = (inAttribute, make = text => doc.createTextNode(text), offsets = [2]) => {
    const a = doc.createElement('a');
    const text = make('é😀');
    if (inAttribute) {
        const k = doc.createAttribute('k');
        k.appendChild(text);
        a.setAttributeNode(k);
    } else {
        a.appendChild(text);
    }
    offsets.reduce((piece, offset) => piece.splitText(offset), text);
    return a.xml;
};
check([
    [() => splitPair(false), '<a>é😀</a>'],
    [() => splitPair(true), '<a k="é😀"/>'],
    [() => splitPair(false, undefined, [2, 0, 0]), '<a>é😀</a>'],
    [() => splitPair(false, text => doc.createCDATASection(text)), undefined],
]);

// XML 1.1 reads its line ends and control characters right only from references.
const v11 = parse('<?xml version="1.1"?><a/>');
check([
    () => { v11.documentElement.appendChild(v11.createTextNode('\x85 \u2028 \r \x01 \x7f')); return v11; },
    () => { v11.documentElement.setAttribute('k', '\x85\u2028\r\x01'); return v11; },
    () => parse('<?xml version="1.1"?><!DOCTYPE a [<!ENTITY e "a&#x85;b&#38;#x1;">]><a>&e;</a>', NO_DTD),
    () => inElement(doc.createComment('\x85')), // in XML 1.0, an ordinary character
].map(steps => [() => readsBack(steps(), NO_DTD), 'the same', steps]));
// Only a document says that it is in XML 1.1: the text of any other node reads as XML 1.0.
const in11 = make => {
    const d = parse('<?xml version="1.1"?><a/>');
    d.documentElement.appendChild(make(d));
    return d;
};
check([
    [() => in11(d => d.createComment('\x85')).xml, undefined],
    [() => in11(d => d.createProcessingInstruction('t', '\u2028')).xml, undefined],
    [() => in11(d => d.createCDATASection('\x01')).xml, undefined],
    [() => readsBack(in11(d => d.createTextNode('\x85\u2028')).documentElement), 'the same'],
    [() => in11(d => d.createTextNode('\x01')).documentElement.xml, undefined],
    // as does a document whose damaged declaration left its version empty
    [() => parse('<?xml version=""?><a/>', GO_ON).xml, '<?xml version="1.0" encoding="UTF-16" standalone="no" ?><a/>'],
]);

// Ordinary documents, byte for byte as they have always been written.
const DECLARATION = '<?xml version="1.0" encoding="UTF-16" standalone="no" ?>';
check([
    [() => parse('<p:r xmlns:p="u" xmlns="d" k="1"><c><e/></c><p:d xmlns:p="v"/></p:r>').xml,
     DECLARATION + '<p:r xmlns:p="u" k="1" xmlns="d"><c><e/></c><p:d xmlns:p="v"/></p:r>'],
    [() => root('<x:a xmlns:x="v" xmlns="u"><b/></x:a>').xml, '<x:a xmlns:x="v" xmlns="u"><b/></x:a>'],
    [() => root('<r xmlns:p="u" p:k="1" b="2" xmlns="d" a="3"><x:s xmlns:x="w" xmlns:y="v" y:k=""/></r>').xml,
     '<r xmlns="d" a="3" b="2" xmlns:p="u" p:k="1"><x:s xmlns:x="w" xmlns:y="v" y:k=""/></r>'],
    [() => parse(`<?xml version="1.0" standalone="yes"?><!DOCTYPE a [
        <!ELEMENT a (#PCDATA|b)*> <!--c--> <?pi data?>
        <!ATTLIST a k CDATA #IMPLIED j (x|y) "x" i ID #IMPLIED f CDATA #FIXED "v">
        <!ENTITY e "it's &quot;&amp;amp;"> <!NOTATION n PUBLIC "np" "ns">
    ]><a i="1">&e;</a>`).xml, '<?xml version="1.0" encoding="UTF-16" standalone="yes" ?><!DOCTYPE a [\n        '
        + '<!ELEMENT a (#PCDATA|b)*> <!--c--> <?pi data?>\n        <!ATTLIST a k CDATA #IMPLIED j (x|y) "x" '
        + 'i ID #IMPLIED f CDATA #FIXED "v">\n        <!ENTITY e "it\'s &quot;&amp;amp;"> '
        + '<!NOTATION n PUBLIC "np" "ns">\n    ]><a i="1">&e;</a>'],
    [() => parse('<!DOCTYPE a PUBLIC "p" "s.dtd"><a/>', NO_DTD).xml, DECLARATION + '<!DOCTYPE a PUBLIC "p" "s.dtd"><a/>'],
    [() => { const a = doc.createElementNS('u', 'p:a'); a.setAttributeNS('v', 'q:b', '1');
        for (const [uri, name] of [['u', 'p:b'], ['u', 'b'], ['v', 'p:c']])
            a.appendChild(doc.createElementNS(uri, name));
        a.appendChild(doc.createElement('x'));
        return a.xml; }, '<p:a xmlns:p="u" xmlns:q="v" q:b="1"><p:b/><b xmlns="u"/><p:c xmlns:p="v"/><x/></p:a>'],
    [() => { const a = doc.createElement('a'); a.setAttribute('k', '<>&"\'\t\n\r');
        a.appendChild(doc.createTextNode('<>&"\'\t\n\r]]>'));
        return a.xml; }, '<a k="&lt;>&amp;&quot;\'&#x9;&#xA;&#xD;">&lt;&gt;&amp;"\'\t\n&#xD;]]&gt;</a>'],
]);

// No slower for a node with many siblings: in quadratic time this would far outlast the test's time limit.
check([
    [() => parse(`<a>${'<!--c-->'.repeat(200000)}</a>`).documentElement.xml.length, 7 + 200000 * 8],
]);
