// XMLTextObject: character data that can be split.
#include "vnxmlclass.h"

KEEL_FILE_PROLOGUE();

namespace {

constexpr Natives<DOMText> kText{"text", GetThisOfKind<DOMText, eTextNode, eCDataSection>};

DOMText* SplitText(DOMText* text, XMLSize_t offset, Tree* tree)
{
    tree->lists().childrenChange(text->getParentNode());
    return text->splitText(offset);
}

JSBool text_splitText(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kText.method({cx, obj, argc, argv, rval}, "splitText", SplitText);
}

constexpr JSEnumerateOp VnXMLTextEnumerate = EnumerateHook<CVnXmlParserPrivate::GetThisObject>;
constinit JSClass vn_XMLTextClass = ClassRecord("XMLTextObject", VnXMLTextEnumerate);

constinit JSFunctionSpec xmlText_methods[] = {
    MethodRow<text_splitText>("splitText", 0),
    {},
};

constinit JSPropertySpec xmlText_properties[] = {{}};

} // namespace

JSObject* VnCreateTextObject(JSContext* cx, JSObject* obj, void* native, bool toDelete)
{
    return CreateObject(cx, obj, vn_XMLTextClass, eTextNode, native, toDelete);
}

JSObject* kdAddXMLTextClass(JSContext* cx, JSObject* obj, JSObject* parentProto)
{
    return AddClass(cx, obj, parentProto, vn_XMLTextClass, xmlText_properties, xmlText_methods);
}

KEEL_FILE_EPILOGUE();
