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

// Only while the object is in the nursery, or leaving it.
Remains& youngEntryOf(JSObject* object)
{
    return ClassAdapter::of(object)
        ->context.youngObjects[JS::GetReservedSlot(object, kYoungIndexSlot).toInt32()];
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
        remains.adapter->classic.finalize(remains.adapter->context.handle(), cell.asObject());
    } catch (...) { // There is no script to tell
    }
}

// Last found first or, under stress, in the order that the seed gives.
void finalizeInTurn(Context& context, std::vector<Remains>& dead)
{
    if (context.gcStress)
        std::ranges::shuffle(dead, context.finalizationOrder);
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
        remains.adapter->context.dyingObjects.push_back(remains);
    };
    ops.call = call;
    return ops;
}

constexpr JSClassOps kPlainOps = classOps(nullptr);
constexpr JSClassOps kCallableOps = classOps(callHook);
constexpr js::ClassExtension kExtension{objectMoved};

} // namespace

ClassAdapter::ClassAdapter(Context& owner, classic::JSClass& described)
    : JSClass{described.name,
              JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE | JSCLASS_SKIP_NURSERY_FINALIZE,
              described.call ? &kCallableOps : &kPlainOps,
              nullptr,
              &kExtension,
              nullptr}
    , context(owner)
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
    JSObject* object = JS_NewObjectWithGivenProto(adapter.context.cx(), &adapter, prototype);
    if (object && js::gc::IsInsideNursery(object)) {
        std::vector<Remains>& young = adapter.context.youngObjects;
        JS::SetReservedSlot(object, kYoungIndexSlot, JS::Int32Value(static_cast<std::int32_t>(young.size())));
        young.push_back({&adapter, nullptr});
    }
    return object;
}

void finalizeYoungObjects(Context& context)
{
    if (!context.collectingAll) {
        finalizeInTurn(context, context.youngObjects);
        return;
    }
    std::ranges::copy_if(context.youngObjects, std::back_inserter(context.dyingObjects),
                         [](const Remains& remains) { return remains.adapter != nullptr; });
    context.youngObjects.clear();
}

void finalizeDyingObjects(Context& context)
{
    finalizeInTurn(context, context.dyingObjects);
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

} // namespace classic
