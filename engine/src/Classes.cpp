// Classes and their members.
#include "Calls.h"
#include "Indexer.h"

#include <js/Array.h>
#include <js/PropertyAndElement.h>
#include <js/PropertyDescriptor.h>
#include <js/Symbol.h>

namespace engine {
namespace {

// A classic engine calls the required hooks without looking. Of some this one calls none but the stub.
bool hasOnlySupportedHooks(const classic::JSClass& clasp)
{
    using classic::JS_PropertyStub;
    const bool required = clasp.getProperty && clasp.enumerate && clasp.finalize;
    const bool stubs = clasp.addProperty == JS_PropertyStub && clasp.delProperty == JS_PropertyStub
                       && clasp.setProperty == JS_PropertyStub && clasp.resolve == classic::JS_ResolveStub
                       && clasp.convert == classic::JS_ConvertStub;
    const bool optional = !clasp.getObjectOps && !clasp.checkAccess && !clasp.construct && !clasp.xdrObject
                          && !clasp.hasInstance && !clasp.mark && !clasp.reserveSlots;
    return required && stubs && optional;
}

// Null, with an error pending, for a class that the engine layer refuses.
ClassAdapter* adapterFor(Context& context, classic::JSClass* clasp)
{
    ClassicRuntime& runtime = context.runtime();
    for (const auto& adapter : runtime.classes) {
        if (&adapter->classic == clasp)
            return adapter.get();
    }
    if (!hasOnlySupportedHooks(*clasp)) {
        classic::JS_ReportError(
            context.handle(), "class %s lacks a hook, or has one that the engine does not call", clasp->name);
        return nullptr;
    }
    return runtime.classes.emplace_back(std::make_unique<ClassAdapter>(runtime, *clasp)).get();
}

unsigned attributesOf(unsigned classicFlags)
{
    return (classicFlags & classic::JSPROP_ENUMERATE ? JSPROP_ENUMERATE : 0)
           | (classicFlags & classic::JSPROP_PERMANENT ? JSPROP_PERMANENT : 0);
}

bool defineMethods(JSContext* cx, JS::HandleObject object, const classic::JSFunctionSpec* row)
{
    for (; row && row->name; ++row) {
        const JS::RootedObject method(cx, newMethod(cx, row->name, row->call, row->nargs));
        if (!method || !JS_DefineProperty(cx, object, row->name, method, attributesOf(row->flags)))
            return false;
    }
    return true;
}

// A read-only property gets a setter that does nothing: without one, strict code would get an error.
bool defineProperties(JSContext* cx, JS::HandleObject object, const classic::JSPropertySpec* row)
{
    for (; row && row->name; ++row) {
        const bool readOnly = row->flags & classic::JSPROP_READONLY;
        const JS::RootedObject getter(cx, newGetter(cx, row->name, row->getter));
        const JS::RootedObject setter(
            cx, newSetter(cx, row->name, readOnly ? classic::JS_PropertyStub : row->setter));
        if (!getter || !setter
            || !JS_DefineProperty(cx, object, row->name, getter, setter, attributesOf(row->flags)))
            return false;
    }
    return true;
}

// Makes String(object) give "[object Name]".
bool defineClassName(JSContext* cx, JS::HandleObject prototype, const char* name)
{
    const JS::RootedId key(cx, JS::GetWellKnownSymbolKey(cx, JS::SymbolCode::toStringTag));
    const JS::RootedString text(cx, JS_AtomizeString(cx, name));
    return text && JS_DefinePropertyById(cx, prototype, key, text, JSPROP_READONLY);
}

// What a name gives in the object or along its prototypes, read without a getter: undefined if it is not
// there, true for an accessor. Fails only with an error pending.
bool lookUp(JSContext* cx, JS::HandleObject object, const char* name, JS::MutableHandleValue value)
{
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> found(cx);
    JS::RootedObject holder(cx);
    if (!JS_GetPropertyDescriptor(cx, object, name, &found, &holder))
        return false;
    value.set(found.isNothing()   ? JS::UndefinedValue()
              : found->hasValue() ? found->value()
                                  : JS::TrueValue());
    return true;
}

JSObject* prototypeByName(Context& context, const char* name)
{
    JSContext* cx = context.cx();
    const JS::RootedObject global(cx, objectOf(context.global()));
    JS::RootedValue value(cx);
    if (!lookUp(cx, global, name, &value))
        return nullptr;
    if (value.isObject() && JS_ObjectIsFunction(&value.toObject())) {
        const JS::RootedObject constructor(cx, &value.toObject());
        if (!JS_GetProperty(cx, constructor, "prototype", &value))
            return nullptr;
    }
    return value.isObject() ? &value.toObject() : JS::GetRealmObjectPrototype(cx);
}

JSObject* newPrototype(JSContext* cx, const ClassAdapter& adapter, JSObject* parentOrNull)
{
    JS::RootedObject parent(cx, parentOrNull ? parentOrNull : JS::GetRealmObjectPrototype(cx));
    if (parent && adapter.classic.getProperty != classic::JS_PropertyStub)
        parent = newIndexer(cx, parent);
    return parent ? newObject(adapter, parent) : nullptr;
}

} // namespace
} // namespace engine

namespace classic {

using engine::ClassAdapter;
using engine::Context;
using engine::ContextHandle;
using engine::ObjectHandle;
using engine::objectOf;

JSBool JS_PropertyStub(ContextHandle, ObjectHandle, jsval, jsval*)
{
    return JS_TRUE;
}

JSBool JS_EnumerateStub(ContextHandle, ObjectHandle)
{
    return JS_TRUE;
}

JSBool JS_ResolveStub(ContextHandle, ObjectHandle, jsval)
{
    return JS_TRUE;
}

JSBool JS_ConvertStub(ContextHandle, ObjectHandle, int, jsval*)
{
    return JS_TRUE;
}

void JS_FinalizeStub(ContextHandle, ObjectHandle) {}

ObjectHandle JS_InitClass(ContextHandle cx, ObjectHandle obj, ObjectHandle parentProto, JSClass* clasp,
                          JSNative constructor, uintN nargs, JSPropertySpec* properties,
                          JSFunctionSpec* methods, JSPropertySpec* staticProperties,
                          JSFunctionSpec* staticMethods)
{
    using namespace engine;
    Context& context = Context::behind(cx);
    JSContext* engineCx = context.cx();
    ClassAdapter* adapter = adapterFor(context, clasp);
    if (!adapter)
        return nullptr;
    const JS::RootedObject prototype(engineCx, newPrototype(engineCx, *adapter, objectOf(parentProto)));
    if (!prototype || !defineClassName(engineCx, prototype, clasp->name)
        || !defineProperties(engineCx, prototype, properties) || !defineMethods(engineCx, prototype, methods))
        return nullptr;

    const JS::RootedObject named(
        engineCx, constructor ? newConstructor(engineCx, *adapter, constructor, nargs) : prototype.get());
    if (!named || (constructor && !JS_LinkConstructorAndPrototype(engineCx, named, prototype)))
        return nullptr;

    const JS::RootedObject scope(engineCx, objectOf(obj));
    if (!defineProperties(engineCx, named, staticProperties) || !defineMethods(engineCx, named, staticMethods)
        || !JS_DefineProperty(engineCx, scope, clasp->name, named, 0))
        return nullptr;

    return context.hold(prototype);
}

ObjectHandle JS_NewObject(ContextHandle cx, JSClass* clasp, ObjectHandle proto, ObjectHandle)
{
    Context& context = Context::behind(cx);
    const ClassAdapter* adapter = engine::adapterFor(context, clasp);
    if (!adapter)
        return nullptr;
    const JS::RootedObject prototype(context.cx(),
                                     proto ? objectOf(proto) : engine::prototypeByName(context, clasp->name));
    return prototype ? context.hold(engine::newObject(*adapter, prototype)) : nullptr;
}

ObjectHandle JS_NewArrayObject(ContextHandle cx, jsint length, jsval* elements)
{
    Context& context = Context::behind(cx);
    JS::RootedValueVector values(context.cx());
    for (jsint i = 0; i < length; ++i) {
        if (!values.append(engine::fromClassic(elements[i])))
            return nullptr;
    }
    return context.hold(JS::NewArrayObject(context.cx(), values));
}

JSBool JS_DefineProperty(ContextHandle cx, ObjectHandle obj, const char* name, jsval value,
                         JSPropertyOp getter, JSPropertyOp setter, uintN attrs)
{
    if (getter || setter) {
        JS_ReportError(cx, "the engine defines %s with a getter or a setter only from a class", name);
        return JS_FALSE;
    }
    JSContext* engineCx = Context::behind(cx).cx();
    const JS::RootedObject object(engineCx, objectOf(obj));
    const JS::RootedValue rooted(engineCx, engine::fromClassic(value));
    const unsigned readOnly = attrs & JSPROP_READONLY ? ::JSPROP_READONLY : 0;
    return ::JS_DefineProperty(engineCx, object, name, rooted, engine::attributesOf(attrs) | readOnly);
}

JSBool JS_LookupProperty(ContextHandle cx, ObjectHandle obj, const char* name, jsval* vp)
{
    Context& context = Context::behind(cx);
    const JS::RootedObject object(context.cx(), objectOf(obj));
    JS::RootedValue value(context.cx());
    if (!engine::lookUp(context.cx(), object, name, &value))
        return JS_FALSE;
    *vp = engine::toClassic(context, value);
    return JS_TRUE;
}

JSBool JS_DefineFunctions(ContextHandle cx, ObjectHandle obj, JSFunctionSpec* methods)
{
    JSContext* engineCx = Context::behind(cx).cx();
    const JS::RootedObject object(engineCx, objectOf(obj));
    return engine::defineMethods(engineCx, object, methods);
}

JSBool JS_SetProperty(ContextHandle cx, ObjectHandle obj, const char* name, jsval* vp)
{
    JSContext* engineCx = Context::behind(cx).cx();
    const JS::RootedObject object(engineCx, objectOf(obj));
    const JS::RootedValue value(engineCx, engine::fromClassic(*vp));
    return ::JS_SetProperty(engineCx, object, name, value);
}

} // namespace classic
