// XMLNamedNodeMapObject: an element's attributes, or a document type's entities or notations.
#include "dom/Attributes.h"
#include "vnxmlclass.h"

KEEL_FILE_PROLOGUE();

namespace {

constexpr auto namednodemap_GetThisObject = GetThisOfKind<DOMNamedNodeMap, eNamedNodeMap>;
constexpr Natives<DOMNamedNodeMap> kMap{"namednodemap", namednodemap_GetThisObject};

// A document type's maps are read-only, but Xerces would take any node into them, even one in a tree.
void RequireWritable(const CVnXmlParserPrivate* map)
{
    if (map->GetHold().node()->getNodeType() == DOMNode::DOCUMENT_TYPE_NODE)
        throw DOMException(DOMException::NO_MODIFICATION_ALLOWED_ERR);
}

Owned<DOMNode> RemoveNamedItem(DOMNamedNodeMap* map, Text name, CVnXmlParserPrivate* record)
{
    RequireWritable(record);
    return {map->removeNamedItem(name)};
}

Owned<DOMNode> RemoveNamedItemNS(DOMNamedNodeMap* map, Text uri, Text localName, CVnXmlParserPrivate* record)
{
    RequireWritable(record);
    return {RemoveFromAttributes(map, uri, localName)};
}

DOMNode* SetNamedItem(DOMNamedNodeMap* map, DOMNode* node, CVnXmlParserPrivate* record)
{
    RequireWritable(record);
    return IsAlreadySet(node, record->GetHold().node()) ? node : map->setNamedItem(node);
}

// As the element's setAttributeNodeNS.
DOMNode* SetNamedItemNS(DOMNamedNodeMap* map, DOMNode* node, CVnXmlParserPrivate* record)
{
    if (!node->getLocalName())
        return SetNamedItem(map, node, record);
    RequireWritable(record);
    DOMNode* replaced = map->setNamedItemNS(node);
    KeepInOrder(AsAttribute(node));
    return replaced;
}

JSBool namednodemap_getLength(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kMap.method({cx, obj, argc, argv, rval}, "getLength", &DOMNamedNodeMap::getLength);
}

JSBool namednodemap_getNamedItem(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kMap.method({cx, obj, argc, argv, rval}, "getNamedItem", &DOMNamedNodeMap::getNamedItem);
}

JSBool namednodemap_removeNamedItem(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kMap.method({cx, obj, argc, argv, rval}, "removeNamedItem", RemoveNamedItem);
}

JSBool namednodemap_getNamedItemNS(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kMap.method({cx, obj, argc, argv, rval}, "getNamedItemNS", &DOMNamedNodeMap::getNamedItemNS);
}

JSBool namednodemap_removeNamedItemNS(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kMap.method({cx, obj, argc, argv, rval}, "removeNamedItemNS", RemoveNamedItemNS);
}

JSBool namednodemap_setNamedItem(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kMap.method({cx, obj, argc, argv, rval}, {"setNamedItem", "namednodemap_setNamedItem"},
                       SetNamedItem);
}

JSBool namednodemap_setNamedItemNS(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kMap.method({cx, obj, argc, argv, rval}, {"setNamedItemNS", "namednodemap_setNamedItemNS"},
                       SetNamedItemNS);
}

JSBool namednodemap_item(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kMap.method({cx, obj, argc, argv, rval}, {"item", "namednodemap_item"},
                       [](DOMNamedNodeMap* map, XMLSize_t index) { return ByType{map->item(index)}; });
}

constexpr JSEnumerateOp VnXMLNamedNodeMapEnumerate = EnumerateHook<namednodemap_GetThisObject>;
constinit JSClass vn_XMLNamedNodeMapClass = ClassRecord("XMLNamedNodeMapObject", VnXMLNamedNodeMapEnumerate);

constinit JSFunctionSpec xmlnamednodemap_methods[] = {
    MethodRow<namednodemap_getLength>("getLength", 0),
    MethodRow<namednodemap_getNamedItem>("getNamedItem", 0),
    MethodRow<namednodemap_removeNamedItem>("removeNamedItem", 0),
    MethodRow<namednodemap_getNamedItemNS>("getNamedItemNS", 0),
    MethodRow<namednodemap_removeNamedItemNS>("removeNamedItemNS", 0),
    MethodRow<namednodemap_setNamedItem>("setNamedItem", 1),
    MethodRow<namednodemap_setNamedItemNS>("setNamedItemNS", 1),
    MethodRow<namednodemap_item>("item", 1),
    {},
};

constinit JSPropertySpec xmlnamednodemap_properties[] = {{}};

} // namespace

JSObject* VnCreateNamedNodeMapObject(JSContext* cx, JSObject* obj, void* native, bool toDelete)
{
    return CreateObject(cx, obj, vn_XMLNamedNodeMapClass, eNamedNodeMap, native, toDelete);
}

JSObject* kdAddXMLNamedNodeMapClass(JSContext* cx, JSObject* obj, JSObject* parentProto)
{
    return AddClass(cx, obj, parentProto, vn_XMLNamedNodeMapClass, xmlnamednodemap_properties,
                    xmlnamednodemap_methods);
}

KEEL_FILE_EPILOGUE();
