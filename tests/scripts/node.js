// What every node can do: walk, tell its names and values, edit the tree, and give its XML.

const doc = parse('<p:a xmlns:p="urn:p" k="v">one<b>two</b><!--three--></p:a>');
const a = doc.documentElement;
const b = a.childNodes[1];
const generic = instance('Node');

// A property and its method give the same. A generic node is shown by its name.
const both = (node, property) => [node[property], node[`get${property[0].toUpperCase()}${property.slice(1)}`]()]
    .map(value => String(value) === generic.text ? `node ${value.nodeName}` : value);

check([
    [b, 'parentNode', 'node p:a'], [a, 'parentNode', 'node #document'], [doc, 'parentNode', null],
    [a.getAttributeNode('k'), 'parentNode', null],
    [a, 'firstChild', 'node #text'], [doc, 'firstChild', 'node p:a'], [a.lastChild, 'firstChild', null],
    [a, 'lastChild', 'node #comment'], [a.firstChild, 'lastChild', null],
    [b, 'previousSibling', 'node #text'], [a, 'previousSibling', null],
    [b, 'nextSibling', 'node #comment'], [a, 'nextSibling', null],
    [a.firstChild, 'childNodes', instance('NodeList')],
    [b, 'attributes', instance('NamedNodeMap')], [doc, 'attributes', null],
    [doc, 'ownerDocument', null],
    [a, 'nodeName', 'p:a'], [doc, 'nodeName', '#document'],
    [a, 'nodeType', 1], [doc, 'nodeType', 9],
    [a.lastChild, 'nodeValue', 'three'], [a, 'nodeValue', undefined],
    [a, 'namespaceURI', 'urn:p'], [b, 'namespaceURI', undefined],
    [a, 'prefix', 'p'], [b, 'prefix', undefined],
].map(([node, property, value]) => [() => both(node, property), [value, value], `${node.nodeName}.${property}`]));

check([
    [() => [a.getOwnerDocument(), a.ownerDocument, a.ownerDocument.nodeTypeString],
     [instance('Document'), generic, 'document']],
    [() => a.firstChild == a.firstChild, false],
    [() => [a.getLocalName(), doc.createElement('x').getLocalName()], ['a', undefined]],
    [() => [a.getTextContent(), doc.createElement('x').getTextContent()], ['onetwo', '']],
    [() => [a.hasChildNodes(), a.lastChild.hasChildNodes()], [true, false]],
    [() => [a.hasAttributes(), b.hasAttributes(), doc.hasAttributes()], [true, false, false]],
    [() => [a.isSupported('XML', '2.0'), a.isSupported('HTML', '2.0')], [true, false]],
    [() => a.isSupported(), missing('node_isSupported', 1)],
    [() => a.isSupported('XML'), missing('node_isSupported', 2)],

    [() => [b.firstChild.setNodeValue(42), b.xml], [undefined, '<b>42</b>']],
    [() => [b.firstChild.nodeValue = null, b.xml], [null, '<b>null</b>']],
    [() => [b.setNodeValue('ignored'), b.xml], [undefined, '<b>null</b>']],
    [() => b.setNodeValue(), missing('node_setNodeValue', 1)],
    [() => [a.setPrefix('q'), a.nodeName], [undefined, 'q:a']],
    [() => b.setPrefix('q'), refused('node.setPrefix', 'Element')],
    [() => a.firstChild.setPrefix('q'), refused('node.setPrefix', 'Node')],
    [() => b.setPrefix(), missing('node_setPrefix', 1)],
]);

// Editing.
const edited = parse('<r><x/><y><z/></y></r>');
const r = edited.documentElement;
const [x, y, z] = ['x', 'y', 'z'].map(name => r.getElementsByTagName(name)[0]);
const fragment = edited.createDocumentFragment();

check([
    [() => [r.appendChild(x), r.xml], [generic, '<r><y><z/></y><x/></r>']],
    [() => [r.insertBefore(z, y), r.xml], [generic, '<r><z/><y/><x/></r>']],
    [() => [r.insertBefore(y, y), r.xml], [generic, '<r><z/><y/><x/></r>']],
    [() => [r.removeChild(y), y.parentNode, r.xml], [generic, null, '<r><z/><x/></r>']],
    [() => { fragment.appendChild(y); fragment.appendChild(z); return fragment.xml; }, '<y/><z/>'],
    [() => [x.appendChild(fragment).nodeType, fragment.hasChildNodes()], [11, false]],

    [() => r.removeChild(y), refused('node.removeChild', 'Element')],
    [() => r.insertBefore(z, y), refused('node.insertBefore', 'Element')],
    [() => y.appendChild(r), refused('node.appendChild', 'Element')],
    [() => y.appendChild(x.firstChild), refused('node.appendChild', 'Element')],
    [() => x.insertBefore(x, y), refused('node.insertBefore', 'Element')],
    [() => fragment.appendChild(fragment), refused('node.appendChild', 'DocumentFragmentNode')],
    [() => r.appendChild(b), refused('node.appendChild', 'Element')],
    [() => r.appendChild(edited), refused('node.appendChild', 'Element')],
    [() => r.appendChild(edited.createAttribute('k')), refused('node.appendChild', 'Element')],
    [() => edited.appendChild(y), refused('node.appendChild', 'Document')],
    [() => edited.createProcessingInstruction('t', 'd').appendChild(y),
     refused('node.appendChild', 'ProcessingInstruction')],
    [() => r.removeChild(r.childNodes), notNode('node_removeChild', 1)],
    [() => r.appendChild('<w/>'), notNode('node_appendChild', 1)],
    [() => r.insertBefore(null, null), notNode('node_insertBefore', 1)],
    [() => r.insertBefore(y, null), notNode('node_insertBefore', 2)],
    [() => r.insertBefore(y), notNode('node_insertBefore', 2)],
    [() => x.replaceChild(y, z), report(40, 'replaceChild is not implemented')],
    [() => XMLNodeObject.cloneNode(true), report(40, 'cloneNode is not implemented')],
    [() => r.xml, '<r><x><y/><z/></x></r>'],

    [() => {
        for (const text of ['a', '', 'b'])
            z.appendChild(edited.createTextNode(text));
        return [r.normalize(), z.childNodes.length, z.xml];
    }, [undefined, 1, '<z>ab</z>']],
]);

// XML text.
const everything = '<!DOCTYPE a [<!ENTITY e "x">]><?t d?><a b="&quot;&lt;é">&amp;&e;<![CDATA[<]]><!--c--></a>';

check([
    [() => parse(everything).xml, '<?xml version="1.0" encoding="UTF-16" standalone="no" ?>' + everything],
    [() => root('<a xmlns="urn:a"><b/></a>').firstChild.xml, '<b xmlns="urn:a"/>'],
    [() => doc.createTextNode('\x01').xml, undefined],
    ...['a]]>b', ']]>', ']]>]]>', ']]]>>', 'a]]'].map(data => [() => {
        const parent = doc.createElement('a');
        parent.appendChild(doc.createTextNode('['));
        parent.appendChild(doc.createCDATASection(data));
        return [root(parent.xml).getTextContent(), parent.childNodes.length, parent.lastChild.nodeValue];
    }, ['[' + data, 2, data], data]),
    [() => doc.createCDATASection('a]]>b').xml, '<![CDATA[a]]]]><![CDATA[>b]]>'],
]);
