// XMLDocumentObject: a document, with its factories and lookups.
#include "dom/Attributes.h"
#include "dom/IdTable.h"
#include "dom/Walk.h"
#include "vnxmlclass.h"

KEEL_FILE_PROLOGUE();

namespace {

constexpr auto document_GetThisObject = GetThisOfKind<DOMDocument, eDocument>;
constexpr Natives<DOMDocument> kDocument{"document", document_GetThisObject};

// Xerces's ID table loses track of an attribute whose text was edited in place, and then goes on naming it
// after its release. So its answer is checked.
DOMElement* GetElementById(DOMDocument* document, Text id)
{
    MendIdTable(document);
    DOMElement* element = document->getElementById(id);
    const DOMNamedNodeMap* attributes = element ? element->getAttributes() : nullptr;
    for (XMLSize_t i = 0; attributes && i < attributes->getLength(); ++i) {
        const DOMAttr* attribute = AsAttribute(attributes->item(i));
        if (attribute->isId() && XMLString::equals(attribute->getValue(), id))
            return element;
    }
    return nullptr;
}

// A copied attribute takes the place of this document's default of its namespace and local name.
Owned<DOMNode> ImportNode(DOMDocument* document, DOMNode* node, bool deep)
{
    if (deep)
        RequireShallow(node);
    DOMNode* imported = document->importNode(node, deep);
    KeepInOrderBelow(imported);
    return {imported};
}

JSBool document_createElement(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocument.method({cx, obj, argc, argv, rval}, "createElement", &DOMDocument::createElement);
}

JSBool document_getElementById(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocument.method({cx, obj, argc, argv, rval}, "getElementById", GetElementById);
}

JSBool document_getDocumentElement(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocument.method({cx, obj, argc, argv, rval}, "getDocumentElement",
                            &DOMDocument::getDocumentElement);
}

JSBool document_getElementsByTagName(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocument.method({cx, obj, argc, argv, rval}, "getElementsByTagName", ElementsByTagName);
}

JSBool document_createTextNode(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocument.method({cx, obj, argc, argv, rval}, "createTextNode", &DOMDocument::createTextNode);
}

JSBool document_createDocumentFragment(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocument.method({cx, obj, argc, argv, rval}, "createDocumentFragment",
                            &DOMDocument::createDocumentFragment);
}

JSBool document_getDoctype(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocument.method({cx, obj, argc, argv, rval}, "getDoctype", &DOMDocument::getDoctype);
}

JSBool document_createComment(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocument.method({cx, obj, argc, argv, rval}, "createComment", &DOMDocument::createComment);
}

JSBool document_createCDATASection(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocument.method({cx, obj, argc, argv, rval}, "createCDATASection",
                            &DOMDocument::createCDATASection);
}

JSBool document_createAttribute(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocument.method({cx, obj, argc, argv, rval}, "createAttribute", &DOMDocument::createAttribute);
}

JSBool document_createEntityReference(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocument.method({cx, obj, argc, argv, rval}, "createEntityReference",
                            &DOMDocument::createEntityReference);
}

JSBool document_createProcessingInstruction(JSContext* cx, JSObject* obj, uintN argc, jsval* argv,
                                            jsval* rval)
{
    return kDocument.method({cx, obj, argc, argv, rval}, "createProcessingInstruction",
                            &DOMDocument::createProcessingInstruction);
}

JSBool document_createElementNS(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocument.method(
        {cx, obj, argc, argv, rval}, "createElementNS",
        [](DOMDocument* document, Text uri, Text name) { return document->createElementNS(uri, name); });
}

JSBool document_createAttributeNS(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocument.method({cx, obj, argc, argv, rval}, "createAttributeNS",
                            &DOMDocument::createAttributeNS);
}

JSBool document_getElementsByTagNameNS(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocument.method({cx, obj, argc, argv, rval}, "getElementsByTagNameNS", ElementsByTagNameNS);
}

JSBool document_importNode(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kDocument.method({cx, obj, argc, argv, rval}, "importNode", ImportNode);
}

JSBool document_prop_getDocumentElement(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kDocument.getter(cx, obj, vp, "documentElement_getter", &DOMDocument::getDocumentElement);
}

constexpr JSEnumerateOp VnXMLDocumentEnumerate = EnumerateHook<document_GetThisObject>;
constinit JSClass vn_XMLDocumentClass = ClassRecord("XMLDocumentObject", VnXMLDocumentEnumerate);

constinit JSFunctionSpec xmlDocument_methods[] = {
    MethodRow<document_createElement>("createElement", 1),
    MethodRow<document_getElementById>("getElementById", 1),
    MethodRow<document_getDocumentElement>("getDocumentElement", 0),
    MethodRow<document_getElementsByTagName>("getElementsByTagName", 1),
    MethodRow<document_createTextNode>("createTextNode", 1),
    MethodRow<document_createDocumentFragment>("createDocumentFragment", 0),
    MethodRow<document_getDoctype>("getDoctype", 0),
    MethodRow<document_createComment>("createComment", 1),
    MethodRow<document_createCDATASection>("createCDATASection", 1),
    MethodRow<document_createAttribute>("createAttribute", 1),
    MethodRow<document_createEntityReference>("createEntityReference", 1),
    MethodRow<document_createProcessingInstruction>("createProcessingInstruction", 2),
    MethodRow<document_createElementNS>("createElementNS", 2),
    MethodRow<document_createAttributeNS>("createAttributeNS", 2),
    MethodRow<document_getElementsByTagNameNS>("getElementsByTagNameNS", 2),
    MethodRow<document_importNode>("importNode", 2),
    {},
};

constinit JSPropertySpec xmlDocument_properties[] = {
    ReadOnlyRow<document_prop_getDocumentElement>("documentElement"),
    {},
};

} // namespace

JSObject* VnCreateDocumentObject(JSContext* cx, JSObject* obj, void* native, bool toDelete)
{
    return CreateObject(cx, obj, vn_XMLDocumentClass, eDocument, native, toDelete);
}

JSObject* kdAddXMLDocumentClass(JSContext* cx, JSObject* obj, JSObject* parentProto)
{
    return AddClass(cx, obj, parentProto, vn_XMLDocumentClass, xmlDocument_properties, xmlDocument_methods);
}

KEEL_FILE_EPILOGUE();
