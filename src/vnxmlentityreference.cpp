// XMLEntityReferenceObject: a node with no members of its own.
#include "vnxmlclass.h"

KEEL_FILE_PROLOGUE();

namespace {

constexpr JSEnumerateOp VnXMLEntityReferenceEnumerate = EnumerateHook<CVnXmlParserPrivate::GetThisObject>;
constinit JSClass vn_XMLEntityReferenceClass =
    ClassRecord("XMLEntityReferenceObject", VnXMLEntityReferenceEnumerate);

constinit JSFunctionSpec xmlEntityReference_methods[] = {{}};
constinit JSPropertySpec xmlEntityReference_properties[] = {{}};

} // namespace

JSObject* VnCreateEntityReferenceObject(JSContext* cx, JSObject* obj, void* native, bool toDelete)
{
    return CreateObject(cx, obj, vn_XMLEntityReferenceClass, eEntityReference, native, toDelete);
}

JSObject* kdAddXMLEntityReferenceClass(JSContext* cx, JSObject* obj, JSObject* parentProto)
{
    return AddClass(cx, obj, parentProto, vn_XMLEntityReferenceClass, xmlEntityReference_properties,
                    xmlEntityReference_methods);
}

KEEL_FILE_EPILOGUE();
