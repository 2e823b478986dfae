// The module's entry, and result values.
#include "vnxmlfuncs.h"

#include "Load.h"
#include "dom/Network.h"
#include "vnxmlentry.h"
#include "vnxmlreport.h"
#include "vnxmltrace.h"

#include <array>
#include <mutex>

KEEL_FILE_PROLOGUE();

namespace {

struct NodeTypeInfo {
    const char* name;
    Creator* create;
};

// By DOMNode::NodeType.
constexpr std::array<NodeTypeInfo, 13> kNodeTypes{{
    {"UnknownNodeType", VnCreateNodeObject},
    {"element", VnCreateElementObject},
    {"attribute", VnCreateAttrObject},
    {"text", VnCreateTextObject},
    {"cdatasection", VnCreateCDATASectionObject},
    {"entityreference", VnCreateEntityReferenceObject},
    {"entity", VnCreateEntityObject},
    {"processinginstruction", VnCreateProcessingInstructionObject},
    {"comment", VnCreateCommentObject},
    {"document", VnCreateDocumentObject},
    {"documenttype", VnCreateDocumentTypeObject},
    {"documentfragment", VnCreateDocumentFragmentObject},
    {"notation", VnCreateNotationObject},
}};

const NodeTypeInfo& InfoOf(DOMNode::NodeType type)
{
    const auto index = static_cast<std::size_t>(type);
    return kNodeTypes[index < kNodeTypes.size() ? index : 0];
}

// Stops at the first class that the engine refuses, so that its error stays pending.
bool AddClasses(JSContext* cx, JSObject* obj)
{
    bool refused = false;
    const auto add = [&](Registration* registration, JSObject* parentProto) {
        JSObject* prototype = refused ? nullptr : registration(cx, obj, parentProto);
        refused = !prototype;
        return prototype;
    };

    add(kdAddXMLParserClass, nullptr);
    JSObject* node = add(kdAddXMLNodeClass, nullptr);
    add(kdAddXMLDocumentClass, node);
    add(kdAddXMLDocumentFragmentClass, node);
    JSObject* characterData = add(kdAddXMLCharacterDataClass, node);
    add(kdAddXMLAttrClass, node);
    add(kdAddXMLElementClass, node);
    JSObject* text = add(kdAddXMLTextClass, characterData);
    add(kdAddXMLCommentClass, characterData);
    add(kdAddXMLCDATASectionClass, text);
    add(kdAddXMLDocumentTypeClass, node);
    add(kdAddXMLNotationClass, node);
    add(kdAddXMLEntityClass, node);
    add(kdAddXMLEntityReferenceClass, node);
    add(kdAddXMLProcessingInstructionClass, node);
    add(kdAddXMLNodeListClass, nullptr);
    add(kdAddXMLNamedNodeMapClass, nullptr);
    return !refused;
}

// Xerces counts these calls without a lock: a second thread could go ahead before the first has finished.
// Xerces's own net accessor fails on a response of more than 16 KB, and waits for ever on a silent server.
void InitializeXerces()
{
    static std::mutex mutex;
    const std::scoped_lock lock(mutex);
    XMLPlatformUtils::Initialize(XMLUni::fgXercescDefaultLocale, nullptr, nullptr, nullptr);
    InstallNetAccessor();
}

JSBool SetString(JSString* string, jsval* rval)
{
    if (string)
        *rval = STRING_TO_JSVAL(string);
    return string != nullptr;
}

} // namespace

JSBool VnAddXMLClasses(JSContext* cx, JSObject* obj)
{
    if (!AddClasses(cx, obj))
        return JS_FALSE;
    try {
        InitializeXerces();
    } catch (const XMLException& exception) {
        VN_TRACE("XMLPlatformUtils::Initialize failed. xerces message: %s",
                 Transcode(exception.getMessage()));
        return Report(cx, eReportXercesInitFailed);
    }
    return JS_TRUE;
}

JSBool VnXmlSetIntValue(JSContext*, JSObject*, unsigned int n, jsval* rval)
{
    *rval = INT_TO_JSVAL(static_cast<jsint>(n));
    return JS_TRUE;
}

JSBool VnXmlSetBoolValue(JSContext*, JSObject*, bool b, jsval* rval)
{
    *rval = BOOLEAN_TO_JSVAL(b);
    return JS_TRUE;
}

JSBool VnXmlSetDoubleValue(JSContext* cx, JSObject*, double d, jsval* rval)
{
    jsdouble* number = JS_NewDouble(cx, d);
    if (number)
        *rval = DOUBLE_TO_JSVAL(number);
    return number != nullptr;
}

JSBool VnXmlSetStringValue(JSContext* cx, JSObject*, const char* text, jsval* rval, unsigned int length)
{
    return !text || SetString(JS_NewStringCopyN(cx, text, length), rval);
}

JSBool VnXmlSetXMLChValue(JSContext* cx, JSObject*, const XMLCh* text, jsval* rval)
{
    return !text || SetString(JS_NewUCStringCopyZ(cx, AsJSChars(text)), rval);
}

JSBool CreateNodeByType(JSContext* cx, JSObject* obj, DOMNode* node, jsval* rval, bool toDelete)
{
    if (!node)
        return JS_FALSE;
    const DOMNode::NodeType type = node->getNodeType();
    void* native = node;
    if (type == DOMNode::DOCUMENT_NODE)
        native = static_cast<DOMDocument*>(node);
    *rval = OBJECT_TO_JSVAL(InfoOf(type).create(cx, obj, native, toDelete));
    return JS_TRUE;
}

const char* GetNodeTypeString(const DOMNode* node)
{
    return InfoOf(node->getNodeType()).name;
}

KEEL_FILE_EPILOGUE();
