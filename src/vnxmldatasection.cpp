// XMLCDATASectionObject: a text with no members of its own.
#include "vnxmlclass.h"

KEEL_FILE_PROLOGUE();

namespace {

constexpr JSEnumerateOp VnXMLCDATASectionEnumerate = EnumerateHook<CVnXmlParserPrivate::GetThisObject>;
constinit JSClass vn_XMLCDATASectionClass = ClassRecord("XMLCDATASectionObject", VnXMLCDATASectionEnumerate);

constinit JSFunctionSpec xmlCDATASection_methods[] = {{}};
constinit JSPropertySpec xmlCDATASection_properties[] = {{}};

} // namespace

JSObject* VnCreateCDATASectionObject(JSContext* cx, JSObject* obj, void* native, bool toDelete)
{
    return CreateObject(cx, obj, vn_XMLCDATASectionClass, eCDataSection, native, toDelete);
}

JSObject* kdAddXMLCDATASectionClass(JSContext* cx, JSObject* obj, JSObject* parentProto)
{
    return AddClass(cx, obj, parentProto, vn_XMLCDATASectionClass, xmlCDATASection_properties,
                    xmlCDATASection_methods);
}

KEEL_FILE_EPILOGUE();
