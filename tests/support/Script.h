// A real script context on the calling thread, for tests that run script text.
#pragma once

#include "jsclassic.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <utility>

// A class with the stub in every hook, as a classic engine requires. A test changes those that it needs.
constexpr JSClass StubClass(const char* name, std::uint32_t flags = 0)
{
    return {.name = name,
            .flags = flags,
            .addProperty = JS_PropertyStub,
            .delProperty = JS_PropertyStub,
            .getProperty = JS_PropertyStub,
            .setProperty = JS_PropertyStub,
            .enumerate = JS_EnumerateStub,
            .resolve = JS_ResolveStub,
            .convert = JS_ConvertStub,
            .finalize = JS_FinalizeStub,
            .getObjectOps = nullptr,
            .checkAccess = nullptr,
            .call = nullptr,
            .construct = nullptr,
            .xdrObject = nullptr,
            .hasInstance = nullptr,
            .mark = nullptr,
            .reserveSlots = nullptr};
}

class Script {
public:
    Script() = default;
    // Another context of the runtime, with a global object of its own.
    explicit Script(JSRuntime* runtime)
        : m_context(JS_NewContext(runtime))
    {
    }

    // The text of the result, or "throws " and the error. A script that was ended gives "ended".
    std::string evaluate(const std::string& source) const
    {
        const HandleScope scope(cx);
        jsval result = JSVAL_VOID;
        if (JS_EvaluateScript(cx, source.data(), source.size(), "test.js", &result))
            return JS_GetStringBytes(JS_ValueToString(cx, result));
        const std::string error = JS_TakePendingError(cx);
        return error.empty() ? "ended" : "throws " + error;
    }

    // Each case is a script and what evaluate() gives for it.
    void expect(std::initializer_list<std::pair<const char*, const char*>> cases) const
    {
        for (const auto& [source, expected] : cases)
            EXPECT_EQ(evaluate(source), expected) << source;
    }

    void define(const char* name, JSNative native, std::uint16_t nargs = 0) const
    {
        JSFunctionSpec rows[] = {{name, native, nargs, 0, 0}, {}};
        ASSERT_TRUE(JS_DefineFunctions(cx, global, rows));
    }

    void set(const char* name, jsval value) const { ASSERT_TRUE(JS_SetProperty(cx, global, name, &value)); }

private:
    static UniqueContext start()
    {
        static const Engine engine;
        return JS_NewContext();
    }

    UniqueContext m_context = start();

public:
    JSContext* const cx = m_context.get();
    JSObject* const global = JS_GetGlobalObject(cx);
};
