// XMLEntityObject: an entity that a document type declares.
#include "vnxmlclass.h"

KEEL_FILE_PROLOGUE();

namespace {

constexpr auto entity_GetThisObject = GetThisOfKind<DOMEntity, eEntityNode>;
constexpr Natives<DOMEntity> kEntity{"entity", entity_GetThisObject};

JSBool entity_getPublicId(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kEntity.method({cx, obj, argc, argv, rval}, "getPublicId", &DOMEntity::getPublicId);
}

JSBool entity_getSystemId(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kEntity.method({cx, obj, argc, argv, rval}, "getSystemId", &DOMEntity::getSystemId);
}

JSBool entity_getNotationName(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kEntity.method({cx, obj, argc, argv, rval}, "getNotationName", &DOMEntity::getNotationName);
}

constexpr JSEnumerateOp VnXMLEntityEnumerate = EnumerateHook<entity_GetThisObject>;
constinit JSClass vn_XMLEntityClass = ClassRecord("XMLEntityObject", VnXMLEntityEnumerate);

constinit JSFunctionSpec xmlEntity_methods[] = {
    MethodRow<entity_getPublicId>("getPublicId", 0),
    MethodRow<entity_getSystemId>("getSystemId", 0),
    MethodRow<entity_getNotationName>("getNotationName", 0),
    {},
};

constinit JSPropertySpec xmlEntity_properties[] = {{}};

} // namespace

JSObject* VnCreateEntityObject(JSContext* cx, JSObject* obj, void* native, bool toDelete)
{
    return CreateObject(cx, obj, vn_XMLEntityClass, eEntityNode, native, toDelete);
}

JSObject* kdAddXMLEntityClass(JSContext* cx, JSObject* obj, JSObject* parentProto)
{
    return AddClass(cx, obj, parentProto, vn_XMLEntityClass, xmlEntity_properties, xmlEntity_methods);
}

KEEL_FILE_EPILOGUE();
