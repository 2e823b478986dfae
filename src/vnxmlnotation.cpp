// XMLNotationObject: a notation that a document type declares.
#include "vnxmlclass.h"

KEEL_FILE_PROLOGUE();

namespace {

constexpr auto notation_GetThisObject = GetThisOfKind<DOMNotation, eNotationNode>;
constexpr Natives<DOMNotation> kNotation{"notation", notation_GetThisObject};

JSBool notation_getPublicId(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNotation.method({cx, obj, argc, argv, rval}, "getPublicId", &DOMNotation::getPublicId);
}

JSBool notation_getSystemId(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kNotation.method({cx, obj, argc, argv, rval}, "getSystemId", &DOMNotation::getSystemId);
}

constexpr JSEnumerateOp VnXMLNotationEnumerate = EnumerateHook<notation_GetThisObject>;
constinit JSClass vn_XMLNotationClass = ClassRecord("XMLNotationObject", VnXMLNotationEnumerate);

constinit JSFunctionSpec xmlNotation_methods[] = {
    MethodRow<notation_getPublicId>("getPublicId", 0),
    MethodRow<notation_getSystemId>("getSystemId", 0),
    {},
};

constinit JSPropertySpec xmlNotation_properties[] = {{}};

} // namespace

JSObject* VnCreateNotationObject(JSContext* cx, JSObject* obj, void* native, bool toDelete)
{
    return CreateObject(cx, obj, vn_XMLNotationClass, eNotationNode, native, toDelete);
}

JSObject* kdAddXMLNotationClass(JSContext* cx, JSObject* obj, JSObject* parentProto)
{
    return AddClass(cx, obj, parentProto, vn_XMLNotationClass, xmlNotation_properties, xmlNotation_methods);
}

KEEL_FILE_EPILOGUE();
