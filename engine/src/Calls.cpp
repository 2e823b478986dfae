#include "Calls.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

// A function's two reserved slots: the classic function, and its declared count, its class, or the cell that
// holds a getter's last value.
constexpr std::size_t kTargetSlot = 0;
constexpr std::size_t kDetailSlot = 1;

template <class Function>
Function targetOf(const JS::CallArgs& args)
{
    return reinterpret_cast<Function>(js::GetFunctionNativeReserved(&args.callee(), kTargetSlot).toPrivate());
}

JS::Value detailOf(const JS::CallArgs& args)
{
    return js::GetFunctionNativeReserved(&args.callee(), kDetailSlot);
}

// The one road into classic code. `call` gets the native's frame and makes its handles in a scope of its own.
// SpiderMonkey is built without exceptions, so none may pass.
template <class Call>
bool enterClassic(Context& context, JS::MutableHandleValue result, Call call) noexcept
{
    context.runtime().collectIfDue();
    const std::size_t mark = context.cells().size();
    Frame frame{.outer = context.frames};
    context.frames = &frame;
    bool succeeded = false;
    try {
        succeeded = call(frame) && !JS_IsExceptionPending(context.cx());
        if (succeeded)
            result.set(fromClassic(frame.result));
    } catch (...) {
        JS_ReportErrorASCII(context.cx(), "a native function ended with an exception");
    }
    context.frames = frame.outer;
    context.cells().popTo(mark);
    context.runtime().collectIfDue();
    return succeeded;
}

// `this` as a sloppy-mode function sees it. Null on failure.
ObjectHandle holdThis(Context& context, const JS::CallArgs& args)
{
    if (args.thisv().isObject()) [[likely]]
        return context.hold(args.thisv()).asObject();
    JS::RootedObject boxed(context.cx());
    return args.computeThis(context.cx(), &boxed) ? context.hold(boxed) : nullptr;
}

bool callNative(Context& context, classic::JSNative native, unsigned declared, ObjectHandle self,
                const JS::CallArgs& args, Frame& frame)
{
    if (!self)
        return false;

    std::array<jsval, 8> few;
    std::vector<jsval> many;
    const std::size_t count = std::max(args.length(), declared);
    if (2 + count > few.size())
        many.resize(2 + count);
    jsval* argv = (many.empty() ? few.data() : many.data()) + 2;

    argv[-2] = classic::OBJECT_TO_JSVAL(context.hold(args.calleev()).asObject());
    argv[-1] = classic::OBJECT_TO_JSVAL(self);
    for (unsigned i = 0; i < count; ++i)
        argv[i] = toClassic(context, args.get(i));
    frame.values = argv - 2;
    frame.count = 2 + count;
    return native(context.handle(), self, args.length(), argv, &frame.result);
}

bool callMethod(JSContext* cx, unsigned argc, JS::Value* vp)
{
    const JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    Context& context = ClassicRuntime::owning(cx).current();
    return enterClassic(context, args.rval(), [&](Frame& frame) {
        return callNative(context, targetOf<classic::JSNative>(args), detailOf(args).toInt32(),
                          holdThis(context, args), args, frame);
    });
}

// As on a classic engine, the object that `new` makes has the callee's prototype, if that is an object.
ObjectHandle newThis(Context& context, const JS::CallArgs& args, classic::JSClass* clasp)
{
    JSContext* cx = context.cx();
    const JS::RootedObject callee(cx, &args.callee());
    JS::RootedValue prototype(cx);
    if (!JS_GetProperty(cx, callee, "prototype", &prototype))
        return nullptr;
    return classic::JS_NewObject(context.handle(), clasp,
                                 prototype.isObject() ? context.hold(&prototype.toObject()) : nullptr,
                                 nullptr);
}

// With `new`, `this` is a fresh object of the class, and is the result unless the native gives another
// object.
bool callConstructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    const JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const bool constructing = args.isConstructing();
    Context& context = ClassicRuntime::owning(cx).current();
    return enterClassic(context, args.rval(), [&](Frame& frame) {
        const unsigned declared = JS_GetFunctionArity(JS_GetObjectFunction(&args.callee()));
        auto* clasp = static_cast<classic::JSClass*>(detailOf(args).toPrivate());
        ObjectHandle self = constructing ? newThis(context, args, clasp) : holdThis(context, args);
        const bool succeeded =
            callNative(context, targetOf<classic::JSNative>(args), declared, self, args, frame);
        if (constructing && !fromClassic(frame.result).isObject())
            frame.result = classic::OBJECT_TO_JSVAL(self);
        return succeeded;
    });
}

// Today's language keeps the assigned value, so a setter that changed it would go unseen.
[[gnu::cold]] bool refuseChangedValue(Context& context)
{
    JS_ReportErrorASCII(context.cx(), "a setter changed the value that it was given, which a classic engine "
                                      "would make the value of the assignment");
    return false;
}

// The id is the property's name, which the function bears. A getter keeps what it gives for the next call,
// in a cell rather than in a slot of the function, which would cost a write barrier.
template <bool isSetter>
bool callAccessor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    const JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    Context& context = ClassicRuntime::owning(cx).current();
    return enterClassic(context, args.rval(), [&](Frame& frame) {
        ObjectHandle self = holdThis(context, args);
        const jsval id =
            classic::STRING_TO_JSVAL(context.hold(JS_GetFunctionId(JS_GetObjectFunction(&args.callee()))));
        Cell* last = isSetter ? nullptr : static_cast<Cell*>(detailOf(args).toPrivate());
        const jsval given = frame.result = toClassic(context, last ? last->value : args.get(0));
        if (!self || !targetOf<classic::JSPropertyOp>(args)(context.handle(), self, id, &frame.result))
            return false;
        if constexpr (isSetter)
            return frame.result == given || refuseChangedValue(context);
        last->value = fromClassic(frame.result);
        return true;
    });
}

template <class Function>
JSObject* newFunction(JSContext* cx, const char* name, JSNative trampoline, unsigned nargs, unsigned flags,
                      Function target, const JS::Value& detail)
{
    const JS::RootedValue rootedDetail(cx, detail);
    JSFunction* function = js::NewFunctionWithReserved(cx, trampoline, nargs, flags, name);
    if (!function)
        return nullptr;
    JSObject* object = JS_GetFunctionObject(function);
    js::SetFunctionNativeReserved(object, kTargetSlot, JS::PrivateValue(reinterpret_cast<void*>(target)));
    js::SetFunctionNativeReserved(object, kDetailSlot, rootedDetail);
    return object;
}

template <bool isSetter>
JSObject* newAccessor(JSContext* cx, const char* name, classic::JSPropertyOp op)
{
    const JS::Value detail =
        isSetter ? JS::UndefinedValue() : JS::PrivateValue(&ClassicRuntime::owning(cx).keep());
    return newFunction(cx, name, callAccessor<isSetter>, isSetter ? 1 : 0, 0, op, detail);
}

} // namespace

JSObject* newMethod(JSContext* cx, const char* name, classic::JSNative native, unsigned nargs)
{
    return newFunction(cx, name, callMethod, nargs, 0, native, JS::NumberValue(nargs));
}

JSObject* newConstructor(JSContext* cx, const ClassAdapter& adapter, classic::JSNative native, unsigned nargs)
{
    return newFunction(cx, adapter.name, callConstructor, nargs, JSFUN_CONSTRUCTOR, native,
                       JS::PrivateValue(&adapter.classic));
}

JSObject* newGetter(JSContext* cx, const char* name, classic::JSPropertyOp op)
{
    return newAccessor<false>(cx, name, op);
}

JSObject* newSetter(JSContext* cx, const char* name, classic::JSPropertyOp op)
{
    return newAccessor<true>(cx, name, op);
}

bool callHook(JSContext*, unsigned argc, JS::Value* vp)
{
    const JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const ClassAdapter& adapter = *ClassAdapter::of(&args.callee());
    Context& context = adapter.runtime.current();
    return enterClassic(context, args.rval(), [&](Frame& frame) {
        return callNative(context, adapter.classic.call, 0, holdThis(context, args), args, frame);
    });
}

bool enumerateHook(JSContext* cx, JS::HandleObject object)
{
    const ClassAdapter& adapter = *ClassAdapter::of(object);
    Context& context = adapter.runtime.current();
    JS::RootedValue unused(cx);
    return enterClassic(context, &unused, [&](Frame&) {
        return adapter.classic.enumerate(context.handle(), context.hold(object));
    });
}

bool getHook(JS::HandleObject object, classic::jsint index, JS::MutableHandleValue result)
{
    const ClassAdapter& adapter = *ClassAdapter::of(object);
    Context& context = adapter.runtime.current();
    return enterClassic(context, result, [&](Frame& frame) {
        return adapter.classic.getProperty(context.handle(), context.hold(object),
                                           classic::INT_TO_JSVAL(index), &frame.result);
    });
}

} // namespace engine
