// The patterns from which each script class is put together: its this-lookup, enumerate hook, class record,
// table rows, creator and registration. A class's source file includes this header and little else.
#pragma once

#include "Load.h"
#include "kdjsnative.h"
#include "vnxmlnative.h"
#include "vnxmltrace.h"

using enum CVnXmlParserPrivate::eClass;

// The wrapped object, if the record of `obj` is of one of these kinds.
template <class Interface, CVnXmlParserPrivate::eClass... kinds>
Interface* GetThisOfKind(JSContext* cx, JSObject* obj)
{
    const CVnXmlParserPrivate* record = CVnXmlParserPrivate::GetRecord(cx, obj);
    return record && ((record->GetClass() == kinds) || ...) ? static_cast<Interface*>(record->GetCPPObj())
                                                            : nullptr;
}

// Enumerates nothing.
template <auto getThisObject>
JSBool EnumerateHook(JSContext* cx, JSObject* obj)
{
    getThisObject(cx, obj);
    return JS_TRUE;
}

// The engine takes a class record and its tables by pointers that are not const, so each source file has
// them `constinit` rather than constexpr.
constexpr JSClass ClassRecord(const char* name, JSEnumerateOp enumerate,
                              JSPropertyOp getProperty = JS_PropertyStub, JSNative call = nullptr)
{
    return {.name = name,
            .flags = JSCLASS_HAS_PRIVATE | JSCLASS_HAS_RESERVED_SLOTS(1),
            .addProperty = JS_PropertyStub,
            .delProperty = JS_PropertyStub,
            .getProperty = getProperty,
            .setProperty = JS_PropertyStub,
            .enumerate = enumerate,
            .resolve = JS_ResolveStub,
            .convert = JS_ConvertStub,
            .finalize = VnXmlGenericFinalize,
            .getObjectOps = nullptr,
            .checkAccess = nullptr,
            .call = call,
            .construct = nullptr,
            .xdrObject = nullptr,
            .hasInstance = nullptr,
            .mark = nullptr,
            .reserveSlots = nullptr};
}

template <JSNative native>
constexpr JSFunctionSpec MethodRow(const char* name, std::uint16_t declaredArguments)
{
    return {name, nJs::kThunk<native>, declaredArguments, 0, 0};
}

template <JSPropertyOp getter, JSPropertyOp setter>
constexpr JSPropertySpec WritableRow(const char* name)
{
    return {name, 0, JSPROP_ENUMERATE | JSPROP_PERMANENT | JSPROP_EXPORTED,
            nJs::kPropertyWrapper<nJs::zLiteralNativePropertyGetter, getter>,
            nJs::kPropertyWrapper<nJs::zLiteralNativePropertySetter, setter>};
}

template <JSPropertyOp getter>
constexpr JSPropertySpec ReadOnlyRow(const char* name)
{
    JSPropertySpec row = WritableRow<getter, JS_PropertyStub>(name);
    row.flags |= JSPROP_READONLY;
    return row;
}

// What holds the prototypes that registration made in the global object of `obj`; null if the classes were
// never added there. Each object that a creator makes keeps it in this slot, the holder of its own global.
inline constexpr std::uint32_t kPrototypesSlot = 0;
JSObject* PrototypesOf(JSContext* cx, JSObject* obj);
JSObject* PrototypeOf(JSContext* cx, JSObject* prototypes, CVnXmlParserPrivate::eClass kind);

inline JSObject* CreateObject(JSContext* cx, JSObject* obj, JSClass& clasp, CVnXmlParserPrivate::eClass kind,
                              void* native, bool toDelete)
{
    if (!native)
        return nullptr;
    const nJs::cGCRequestBeginEnd guard(cx);

    // The record takes hold of its node first: making the object may run the finalizer of the node's owner.
    auto record = std::make_unique<CVnXmlParserPrivate>(native, kind, toDelete);
    record->JoinTree(CVnXmlParserPrivate::GetRecord(cx, obj));

    JSObject* prototypes = PrototypesOf(cx, obj);
    JSObject* prototype = prototypes ? PrototypeOf(cx, prototypes, kind) : nullptr;
    JSObject* object = prototype ? JS_NewObject(cx, &clasp, prototype, nullptr) : nullptr;
    if (!object || !JS_SetReservedSlot(cx, object, kPrototypesSlot, OBJECT_TO_JSVAL(prototypes)))
        return nullptr;
    JS_SetPrivate(cx, object, record.release());
    return object;
}

inline JSObject* AddClass(JSContext* cx, JSObject* obj, JSObject* parentProto, JSClass& clasp,
                          JSPropertySpec* properties, JSFunctionSpec* methods, JSNative constructor = nullptr)
{
    return JS_InitClass(cx, obj, parentProto, &clasp, constructor, 0, properties, methods, nullptr, nullptr);
}

// The two calls that documents and elements share.

inline std::shared_ptr<LiveList> ElementsByTagName(DOMNode* root, Text name, Tree* tree)
{
    return tree->lists().elements(root, {std::nullopt, name});
}

inline std::shared_ptr<LiveList> ElementsByTagNameNS(DOMNode* root, Text uri, Text localName, Tree* tree)
{
    return tree->lists().elements(root, {uri, localName});
}
