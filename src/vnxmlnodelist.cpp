// XMLNodeListObject: a live list of nodes, read by list.item(i), list[i] or list(i).
#include "vnxmlclass.h"

KEEL_FILE_PROLOGUE();

namespace {

constexpr auto nodelist_GetThisObject = GetThisOfKind<DOMNodeList, eNodeList>;
constexpr Natives<DOMNodeList> kList{"nodelist", nodelist_GetThisObject};

JSBool nodelist_item(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kList.method({cx, obj, argc, argv, rval}, {"item", "nodelist_item"},
                        [](DOMNodeList* list, XMLSize_t index) { return ByType{list->item(index)}; });
}

JSBool nodelist_getLength(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kList.method({cx, obj, argc, argv, rval}, kNoHandler, &DOMNodeList::getLength);
}

JSBool nodelist_prop_getLength(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kList.getter(cx, obj, vp, "length_getter", &DOMNodeList::getLength);
}

JSBool VnXMLNodeList_GetProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp)
{
    return JSVAL_IS_INT(id) ? nodelist_item(cx, obj, 1, &id, vp) : JS_TRUE;
}

// The list is the callee, not `this`.
JSBool VnXMLNodeList_vcall(JSContext* cx, JSObject*, uintN argc, jsval* argv, jsval* rval)
{
    return argc == 1 || argc == 2 ? nodelist_item(cx, JSVAL_TO_OBJECT(argv[-2]), argc, argv, rval) : JS_TRUE;
}

constexpr JSEnumerateOp VnXMLNodeListEnumerate = EnumerateHook<nodelist_GetThisObject>;
constinit JSClass vn_XMLNodeListClass =
    ClassRecord("XMLNodeListObject", VnXMLNodeListEnumerate,
                nJs::kPropertyWrapper<nJs::zLiteralNativePropertyGet, VnXMLNodeList_GetProperty>,
                nJs::kThunk<VnXMLNodeList_vcall>);

constinit JSFunctionSpec xmlnodelist_methods[] = {
    MethodRow<nodelist_item>("item", 1),
    MethodRow<nodelist_getLength>("getLength", 0),
    {},
};

constinit JSPropertySpec xmlnodelist_properties[] = {
    ReadOnlyRow<nodelist_prop_getLength>("length"),
    {},
};

} // namespace

JSObject* VnCreateNodeListObject(JSContext* cx, JSObject* obj, void* native, bool toDelete)
{
    return CreateObject(cx, obj, vn_XMLNodeListClass, eNodeList, native, toDelete);
}

JSObject* kdAddXMLNodeListClass(JSContext* cx, JSObject* obj, JSObject* parentProto)
{
    return AddClass(cx, obj, parentProto, vn_XMLNodeListClass, xmlnodelist_properties, xmlnodelist_methods);
}

KEEL_FILE_EPILOGUE();
