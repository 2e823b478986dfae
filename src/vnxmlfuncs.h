// What the classes offer one another: their creators and registrations, and the setters of result values.
#pragma once

#include "dom/Xerces.h"
#include "jsclassic.h"

// A creator wraps `native`, which points at the class's own Xerces interface, in a new script object. It
// gives null for null. `obj` is the object whose native found or made `native`: the two share a document.
using Creator = JSObject*(JSContext* cx, JSObject* obj, void* native, bool toDelete);

// A registration binds the class's name in `obj` and gives its prototype, or null if the engine refuses.
using Registration = JSObject*(JSContext* cx, JSObject* obj, JSObject* parentProto);

// clang-format off
Creator VnCreateParserObject;                 Registration kdAddXMLParserClass;
Creator VnCreateDocumentObject;               Registration kdAddXMLDocumentClass;
Creator VnCreateDocumentFragmentObject;       Registration kdAddXMLDocumentFragmentClass;
Creator VnCreateNodeObject;                   Registration kdAddXMLNodeClass;
Creator VnCreateNodeListObject;               Registration kdAddXMLNodeListClass;
Creator VnCreateNamedNodeMapObject;           Registration kdAddXMLNamedNodeMapClass;
Creator VnCreateCharacterDataObject;          Registration kdAddXMLCharacterDataClass;
Creator VnCreateAttrObject;                   Registration kdAddXMLAttrClass;
Creator VnCreateElementObject;                Registration kdAddXMLElementClass;
Creator VnCreateTextObject;                   Registration kdAddXMLTextClass;
Creator VnCreateCommentObject;                Registration kdAddXMLCommentClass;
Creator VnCreateCDATASectionObject;           Registration kdAddXMLCDATASectionClass;
Creator VnCreateDocumentTypeObject;           Registration kdAddXMLDocumentTypeClass;
Creator VnCreateNotationObject;               Registration kdAddXMLNotationClass;
Creator VnCreateEntityObject;                 Registration kdAddXMLEntityClass;
Creator VnCreateEntityReferenceObject;        Registration kdAddXMLEntityReferenceClass;
Creator VnCreateProcessingInstructionObject;  Registration kdAddXMLProcessingInstructionClass;
// clang-format on

// The engine's characters and Xerces's are both UTF-16, but in types that differ. These are the one place
// where the plug-in passes from one to the other.
static_assert(sizeof(jschar) == sizeof(XMLCh));
inline const XMLCh* AsXMLCh(const jschar* chars)
{
    return reinterpret_cast<const XMLCh*>(chars);
}
inline const jschar* AsJSChars(const XMLCh* text)
{
    return reinterpret_cast<const jschar*>(text);
}

// A null text leaves the slot as it is. So does a value that the engine cannot make: then the answer is
// false.
JSBool VnXmlSetIntValue(JSContext* cx, JSObject* obj, unsigned int n, jsval* rval);
JSBool VnXmlSetBoolValue(JSContext* cx, JSObject* obj, bool b, jsval* rval);
JSBool VnXmlSetDoubleValue(JSContext* cx, JSObject* obj, double d, jsval* rval);
JSBool VnXmlSetStringValue(JSContext* cx, JSObject* obj, const char* text, jsval* rval, unsigned int length);
JSBool VnXmlSetXMLChValue(JSContext* cx, JSObject* obj, const XMLCh* text, jsval* rval);

// Stores a new object of the class of the node's type. For a null node it stores nothing and answers false.
JSBool CreateNodeByType(JSContext* cx, JSObject* obj, DOMNode* node, jsval* rval, bool toDelete);

const char* GetNodeTypeString(const DOMNode* node);
