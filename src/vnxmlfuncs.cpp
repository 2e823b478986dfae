// The module's entry, and result values.
#include "vnxmlfuncs.h"

#include "Load.h"
#include "dom/SafeParser.h"
#include "vnxmlclass.h"
#include "vnxmlentry.h"
#include "vnxmlreport.h"
#include "vnxmltrace.h"

#include <array>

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

// The prototype of each kind of object on this thread's context, rooted, by which its objects are made. A
// classic engine that is given none takes what the class's name gives in the global object, which a script
// may bind to anything.
thread_local std::array<JSObject*, eProcessingInstruction + 1> tPrototypes{};

// Stops at the first class that the engine refuses, so that its error stays pending.
bool AddClasses(JSContext* cx, JSObject* obj)
{
    tPrototypes.fill(nullptr);
    bool refused = false;
    const auto add = [&](CVnXmlParserPrivate::eClass kind, Registration* registration,
                         JSObject* parentProto) {
        JSObject*& prototype = tPrototypes[kind];
        prototype = refused ? nullptr : registration(cx, obj, parentProto);
        refused = !prototype || !JS_AddNamedRoot(cx, &prototype, "an XML class's prototype");
        return prototype;
    };

    add(eParser, kdAddXMLParserClass, nullptr);
    JSObject* node = add(eNode, kdAddXMLNodeClass, nullptr);
    add(eDocument, kdAddXMLDocumentClass, node);
    add(eDocumentFragmentNode, kdAddXMLDocumentFragmentClass, node);
    JSObject* characterData = add(eCharacterData, kdAddXMLCharacterDataClass, node);
    add(eAttribute, kdAddXMLAttrClass, node);
    add(eElement, kdAddXMLElementClass, node);
    JSObject* text = add(eTextNode, kdAddXMLTextClass, characterData);
    add(eCommentNode, kdAddXMLCommentClass, characterData);
    add(eCDataSection, kdAddXMLCDATASectionClass, text);
    add(eDocumentType, kdAddXMLDocumentTypeClass, node);
    add(eNotationNode, kdAddXMLNotationClass, node);
    add(eEntityNode, kdAddXMLEntityClass, node);
    add(eEntityReference, kdAddXMLEntityReferenceClass, node);
    add(eProcessingInstruction, kdAddXMLProcessingInstructionClass, node);
    add(eNodeList, kdAddXMLNodeListClass, nullptr);
    add(eNamedNodeMap, kdAddXMLNamedNodeMapClass, nullptr);
    return !refused;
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

JSObject* PrototypeOf(CVnXmlParserPrivate::eClass kind)
{
    return tPrototypes[kind];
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
