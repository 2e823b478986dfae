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

// The prototypes of the classes that registration made in a global object, in the reserved slots of an object
// of this class, which the global holds under kPrototypesName, permanent and read-only. So they live exactly
// as long as that global, and objects are made from the prototypes of their own global, whatever context or
// thread makes them. A classic engine that is given no prototype would take what the class's name gives in
// the global object, which a script may bind to anything.
constexpr const char* kPrototypesName = "XMLClassPrototypes";
// Not one of the seventeen: its objects have no record.
constinit JSClass kPrototypesClass = [] {
    JSClass clasp = ClassRecord(kPrototypesName, JS_EnumerateStub);
    clasp.flags = JSCLASS_HAS_RESERVED_SLOTS(eProcessingInstruction + 1);
    clasp.finalize = JS_FinalizeStub;
    return clasp;
}();

// The holder is made with the prototype of the parser's prototype, so that making it looks up no name.
JSObject* NewPrototypes(JSContext* cx, JSObject* obj, JSObject* parserPrototype)
{
    JSObject* holder = JS_NewObject(cx, &kPrototypesClass, JS_GetPrototype(cx, parserPrototype), obj);
    if (!holder
        || !JS_DefineProperty(cx, obj, kPrototypesName, OBJECT_TO_JSVAL(holder), nullptr, nullptr,
                              JSPROP_READONLY | JSPROP_PERMANENT))
        return nullptr;
    return holder;
}

// Stops at the first class that the engine refuses, so that its error stays pending. Registered again in the
// same global, the classes take the holder that is there.
bool AddClasses(JSContext* cx, JSObject* obj)
{
    JSObject* holder = PrototypesOf(cx, obj);
    bool refused = false;
    const auto add = [&](CVnXmlParserPrivate::eClass kind, Registration* registration,
                         JSObject* parentProto) {
        JSObject* prototype = refused ? nullptr : registration(cx, obj, parentProto);
        if (prototype && !holder)
            holder = NewPrototypes(cx, obj, prototype);
        refused = !prototype || !holder || !JS_SetReservedSlot(cx, holder, kind, OBJECT_TO_JSVAL(prototype));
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

// Runs no script.
JSObject* PrototypesOf(JSContext* cx, JSObject* obj)
{
    jsval found = JSVAL_VOID;
    const JSClass* clasp = JS_GetClass(cx, obj);
    if (clasp && clasp->finalize == VnXmlGenericFinalize
        && JS_GetReservedSlot(cx, obj, kPrototypesSlot, &found) && JSVAL_IS_OBJECT(found)
        && found != JSVAL_NULL)
        return JSVAL_TO_OBJECT(found);

    for (JSObject* parent; (parent = JS_GetParent(cx, obj));)
        obj = parent;
    if (!JS_LookupProperty(cx, obj, kPrototypesName, &found) || !JSVAL_IS_OBJECT(found)
        || found == JSVAL_NULL)
        return nullptr;
    JSObject* holder = JSVAL_TO_OBJECT(found);
    return JS_GetClass(cx, holder) == &kPrototypesClass ? holder : nullptr;
}

JSObject* PrototypeOf(JSContext* cx, JSObject* prototypes, CVnXmlParserPrivate::eClass kind)
{
    jsval prototype = JSVAL_VOID;
    if (!JS_GetReservedSlot(cx, prototypes, kind, &prototype) || !JSVAL_IS_OBJECT(prototype))
        return nullptr;
    return JSVAL_TO_OBJECT(prototype);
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
