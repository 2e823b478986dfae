// XMLNodeObject: a node of any type, and the prototype of every node class.
#include "dom/Attributes.h"
#include "dom/Serializer.h"
#include "dom/Walk.h"
#include "vnxmlclass.h"

KEEL_FILE_PROLOGUE();

namespace {

DOMNode* node_GetThisObject(JSContext* cx, JSObject* obj)
{
    const CVnXmlParserPrivate* record = CVnXmlParserPrivate::GetRecord(cx, obj);
    DOMNode* node = record ? record->GetNodeFace() : nullptr;
    if (record && !node)
        VN_TRACE("node_GetThisObject default class, type = %d", static_cast<int>(record->GetClass()));
    return node;
}

constexpr Natives<DOMNode> kNode{"node", node_GetThisObject};

std::shared_ptr<LiveList> GetChildNodes(DOMNode* node, Tree* tree)
{
    return tree->lists().children(node);
}

std::optional<std::u16string> NodeTypeString(DOMNode* node)
{
    const std::string_view ascii = GetNodeTypeString(node);
    return std::u16string(ascii.begin(), ascii.end());
}

// Xerces would gather the text in the document's pool, which keeps it until the document goes.
std::optional<std::u16string> GetTextContent(DOMNode* node)
{
    if (Text value = node->getNodeValue())
        return value;
    std::u16string text;
    if (node->getNodeType() == DOMNode::DOCUMENT_NODE)
        return text;
    for (Descendants walk(node); const DOMNode* part = walk.next();) {
        const DOMNode::NodeType type = part->getNodeType();
        if (type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE)
            text += part->getNodeValue();
    }
    return text;
}

void SetNodeValue(DOMNode* node, Text value, Tree* tree)
{
    tree->beforeNewValue(AsAttribute(node));
    node->setNodeValue(value);
}

void SetPrefix(DOMNode* node, Text prefix, Tree* tree)
{
    if (node->getNodeType() == DOMNode::ELEMENT_NODE)
        tree->lists().elementsChange();
    node->setPrefix(prefix);
    KeepInOrder(AsAttribute(node));
}

void Normalize(DOMNode* node, Tree* tree)
{
    RequireShallow(node);
    ForEachBelonging(node, [tree](const DOMNode* part, std::size_t) { tree->lists().childrenChange(part); });
    node->normalize();
}

// Xerces refuses every ancestor as a new child, but not the parent itself.
void BeforeInsertion(const DOMNode* parent, const DOMNode* child, Tree* tree)
{
    if (child == parent)
        throw DOMException(DOMException::HIERARCHY_REQUEST_ERR);
    tree->lists().nodeMoves(child, parent);
}

DOMNode* AppendChild(DOMNode* parent, DOMNode* child, Tree* tree)
{
    BeforeInsertion(parent, child, tree);
    return parent->appendChild(child);
}

DOMNode* InsertBefore(DOMNode* parent, DOMNode* child, DOMNode* reference, Tree* tree)
{
    BeforeInsertion(parent, child, tree);
    return parent->insertBefore(child, reference);
}

Owned<DOMNode> RemoveChild(DOMNode* parent, DOMNode* child, Tree* tree)
{
    tree->lists().nodeMoves(child, nullptr);
    return {parent->removeChild(child)};
}

JSBool NotImplemented(JSContext* cx, JSObject* obj, jsval* rval, const char* name)
{
    *rval = OBJECT_TO_JSVAL(obj);
    return Report(cx, eReportNotImplemented, name);
}

JSBool node_getNodeName(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, "getNodeName", &DOMNode::getNodeName);
}

JSBool node_getNodeValue(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, "getNodeValue", &DOMNode::getNodeValue);
}

JSBool node_getNodeType(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, kNoHandler, &DOMNode::getNodeType);
}

JSBool node_getParentNode(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, "getParentNode", &DOMNode::getParentNode);
}

JSBool node_getFirstChild(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, "getFirstChild", &DOMNode::getFirstChild);
}

JSBool node_getLastChild(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, "getLastChild", &DOMNode::getLastChild);
}

JSBool node_getPreviousSibling(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, "getPreviousSibling", &DOMNode::getPreviousSibling);
}

JSBool node_getNextSibling(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, "getNextSibling", &DOMNode::getNextSibling);
}

JSBool node_getChildNodes(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, "getChildNodes", GetChildNodes);
}

JSBool node_getAttributes(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, "getAttributes", &DOMNode::getAttributes);
}

JSBool node_getOwnerDocument(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, "getOwnerDocument", &DOMNode::getOwnerDocument);
}

JSBool node_getNamespaceURI(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, "getNamespaceURI", &DOMNode::getNamespaceURI);
}

JSBool node_getPrefix(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, "getPrefix", &DOMNode::getPrefix);
}

JSBool node_getLocalName(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, "getLocalName", &DOMNode::getLocalName);
}

JSBool node_hasChildNodes(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, kNoHandler, &DOMNode::hasChildNodes);
}

JSBool node_hasAttributes(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, kNoHandler, &DOMNode::hasAttributes);
}

JSBool node_normalize(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, "normalize", Normalize);
}

JSBool node_release(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, "release",
                        [](DOMNode* node, Tree* tree) { tree->release(node); });
}

JSBool node_removeChild(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, {"removeChild", "node_removeChild"}, RemoveChild);
}

JSBool node_appendChild(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, {"appendChild", "node_appendChild"}, AppendChild);
}

JSBool node_insertBefore(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, {"insertBefore", "node_insertBefore"}, InsertBefore);
}

JSBool node_replaceChild(JSContext* cx, JSObject* obj, uintN, jsval*, jsval* rval)
{
    return NotImplemented(cx, obj, rval, "replaceChild");
}

JSBool node_cloneNode(JSContext* cx, JSObject* obj, uintN, jsval*, jsval* rval)
{
    return NotImplemented(cx, obj, rval, "cloneNode");
}

JSBool node_setNodeValue(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, {"setNodeValue", "node_setNodeValue"}, SetNodeValue);
}

JSBool node_setPrefix(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, {"setPrefix", "node_setPrefix"}, SetPrefix);
}

JSBool node_isSupported(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, {kNoHandler, "node_isSupported"}, &DOMNode::isSupported);
}

JSBool node_getTextContent(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNode.method({cx, obj, argc, argv, rval}, "getTextContent", GetTextContent);
}

JSBool node_prop_getNodeName(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kNode.getter(cx, obj, vp, "nodeName_getter", &DOMNode::getNodeName);
}

JSBool node_prop_getAttributes(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kNode.getter(cx, obj, vp, "attributes_getter", &DOMNode::getAttributes);
}

JSBool node_prop_getChildNodes(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kNode.getter(cx, obj, vp, "childNodes_getter", GetChildNodes);
}

JSBool node_prop_getFirstChild(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kNode.getter(cx, obj, vp, "firstChild_getter", &DOMNode::getFirstChild);
}

JSBool node_prop_getLastChild(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kNode.getter(cx, obj, vp, "lastChild_getter", &DOMNode::getLastChild);
}

JSBool node_prop_getNamespaceURI(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kNode.getter(cx, obj, vp, "namespaceURI_getter", &DOMNode::getNamespaceURI);
}

JSBool node_prop_getNextSibling(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kNode.getter(cx, obj, vp, "nextSibling_getter", &DOMNode::getNextSibling);
}

JSBool node_prop_getNodeType(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kNode.getter(cx, obj, vp, "nodeType_getter", &DOMNode::getNodeType);
}

JSBool node_prop_getNodeValue(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kNode.getter(cx, obj, vp, "nodeValue_getter", &DOMNode::getNodeValue);
}

JSBool node_prop_setNodeValue(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kNode.setter(cx, obj, vp, "nodeValue_setter", SetNodeValue);
}

JSBool node_prop_getOwnerDocument(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kNode.getter(cx, obj, vp, "ownerDocument_getter",
                        [](DOMNode* node) -> DOMNode* { return node->getOwnerDocument(); });
}

JSBool node_prop_getParentNode(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kNode.getter(cx, obj, vp, "parentNode_getter", &DOMNode::getParentNode);
}

JSBool node_prop_getPrefix(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kNode.getter(cx, obj, vp, "prefix_getter", &DOMNode::getPrefix);
}

JSBool node_prop_getPreviousSibling(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kNode.getter(cx, obj, vp, "previousSibling_getter", &DOMNode::getPreviousSibling);
}

JSBool node_prop_getNodeTypeString(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kNode.getter(cx, obj, vp, kNoHandler, NodeTypeString);
}

JSBool node_prop_getXML(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kNode.getter(cx, obj, vp, kNoHandler, Serialize);
}

constexpr JSEnumerateOp VnXMLNodeEnumerate = EnumerateHook<node_GetThisObject>;
constinit JSClass vn_XMLNodeClass = ClassRecord("XMLNodeObject", VnXMLNodeEnumerate);

constinit JSFunctionSpec xmlnode_methods[] = {
    MethodRow<node_getNodeName>("getNodeName", 0),
    MethodRow<node_getNodeValue>("getNodeValue", 0),
    MethodRow<node_getNodeType>("getNodeType", 0),
    MethodRow<node_getParentNode>("getParentNode", 0),
    MethodRow<node_getFirstChild>("getFirstChild", 0),
    MethodRow<node_getLastChild>("getLastChild", 0),
    MethodRow<node_getPreviousSibling>("getPreviousSibling", 0),
    MethodRow<node_getNextSibling>("getNextSibling", 0),
    MethodRow<node_getChildNodes>("getChildNodes", 0),
    MethodRow<node_getAttributes>("getAttributes", 0),
    MethodRow<node_getOwnerDocument>("getOwnerDocument", 0),
    MethodRow<node_getNamespaceURI>("getNamespaceURI", 0),
    MethodRow<node_getPrefix>("getPrefix", 0),
    MethodRow<node_getLocalName>("getLocalName", 0),
    MethodRow<node_hasChildNodes>("hasChildNodes", 0),
    MethodRow<node_hasAttributes>("hasAttributes", 0),
    MethodRow<node_normalize>("normalize", 0),
    MethodRow<node_release>("release", 0),
    MethodRow<node_removeChild>("removeChild", 1),
    MethodRow<node_appendChild>("appendChild", 1),
    MethodRow<node_insertBefore>("insertBefore", 2),
    MethodRow<node_replaceChild>("replaceChild", 2),
    MethodRow<node_cloneNode>("cloneNode", 1),
    MethodRow<node_setNodeValue>("setNodeValue", 1),
    MethodRow<node_setPrefix>("setPrefix", 1),
    MethodRow<node_isSupported>("isSupported", 2),
    MethodRow<node_getTextContent>("getTextContent", 0),
    {},
};

constinit JSPropertySpec xmlnode_properties[] = {
    ReadOnlyRow<node_prop_getNodeName>("nodeName"),
    ReadOnlyRow<node_prop_getAttributes>("attributes"),
    ReadOnlyRow<node_prop_getChildNodes>("childNodes"),
    ReadOnlyRow<node_prop_getFirstChild>("firstChild"),
    ReadOnlyRow<node_prop_getLastChild>("lastChild"),
    ReadOnlyRow<node_prop_getNamespaceURI>("namespaceURI"),
    ReadOnlyRow<node_prop_getNextSibling>("nextSibling"),
    ReadOnlyRow<node_prop_getNodeType>("nodeType"),
    WritableRow<node_prop_getNodeValue, node_prop_setNodeValue>("nodeValue"),
    ReadOnlyRow<node_prop_getOwnerDocument>("ownerDocument"),
    ReadOnlyRow<node_prop_getParentNode>("parentNode"),
    ReadOnlyRow<node_prop_getPrefix>("prefix"),
    ReadOnlyRow<node_prop_getPreviousSibling>("previousSibling"),
    ReadOnlyRow<node_prop_getNodeTypeString>("nodeTypeString"),
    ReadOnlyRow<node_prop_getXML>("xml"),
    {},
};

} // namespace

JSObject* VnCreateNodeObject(JSContext* cx, JSObject* obj, void* native, bool toDelete)
{
    return CreateObject(cx, obj, vn_XMLNodeClass, eNode, native, toDelete);
}

JSObject* kdAddXMLNodeClass(JSContext* cx, JSObject* obj, JSObject* parentProto)
{
    return AddClass(cx, obj, parentProto, vn_XMLNodeClass, xmlnode_properties, xmlnode_methods);
}

KEEL_FILE_EPILOGUE();
