// XMLCommentObject: character data with no members of its own.
#include "vnxmlclass.h"

KEEL_FILE_PROLOGUE();

namespace {

constexpr JSEnumerateOp VnXMLCommentEnumerate = EnumerateHook<CVnXmlParserPrivate::GetThisObject>;
constinit JSClass vn_XMLCommentClass = ClassRecord("XMLCommentObject", VnXMLCommentEnumerate);

constinit JSFunctionSpec xmlComment_methods[] = {{}};
constinit JSPropertySpec xmlComment_properties[] = {{}};

} // namespace

JSObject* VnCreateCommentObject(JSContext* cx, JSObject* obj, void* native, bool toDelete)
{
    return CreateObject(cx, obj, vn_XMLCommentClass, eCommentNode, native, toDelete);
}

JSObject* kdAddXMLCommentClass(JSContext* cx, JSObject* obj, JSObject* parentProto)
{
    return AddClass(cx, obj, parentProto, vn_XMLCommentClass, xmlComment_properties, xmlComment_methods);
}

KEEL_FILE_EPILOGUE();
