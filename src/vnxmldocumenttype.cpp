// XMLDocumentTypeObject: a document's type declaration.
#include "vnxmlclass.h"

KEEL_FILE_PROLOGUE();

namespace {

constexpr auto documenttype_GetThisObject = GetThisOfKind<DOMDocumentType, eDocumentType>;
constexpr Natives<DOMDocumentType> kDocumentType{"documenttype", documenttype_GetThisObject};

JSBool documenttype_getName(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocumentType.method({cx, obj, argc, argv, rval}, "getName", &DOMDocumentType::getName);
}

JSBool documenttype_getPublicId(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocumentType.method({cx, obj, argc, argv, rval}, "getPublicId", &DOMDocumentType::getPublicId);
}

JSBool documenttype_getSystemId(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocumentType.method({cx, obj, argc, argv, rval}, "getSystemId", &DOMDocumentType::getSystemId);
}

JSBool documenttype_getInternalSubset(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocumentType.method({cx, obj, argc, argv, rval}, "getInternalSubset",
                                &DOMDocumentType::getInternalSubset);
}

JSBool documenttype_getEntities(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocumentType.method({cx, obj, argc, argv, rval}, "getEntities", &DOMDocumentType::getEntities);
}

JSBool documenttype_getNotations(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocumentType.method({cx, obj, argc, argv, rval}, "getNotations", &DOMDocumentType::getNotations);
}

constexpr JSEnumerateOp VnXMLDocumentTypeEnumerate = EnumerateHook<documenttype_GetThisObject>;
constinit JSClass vn_XMLDocumentTypeClass = ClassRecord("XMLDocumentTypeObject", VnXMLDocumentTypeEnumerate);

constinit JSFunctionSpec xmlDocumentType_methods[] = {
    MethodRow<documenttype_getName>("getName", 0),
    MethodRow<documenttype_getPublicId>("getPublicId", 0),
    MethodRow<documenttype_getSystemId>("getSystemId", 0),
    MethodRow<documenttype_getInternalSubset>("getInternalSubset", 0),
    MethodRow<documenttype_getEntities>("getEntities", 0),
    MethodRow<documenttype_getNotations>("getNotations", 0),
    {},
};

constinit JSPropertySpec xmlDocumentType_properties[] = {{}};

} // namespace

JSObject* VnCreateDocumentTypeObject(JSContext* cx, JSObject* obj, void* native, bool toDelete)
{
    return CreateObject(cx, obj, vn_XMLDocumentTypeClass, eDocumentType, native, toDelete);
}

JSObject* kdAddXMLDocumentTypeClass(JSContext* cx, JSObject* obj, JSObject* parentProto)
{
    return AddClass(cx, obj, parentProto, vn_XMLDocumentTypeClass, xmlDocumentType_properties,
                    xmlDocumentType_methods);
}

KEEL_FILE_EPILOGUE();
