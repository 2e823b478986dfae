// A document's factories and lookups, and importNode.

const doc = parse(`<!DOCTYPE a [<!ATTLIST b id ID #IMPLIED><!ENTITY e "text">]>
    <a xmlns:p="urn:p"><b id="one"><p:b/></b><c id="two"/><b>&e;</b></a>`);

// Method, arguments, then the class, type, type name and XML of what it makes.
check([
    ['createElement', ['x'], 'Element', 1, 'element', '<x/>'],
    ['createElementNS', ['urn:q', 'q:x'], 'Element', 1, 'element', '<q:x xmlns:q="urn:q"/>'],
    ['createAttribute', ['x'], 'Attr', 2, 'attribute', 'x=""'],
    ['createAttributeNS', ['urn:q', 'q:x'], 'Attr', 2, 'attribute', '{urn:q}x=""'],
    ['createTextNode', ['<&>'], 'Text', 3, 'text', '&lt;&amp;&gt;'],
    ['createCDATASection', ['<&>'], 'CDATASection', 4, 'cdatasection', '<![CDATA[<&>]]>'],
    ['createEntityReference', ['e'], 'EntityReference', 5, 'entityreference', '&e;'],
    ['createProcessingInstruction', ['t', 'd'], 'ProcessingInstruction', 7, 'processinginstruction', '<?t d?>'],
    ['createComment', ['c'], 'Comment', 8, 'comment', '<!--c-->'],
    ['createDocumentFragment', [], 'DocumentFragment', 11, 'documentfragment', ''],
].flatMap(([method, args, kind, ...facts]) => [
    [() => { const node = doc[method](...args); return [node, node.nodeType, node.nodeTypeString, node.xml]; },
     [instance(kind), ...facts], method],
    ...args.map((_, count) => [() => doc[method](...args.slice(0, count)), missing(method, count + 1), method]),
]));

check([
    ['createElement', 5], ['createAttribute', 'a b'], ['createEntityReference', ''],
    ['createProcessingInstruction', '<', 'd'], ['createElementNS', '', 'p:x'], ['createAttributeNS', 'urn:q', 'xml:x'],
].map(([method, ...args]) => [() => doc[method](...args), refused(`document.${method}`, 'Document'), method]));

const converted = [];
const noting = text => converting(() => converted.push(text), text);

check([
    // Any value is a text, up to its first NUL. Each is converted before the next is looked at.
    [() => [undefined, null, true, ['x'], 'a\0b'].map(name => doc.createElement(name).tagName),
     ['undefined', 'null', 'true', 'x', 'a']],
    [() => doc.createElementNS(noting('lone')), missing('createElementNS', 2)],
    [() => doc.createElementNS(converting(() => { throw 'mine'; }), noting('never')), thrown('mine')],
    [() => doc.createElementNS(noting('uri'), noting('name'), noting('extra')).namespaceURI, 'uri'],
    [() => converted, ['lone', 'uri', 'name']],
    [() => doc.createElement(Symbol()), thrown('TypeError')],

    [() => [doc.documentElement, doc.getDocumentElement().tagName], [instance('Element'), 'a']],
    [() => [doc.getDoctype(), parse('<a/>').getDoctype()], [instance('DocumentType'), null]],
    [() => {
        const d = parse('<a/>');
        d.removeChild(d.firstChild);
        return [d.documentElement, d.getDocumentElement()];
    }, [null, null]],
    [() => [doc.getElementById('one'), doc.getElementById('two')], [instance('Element'), null]],
    [() => ['*', 'b', 'p:b', 'none'].map(name => names(doc.getElementsByTagName(name))),
     ['a b p:b c b', 'b b', 'p:b', '']],
    [() => [['urn:p', '*'], ['*', 'b'], ['', 'b'], [null, 'b']].map(key => names(doc.getElementsByTagNameNS(...key))),
     ['p:b', 'b p:b b', 'b b', '']],
    [() => doc.getElementById(), missing('getElementById', 1)],
    [() => doc.getElementsByTagName(), missing('getElementsByTagName', 1)],
    [() => doc.getElementsByTagNameNS('*'), missing('getElementsByTagNameNS', 2)],
]);

const other = root('<x y="z"><w/></x>');
check([
    [() => doc.importNode(other, true), instance('Node')],
    [() => [doc.importNode(other, true).xml, doc.importNode(other, false).xml], ['<x y="z"><w/></x>', '<x y="z"/>']],
    [() => {
        doc.documentElement.appendChild(doc.importNode(other, true));
        return other.parentNode.nodeType;
    }, 9],
    [() => doc.getElementsByTagName('x')[0].getAttribute('y'), 'z'],
    [() => [doc.importNode(doc.documentElement, false).parentNode, doc.documentElement.parentNode.nodeType], [null, 9]],
    [() => doc.importNode(other.getOwnerDocument(), true), refused('document.importNode', 'Document')],
    [() => doc.importNode(doc.getDoctype(), true), refused('document.importNode', 'Document')],
    [() => doc.importNode(other), notBoolean('importNode', 2)],
    [() => doc.importNode(other, 'true'), notBoolean('importNode', 2)],
    ...[undefined, null, 5, '<a/>', {}, XMLElementObject, parserWith(), other.childNodes, other.attributes].map(
        value => [() => doc.importNode(value, 1), notNode('importNode', 1), describe(value)]),
]);
