// XMLDocumentFragmentObject: a node with no members of its own.
#include "vnxmlclass.h"

KEEL_FILE_PROLOGUE();

namespace {

constexpr JSEnumerateOp VnXMLDocumentFragmentEnumerate = EnumerateHook<CVnXmlParserPrivate::GetThisObject>;
constinit JSClass vn_XMLDocumentFragmentClass =
    ClassRecord("XMLDocumentFragmentObject", VnXMLDocumentFragmentEnumerate);

constinit JSFunctionSpec xmlDocumentFragment_methods[] = {{}};
constinit JSPropertySpec xmlDocumentFragment_properties[] = {{}};

} // namespace

JSObject* VnCreateDocumentFragmentObject(JSContext* cx, JSObject* obj, void* native, bool toDelete)
{
    return CreateObject(cx, obj, vn_XMLDocumentFragmentClass, eDocumentFragmentNode, native, toDelete);
}

JSObject* kdAddXMLDocumentFragmentClass(JSContext* cx, JSObject* obj, JSObject* parentProto)
{
    return AddClass(cx, obj, parentProto, vn_XMLDocumentFragmentClass, xmlDocumentFragment_properties,
                    xmlDocumentFragment_methods);
}

KEEL_FILE_EPILOGUE();
