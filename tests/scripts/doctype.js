// Document types, entities, notations, and the read-only content of entity references.

const doc = parse(`<!DOCTYPE a PUBLIC "public" "system" [
        <!NOTATION gif PUBLIC "gif-public" "gif-system">
        <!ENTITY picture PUBLIC "picture-public" "picture-system" NDATA gif>
        <!ENTITY e "<b k='v'>text<?t d?></b>">
    ]><a>&e;</a>`, {'http://apache.org/xml/features/nonvalidating/load-external-dtd': false});
const doctype = doc.getDoctype();
const bare = parse('<!DOCTYPE a><a/>').getDoctype();
const entities = doctype.getEntities();
const notations = doctype.getNotations();
const entity = name => [0, 1].map(i => entities.item(i)).find(each => each.nodeName === name);
const gif = notations.item(0);
const identifiers = node => [node.getPublicId(), node.getSystemId()];

check([
    [() => [doctype.getName(), ...identifiers(doctype)], ['a', 'public', 'system']],
    [() => doctype.getInternalSubset().includes('<!NOTATION gif PUBLIC "gif-public"'), true],
    [() => [...identifiers(bare), bare.getInternalSubset()], [undefined, undefined, undefined]],
    [() => [entities.getLength(), notations.getLength(), bare.getEntities().getLength()], [2, 1, 0]],
    [() => [...identifiers(entity('picture')), entity('picture').getNotationName()],
     ['picture-public', 'picture-system', 'gif']],
    [() => [...identifiers(entity('e')), entity('e').getNotationName()], [undefined, undefined, undefined]],
    [() => identifiers(gif), ['gif-public', 'gif-system']],
    [() => [doctype, entity('e'), gif].map(node => `${node.nodeType} ${node.nodeTypeString}`),
     ['10 documenttype', '6 entity', '12 notation']],
    [() => [entities.getNamedItem('e'), notations.getNamedItem('none')], [instance('Node'), null]],
    [() => [entity('e').firstChild.xml, doc.createEntityReference('e').getTextContent()],
     ['<b k="v">text<?t d?></b>', 'text']],

    ...[entities, notations].flatMap(map => [
        ['setNamedItem', doc.documentElement], ['setNamedItemNS', gif],
        ['removeNamedItem', map.item(0).nodeName], ['removeNamedItemNS', '', 'e'],
    ].map(([method, ...args]) =>
        [() => map[method](...args), refused(`namednodemap.${method}`, 'NamedNodeMap'), method])),
    [() => entity('e').release(), refused('node.release', 'EntityNode')],
    [() => gif.release(), refused('node.release', 'NotationNode')],
    [() => doctype.release(), refused('node.release', 'DocumentType')],
]);

const reference = doc.documentElement.childNodes[0];
const b = reference.childNodes[0];
const k = b.getAttributeNode('k');
const value = k.firstChild;
const [text, instruction] = [b.childNodes[0], b.childNodes[1]];

check([
    [() => reference.removeChild(b), refused('node.removeChild', 'EntityReference')],
    [() => doc.documentElement.appendChild(b), refused('node.appendChild', 'Element')],
    [() => b.setAttribute('k', 'x'), refused('element.setAttribute', 'Element')],
    [() => b.removeAttribute('k'), refused('element.removeAttribute', 'Element')],
    [() => b.removeAttributeNS('', 'k'), refused('element.removeAttributeNS', 'Element')],
    [() => b.setAttributeNode(k), refused('element.setAttributeNode', 'Element')],
    [() => k.value = 'x', refused('attribute.value_setter', 'Attribute')],
    [() => k.nodeValue = 'x', refused('node.nodeValue_setter', 'Attribute')],
    [() => k.setValue('x'), thrown('Error: Internal unhandled exception in a native function: unknown')],
    [() => text.setNodeValue('x'), refused('node.setNodeValue', 'TextNode')],
    [() => text.data = 'x', refused('CharacterData.data_setter', 'TextNode')],
    [() => text.setData('x'), refused('CharacterData.setData', 'TextNode')],
    [() => text.appendData('x'), refused('CharacterData.appendData', 'TextNode')],
    [() => instruction.data = 'x', refused('processinginstruction.data_setter', 'ProcessingInstruction')],
    [() => instruction.setData('x'), refused('processinginstruction.setData', 'ProcessingInstruction')],
    [() => [b.xml, k.value, value.nodeValue], ['<b k="v">text<?t d?></b>', 'v', 'v']],
]);
