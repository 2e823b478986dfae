// The seventeen classes as a script sees them: their chains, their members, and calls on the wrong object.

// Name, parent, methods with their lengths, properties ("=" marks a writable one). All in order.
const classes = [
    ['Parser', null, `parseURI/1 parse/1 resetDocumentPool/0 release/0 setFeature/2 getFeature/1
        canSetFeature/2 load/1 loadXML/1`, ''],
    ['Node', null, `getNodeName/0 getNodeValue/0 getNodeType/0 getParentNode/0 getFirstChild/0 getLastChild/0
        getPreviousSibling/0 getNextSibling/0 getChildNodes/0 getAttributes/0 getOwnerDocument/0
        getNamespaceURI/0 getPrefix/0 getLocalName/0 hasChildNodes/0 hasAttributes/0 normalize/0 release/0
        removeChild/1 appendChild/1 insertBefore/2 replaceChild/2 cloneNode/1 setNodeValue/1 setPrefix/1
        isSupported/2 getTextContent/0`,
     `nodeName attributes childNodes firstChild lastChild namespaceURI nextSibling nodeType nodeValue=
        ownerDocument parentNode prefix previousSibling nodeTypeString xml`],
    ['Document', 'Node', `createElement/1 getElementById/1 getDocumentElement/0 getElementsByTagName/1
        createTextNode/1 createDocumentFragment/0 getDoctype/0 createComment/1 createCDATASection/1
        createAttribute/1 createEntityReference/1 createProcessingInstruction/2 createElementNS/2
        createAttributeNS/2 getElementsByTagNameNS/2 importNode/2`, 'documentElement'],
    ['DocumentFragment', 'Node', '', ''],
    ['CharacterData', 'Node', `getData/0 getLength/0 appendData/1 setData/1 substringData/2 deleteData/2
        insertData/2 replaceData/3`, 'length data='],
    ['Attr', 'Node', 'getName/0 getValue/0 setValue/1 getOwnerElement/0 getSpecified/0', 'name value='],
    ['Element', 'Node', `getElementsByTagName/0 getElementsByTagNameNS/2 getAttribute/0 getAttributeNS/2
        getAttributeNode/1 getAttributeNodeNS/2 setAttributeNode/1 setAttributeNodeNS/1 getTagName/0
        hasAttribute/1 hasAttributeNS/2 removeAttribute/1 removeAttributeNS/2 setAttribute/2 setAttributeNS/3
        removeAttributeNode/1`, 'tagName'],
    ['Text', 'CharacterData', 'splitText/0', ''],
    ['Comment', 'CharacterData', '', ''],
    ['CDATASection', 'Text', '', ''],
    ['DocumentType', 'Node',
     'getName/0 getPublicId/0 getSystemId/0 getInternalSubset/0 getEntities/0 getNotations/0', ''],
    ['Notation', 'Node', 'getPublicId/0 getSystemId/0', ''],
    ['Entity', 'Node', 'getPublicId/0 getSystemId/0 getNotationName/0', ''],
    ['EntityReference', 'Node', '', ''],
    ['ProcessingInstruction', 'Node', 'getTarget/0 getData/0 setData/0', 'target data='],
    ['NodeList', null, 'item/1 getLength/0', 'length'],
    ['NamedNodeMap', null, `getLength/0 getNamedItem/0 removeNamedItem/0 getNamedItemNS/0 removeNamedItemNS/0
        setNamedItem/1 setNamedItemNS/1 item/1`, ''],
];

const words = text => text.split(/\s+/).filter(Boolean);
const prototypeOf = kind => kind === 'Parser' ? XMLParserObject.prototype : globalThis[`XML${kind}Object`];
const methodsOf = prototype => Object.getOwnPropertyNames(prototype).filter(
    name => name !== 'constructor' && typeof prototype[name] === 'function');

function forIn(object) {
    const keys = [];
    for (const key in object)
        keys.push(key);
    return keys;
}

// Whether an assignment reaches a native, which then converts the value.
function isWritable(object, name) {
    let converted = false;
    object[name] = converting(() => converted = true);
    return converted;
}

const doc = parse('<!DOCTYPE a [<!ENTITY e "x"><!NOTATION n SYSTEM "n">]><a b="c">text</a>');
const element = doc.documentElement;
const list = element.childNodes;
const samples = {
    Parser: new XMLParserObject(),
    Node: element.ownerDocument,
    Document: doc,
    DocumentFragment: doc.createDocumentFragment(),
    Attr: doc.createAttribute('a'),
    Element: element,
    Text: doc.createTextNode(''),
    Comment: doc.createComment(''),
    CDATASection: doc.createCDATASection(''),
    DocumentType: doc.getDoctype(),
    Notation: doc.getDoctype().getNotations().item(0),
    Entity: doc.getDoctype().getEntities().item(0),
    EntityReference: doc.createEntityReference('e'),
    ProcessingInstruction: doc.createProcessingInstruction('t', ''),
    NodeList: list,
    NamedNodeMap: element.attributes,
};

// These four report before they look at `this`.
const alwaysReport = /^(parse|load|replaceChild|cloneNode)/;

check(classes.flatMap(([kind, parent, methods, properties]) => {
    const prototype = prototypeOf(kind);
    const sample = samples[kind] ?? samples.Comment;
    const foreign = kind === 'NodeList' ? samples.NamedNodeMap : list;
    const answering = self => methodsOf(prototype).filter(
        name => !alwaysReport.test(name) && prototype[name].call(self) !== undefined);
    return [
        [() => prototype.isPrototypeOf(sample), true],
        [() => !parent || Object.getPrototypeOf(prototype) === prototypeOf(parent), true],
        [() => 'nodeType' in sample, kind === 'Node' || parent !== null],
        [() => methodsOf(prototype).map(name => `${name}/${prototype[name].length}`), words(methods)],
        [() => Object.keys(prototype).map(name => isWritable(sample, name) ? name + '=' : name),
         words(properties)],
        [() => forIn(prototype).filter(name => prototype[name] !== undefined), []],
        [() => [answering(prototype), answering(foreign), answering({})], [[], [], []]],
    ].map(row => [...row, kind]);
}));

check(Object.entries(samples).map(([kind, sample]) => [() => String(sample), `[object XML${kind}Object]`, kind]));

check([
    [() => [XMLParserObject(), XMLParserObject(1, 2) instanceof XMLParserObject], [instance('Parser'), true]],
    [() => new XMLElementObject(), thrown('TypeError')],
    [() => element(0), thrown('TypeError')],
    [() => forIn(globalThis).filter(name => name.startsWith('XML')), []],
    [() => forIn(samples.Text), ['length', 'data', ...Object.keys(XMLNodeObject)]],
    [() => [forIn(list), forIn(samples.NamedNodeMap), forIn(samples.Parser)], [['length'], [], []]],
    [() => { element.tagName = 'b'; delete XMLElementObject.tagName; return element.tagName; }, 'a'],
    [() => [element.getNodeType.call(null), element.getNodeType.call(5)], [undefined, undefined]],
    [() => Object.create(element).nodeName, undefined],

    // A generic object has the node members only, whatever its node is.
    [() => [element.getTagName.call(doc.lastChild), samples.Text.getData.call(element.firstChild)],
     [undefined, undefined]],
    [() => doc.createElement.call(element.ownerDocument, 'b'), undefined],
    [() => [samples.Text.splitText.call(samples.Comment, 0), samples.Entity.getSystemId.call(samples.Notation)],
     [undefined, undefined]],

    // A getter that has nothing to give does not give what it gave last.
    [() => [element.firstChild.nodeValue, element.nodeValue], ['text', undefined]],

    // A class's name may be bound to anything: what is made after keeps its class's members, and no other's.
    [() => { XMLElementObject = null; return doc.createElement('b').tagName; }, 'b'],
    [() => {
        XMLDocumentObject = XMLAttrObject;
        delete XMLTextObject;
        const made = parse('<a>text</a>');
        return [typeof made.createElement, 'name' in made, made.documentElement.childNodes.item(0).splitText(1).data];
    }, ['function', false, 'ext']],
    [() => {
        const Parser = XMLParserObject;
        XMLParserObject = function () {};
        return [new Parser() instanceof Parser, new Parser().parse('<c/>').documentElement.tagName];
    }, [true, 'c']],
    // Nor can a script change where they are kept.
    [() => {
        const kept = XMLClassPrototypes;
        XMLClassPrototypes = null;
        delete globalThis.XMLClassPrototypes;
        const made = doc.createElement('b');
        return [XMLClassPrototypes === kept, Object.getPrototypeOf(made) === Object.getPrototypeOf(element)];
    }, [true, true]],
]);
