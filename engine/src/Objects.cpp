#include "Objects.h"

#include "Calls.h"

#include <js/HeapAPI.h>
#include <js/Object.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

constexpr std::size_t kPrivateSlot = 0;
constexpr std::size_t kYoungIndexSlot = 1;
constexpr std::size_t kFirstClassicSlot = 2; // the class's own reserved slots

// Only while the object is in the nursery, or leaving it.
Remains& youngEntryOf(JSObject* object)
{
    return ClassAdapter::of(object)
        ->runtime.youngObjects[JS::GetReservedSlot(object, kYoungIndexSlot).toInt32()];
}

Remains remainsOf(JSObject* object)
{
    const ClassAdapter* adapter = ClassAdapter::of(object);
    return {adapter, adapter ? JS::GetMaybePtrFromReservedSlot<void>(object, kPrivateSlot) : nullptr};
}

// A classic engine would crash on a null object. This says where.
Remains behind(ObjectHandle handle, const char* call)
{
    if (!handle) [[unlikely]] {
        std::fprintf(stderr, "%s: the object is null\n", call);
        std::abort();
    }
    if (JSObject* object = objectOf(handle))
        return remainsOf(object);
    return Cell::of(handle).dying ? *Cell::of(handle).dying : Remains();
}

void finalize(Remains remains) noexcept
{
    Cell cell;
    cell.dying = &remains;
    try {
        remains.adapter->classic.finalize(remains.adapter->runtime.finalizing().handle(), cell.asObject());
    } catch (...) { // There is no script to tell
    }
}

// Last found first or, under stress, in the order that the seed gives.
void finalizeInTurn(ClassicRuntime& runtime, std::vector<Remains>& dead)
{
    if (runtime.gcStress)
        std::ranges::shuffle(dead, runtime.finalizationOrder);
    for (auto remains = dead.rbegin(); remains != dead.rend(); ++remains) {
        if (remains->adapter)
            finalize(*remains);
    }
    dead.clear();
}

// From here on, the engine layer finalizes a survivor when SpiderMonkey has swept it.
std::size_t objectMoved(JSObject* object, JSObject* old)
{
    if (js::gc::IsInsideNursery(old))
        youngEntryOf(object) = {};
    return 0;
}

constexpr JSClassOps classOps(JSNative call)
{
    JSClassOps ops{};
    ops.enumerate = enumerateHook;
    ops.finalize = [](JS::GCContext*, JSObject* object) {
        const Remains remains = remainsOf(object);
        remains.adapter->runtime.dyingObjects.push_back(remains);
    };
    ops.call = call;
    return ops;
}

constexpr JSClassOps kPlainOps = classOps(nullptr);
constexpr JSClassOps kCallableOps = classOps(callHook);
constexpr js::ClassExtension kExtension{objectMoved};

} // namespace

ClassAdapter::ClassAdapter(ClassicRuntime& owner, classic::JSClass& described)
    : JSClass{described.name,
              JSCLASS_HAS_RESERVED_SLOTS(kFirstClassicSlot + classic::JSCLASS_RESERVED_SLOTS(&described))
                  | JSCLASS_FOREGROUND_FINALIZE | JSCLASS_SKIP_NURSERY_FINALIZE,
              described.call ? &kCallableOps : &kPlainOps,
              nullptr,
              &kExtension,
              nullptr}
    , runtime(owner)
    , classic(described)
{
}

const ClassAdapter* ClassAdapter::of(const JSObject* object)
{
    const JSClass* clasp = JS::GetClass(object);
    return clasp->ext == &kExtension ? static_cast<const ClassAdapter*>(clasp) : nullptr;
}

JSObject* newObject(const ClassAdapter& adapter, JS::HandleObject prototype)
{
    JSObject* object = JS_NewObjectWithGivenProto(adapter.runtime.cx(), &adapter, prototype);
    if (object && js::gc::IsInsideNursery(object)) {
        std::vector<Remains>& young = adapter.runtime.youngObjects;
        JS::SetReservedSlot(object, kYoungIndexSlot, JS::Int32Value(static_cast<std::int32_t>(young.size())));
        young.push_back({&adapter, nullptr});
    }
    return object;
}

void finalizeYoungObjects(ClassicRuntime& runtime)
{
    if (!runtime.collectingAll) {
        finalizeInTurn(runtime, runtime.youngObjects);
        return;
    }
    std::ranges::copy_if(runtime.youngObjects, std::back_inserter(runtime.dyingObjects),
                         [](const Remains& remains) { return remains.adapter != nullptr; });
    runtime.youngObjects.clear();
}

void finalizeDyingObjects(ClassicRuntime& runtime)
{
    finalizeInTurn(runtime, runtime.dyingObjects);
}

} // namespace engine

namespace classic {

using engine::ContextHandle;
using engine::ObjectHandle;

const JSClass* JS_GetClass(ContextHandle, ObjectHandle obj)
{
    const engine::ClassAdapter* adapter = engine::behind(obj, "JS_GetClass").adapter;
    return adapter ? &adapter->classic : nullptr;
}

void* JS_GetPrivate(ContextHandle, ObjectHandle obj)
{
    return engine::behind(obj, "JS_GetPrivate").data;
}

JSBool JS_SetPrivate(ContextHandle, ObjectHandle obj, void* data)
{
    using namespace engine;
    const ClassAdapter* adapter = behind(obj, "JS_SetPrivate").adapter;
    if (!adapter || !(adapter->classic.flags & JSCLASS_HAS_PRIVATE))
        return JS_FALSE;

    JSObject* object = objectOf(obj);
    if (!object) {
        Cell::of(obj).dying->data = data;
        return JS_TRUE;
    }
    JS::SetReservedSlot(object, kPrivateSlot, JS::PrivateValue(data));
    if (js::gc::IsInsideNursery(object))
        youngEntryOf(object).data = data;
    return JS_TRUE;
}

// A slot past the class's count is refused, as the classic engine refuses it.
JSBool JS_GetReservedSlot(ContextHandle cx, ObjectHandle obj, std::uint32_t index, jsval* vp)
{
    using namespace engine;
    Context& context = Context::behind(cx);
    JSObject* object = objectOf(obj);
    const ClassAdapter* adapter = behind(obj, "JS_GetReservedSlot").adapter;
    if (!object || !adapter || index >= JSCLASS_RESERVED_SLOTS(&adapter->classic)) {
        JS_ReportError(cx, "no reserved slot %u", index);
        return JS_FALSE;
    }
    *vp = toClassic(context, JS::GetReservedSlot(object, kFirstClassicSlot + index));
    return JS_TRUE;
}

JSBool JS_SetReservedSlot(ContextHandle cx, ObjectHandle obj, std::uint32_t index, jsval v)
{
    using namespace engine;
    JSObject* object = objectOf(obj);
    const ClassAdapter* adapter = behind(obj, "JS_SetReservedSlot").adapter;
    if (!object || !adapter || index >= JSCLASS_RESERVED_SLOTS(&adapter->classic)) {
        JS_ReportError(cx, "no reserved slot %u", index);
        return JS_FALSE;
    }
    JS::SetReservedSlot(object, kFirstClassicSlot + index, fromClassic(v));
    return JS_TRUE;
}

ObjectHandle JS_GetParent(ContextHandle cx, ObjectHandle obj)
{
    using namespace engine;
    behind(obj, "JS_GetParent");
    JSObject* object = objectOf(obj);
    if (!object || JS_IsGlobalObject(object))
        return nullptr;
    return Context::behind(cx).hold(JS::GetNonCCWObjectGlobal(object));
}

ObjectHandle JS_GetPrototype(ContextHandle cx, ObjectHandle obj)
{
    using namespace engine;
    behind(obj, "JS_GetPrototype");
    Context& context = Context::behind(cx);
    const JS::RootedObject object(context.cx(), objectOf(obj));
    JS::RootedObject prototype(context.cx());
    if (!object || !::JS_GetPrototype(context.cx(), object, &prototype))
        return nullptr;
    return context.hold(prototype);
}

} // namespace classic
