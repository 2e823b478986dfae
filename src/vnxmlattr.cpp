// XMLAttrObject: an attribute.
#include "vnxmlclass.h"

KEEL_FILE_PROLOGUE();

namespace {

constexpr auto attribute_GetThisObject = GetThisOfKind<DOMAttr, eAttribute>;
constexpr Natives<DOMAttr> kAttribute{"attribute", attribute_GetThisObject};

void SetValue(DOMAttr* attribute, Text value, Tree* tree)
{
    tree->beforeNewValue(attribute);
    attribute->setValue(value);
}

JSBool attribute_getName(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kAttribute.method({cx, obj, argc, argv, rval}, "getName", &DOMAttr::getName);
}

JSBool attribute_getValue(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kAttribute.method({cx, obj, argc, argv, rval}, "getValue", &DOMAttr::getValue);
}

JSBool attribute_setValue(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kAttribute.method({cx, obj, argc, argv, rval}, {kNoHandler, "attribute_setValue"}, SetValue);
}

JSBool attribute_getOwnerElement(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kAttribute.method({cx, obj, argc, argv, rval}, "getOwnerElement", &DOMAttr::getOwnerElement);
}

JSBool attribute_getSpecified(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kAttribute.method({cx, obj, argc, argv, rval}, kNoHandler, &DOMAttr::getSpecified);
}

JSBool attribute_prop_getName(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kAttribute.getter(cx, obj, vp, "name_getter", &DOMAttr::getName);
}

JSBool attribute_prop_getValue(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kAttribute.getter(cx, obj, vp, "value_getter", &DOMAttr::getValue);
}

JSBool attribute_prop_setValue(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kAttribute.setter(cx, obj, vp, "value_setter", SetValue);
}

constexpr JSEnumerateOp VnXMLAttrEnumerate = EnumerateHook<attribute_GetThisObject>;
constinit JSClass vn_XMLAttrClass = ClassRecord("XMLAttrObject", VnXMLAttrEnumerate);

constinit JSFunctionSpec xmlAttr_methods[] = {
    MethodRow<attribute_getName>("getName", 0),
    MethodRow<attribute_getValue>("getValue", 0),
    MethodRow<attribute_setValue>("setValue", 1),
    MethodRow<attribute_getOwnerElement>("getOwnerElement", 0),
    MethodRow<attribute_getSpecified>("getSpecified", 0),
    {},
};

constinit JSPropertySpec xmlAttr_properties[] = {
    ReadOnlyRow<attribute_prop_getName>("name"),
    WritableRow<attribute_prop_getValue, attribute_prop_setValue>("value"),
    {},
};

} // namespace

JSObject* VnCreateAttrObject(JSContext* cx, JSObject* obj, void* native, bool toDelete)
{
    return CreateObject(cx, obj, vn_XMLAttrClass, eAttribute, native, toDelete);
}

JSObject* kdAddXMLAttrClass(JSContext* cx, JSObject* obj, JSObject* parentProto)
{
    return AddClass(cx, obj, parentProto, vn_XMLAttrClass, xmlAttr_properties, xmlAttr_methods);
}

KEEL_FILE_EPILOGUE();
