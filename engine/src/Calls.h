// The trampolines: SpiderMonkey calls these, and they call a classic native or hook.
#pragma once

#include "Context.h"

namespace engine {

// Script functions that stand for classic natives.
JSObject* newMethod(JSContext* cx, const char* name, classic::JSNative native, unsigned nargs);
JSObject* newConstructor(JSContext* cx, const ClassAdapter& adapter, classic::JSNative native,
                         unsigned nargs);
JSObject* newGetter(JSContext* cx, const char* name, classic::JSPropertyOp op);
JSObject* newSetter(JSContext* cx, const char* name, classic::JSPropertyOp op);

// The hooks of an object that a classic class describes.
bool callHook(JSContext* cx, unsigned argc, JS::Value* vp);
bool enumerateHook(JSContext* cx, JS::HandleObject object);
bool getHook(JS::HandleObject object, classic::jsint index, JS::MutableHandleValue result);

} // namespace engine
