// XMLElementObject: an element, with its attributes and the elements below it.
#include "dom/Attributes.h"
#include "dom/IdTable.h"
#include "dom/XercesInternals.h"
#include "vnxmlclass.h"

KEEL_FILE_PROLOGUE();

namespace {

constexpr auto element_GetThisObject = GetThisOfKind<DOMElement, eElement>;
constexpr Natives<DOMElement> kElement{"element", element_GetThisObject};

void SetAttribute(DOMElement* element, Text name, Text value, Tree* tree)
{
    tree->beforeNewValue(element->getAttributeNode(name));
    element->setAttribute(name, value);
}

// Xerces looks for the attribute from the colon on, so a name with a prefix finds none, and a new attribute
// takes the place of the old, which is kept until the document goes. Found here, the old one is renamed.
void SetAttributeNS(DOMElement* element, Text uri, Text qualifiedName, Text value, Tree* tree)
{
    const int colon = Internals::PrefixEnd(qualifiedName);
    DOMAttr* existing =
        colon < 0 ? nullptr : element->getAttributeNodeNS(uri, qualifiedName + (colon ? colon + 1 : 0));
    if (!existing)
        return element->setAttributeNS(uri, qualifiedName, value);
    if (colon > 0) {
        existing->setPrefix(std::u16string(qualifiedName, colon).c_str());
        KeepInOrder(existing);
    }
    tree->beforeNewValue(existing);
    existing->setValue(value);
}

void RemoveAttribute(DOMElement* element, Text name, Tree* tree)
{
    tree->beforeRemoval(element->getAttributeNode(name));
    element->removeAttribute(name);
}

void RemoveAttributeNS(DOMElement* element, Text uri, Text localName, Tree* tree)
{
    tree->beforeRemoval(element->getAttributeNodeNS(uri, localName));
    element->removeAttributeNS(uri, localName);
}

DOMAttr* SetAttributeNode(DOMElement* element, DOMAttr* attribute)
{
    return IsAlreadySet(attribute, element) ? attribute : element->setAttributeNode(attribute);
}

// Xerces finds the attribute to replace by namespace and local name, so one from createAttribute, which has
// no local name, would replace any other such. It goes by its node name, as setAttributeNode does.
DOMAttr* SetAttributeNodeNS(DOMElement* element, DOMAttr* attribute)
{
    if (!attribute->getLocalName())
        return SetAttributeNode(element, attribute);
    DOMAttr* replaced = element->setAttributeNodeNS(attribute);
    KeepInOrder(attribute);
    return replaced;
}

Owned<DOMAttr> RemoveAttributeNode(DOMElement* element, DOMAttr* attribute)
{
    MendIdTable(element->getOwnerDocument());
    return {element->removeAttributeNode(attribute)};
}

JSBool element_getElementsByTagName(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kElement.method({cx, obj, argc, argv, rval}, "getElementsByTagName", ElementsByTagName);
}

JSBool element_getElementsByTagNameNS(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kElement.method({cx, obj, argc, argv, rval}, "getElementsByTagNameNS", ElementsByTagNameNS);
}

JSBool element_getAttribute(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kElement.method({cx, obj, argc, argv, rval}, {"getAttribute", "element_getAttribute"},
                           &DOMElement::getAttribute);
}

JSBool element_getAttributeNS(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kElement.method({cx, obj, argc, argv, rval}, {"getAttributeNS", "element_getAttributeNS"},
                           &DOMElement::getAttributeNS);
}

JSBool element_getAttributeNode(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kElement.method({cx, obj, argc, argv, rval}, "getAttributeNode", &DOMElement::getAttributeNode);
}

JSBool element_getAttributeNodeNS(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kElement.method({cx, obj, argc, argv, rval}, "getAttributeNodeNS",
                           &DOMElement::getAttributeNodeNS);
}

JSBool element_setAttributeNode(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kElement.method({cx, obj, argc, argv, rval}, {"setAttributeNode", "element_setAttributeNode"},
                           SetAttributeNode);
}

JSBool element_setAttributeNodeNS(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kElement.method({cx, obj, argc, argv, rval}, {"setAttributeNodeNS", "element_setAttributeNodeNS"},
                           SetAttributeNodeNS);
}

JSBool element_getTagName(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kElement.method({cx, obj, argc, argv, rval}, "getTagName", &DOMElement::getTagName);
}

JSBool element_hasAttribute(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kElement.method({cx, obj, argc, argv, rval}, {"hasAttribute", "element_hasAttribute"},
                           &DOMElement::hasAttribute);
}

JSBool element_hasAttributeNS(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kElement.method({cx, obj, argc, argv, rval}, {"hasAttributeNS", "element_hasAttributeNS"},
                           &DOMElement::hasAttributeNS);
}

JSBool element_removeAttribute(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kElement.method({cx, obj, argc, argv, rval}, {"removeAttribute", "element_removeAttribute"},
                           RemoveAttribute);
}

JSBool element_removeAttributeNS(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kElement.method({cx, obj, argc, argv, rval}, {"removeAttributeNS", "element_removeAttributeNS"},
                           RemoveAttributeNS);
}

JSBool element_setAttribute(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kElement.method({cx, obj, argc, argv, rval}, {"setAttribute", "element_setAttribute"},
                           SetAttribute);
}

JSBool element_setAttributeNS(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kElement.method({cx, obj, argc, argv, rval}, {"setAttributeNS", "element_setAttributeNS"},
                           SetAttributeNS);
}

JSBool element_removeAttributeNode(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kElement.method({cx, obj, argc, argv, rval},
                           {"removeAttributeNode", "element_removeAttributeNode"}, RemoveAttributeNode);
}

JSBool element_prop_getTagName(JSContext* cx, JSObject* obj, jsval, jsval* vp)
{
    return kElement.getter(cx, obj, vp, "tagName_getter", &DOMElement::getTagName);
}

constexpr JSEnumerateOp VnXMLElementEnumerate = EnumerateHook<element_GetThisObject>;
constinit JSClass vn_XMLElementClass = ClassRecord("XMLElementObject", VnXMLElementEnumerate);

constinit JSFunctionSpec xmlElement_methods[] = {
    MethodRow<element_getElementsByTagName>("getElementsByTagName", 0),
    MethodRow<element_getElementsByTagNameNS>("getElementsByTagNameNS", 2),
    MethodRow<element_getAttribute>("getAttribute", 0),
    MethodRow<element_getAttributeNS>("getAttributeNS", 2),
    MethodRow<element_getAttributeNode>("getAttributeNode", 1),
    MethodRow<element_getAttributeNodeNS>("getAttributeNodeNS", 2),
    MethodRow<element_setAttributeNode>("setAttributeNode", 1),
    MethodRow<element_setAttributeNodeNS>("setAttributeNodeNS", 1),
    MethodRow<element_getTagName>("getTagName", 0),
    MethodRow<element_hasAttribute>("hasAttribute", 1),
    MethodRow<element_hasAttributeNS>("hasAttributeNS", 2),
    MethodRow<element_removeAttribute>("removeAttribute", 1),
    MethodRow<element_removeAttributeNS>("removeAttributeNS", 2),
    MethodRow<element_setAttribute>("setAttribute", 2),
    MethodRow<element_setAttributeNS>("setAttributeNS", 3),
    MethodRow<element_removeAttributeNode>("removeAttributeNode", 1),
    {},
};

constinit JSPropertySpec xmlElement_properties[] = {
    ReadOnlyRow<element_prop_getTagName>("tagName"),
    {},
};

} // namespace

JSObject* VnCreateElementObject(JSContext* cx, JSObject* obj, void* native, bool toDelete)
{
    return CreateObject(cx, obj, vn_XMLElementClass, eElement, native, toDelete);
}

JSObject* kdAddXMLElementClass(JSContext* cx, JSObject* obj, JSObject* parentProto)
{
    return AddClass(cx, obj, parentProto, vn_XMLElementClass, xmlElement_properties, xmlElement_methods);
}

KEEL_FILE_EPILOGUE();
