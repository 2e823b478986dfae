// The host's script-embedding services: the request guard, the exceptions that carry a script's failure
// through native code, and the embedding context that takes a script's errors.
#pragma once

#include "host/Report.h"

#pragma GCC visibility push(default)

// A script string as UTF-8, made from its characters, with U+FFFD for each lone surrogate. It may hold NULs:
// `length`, if not null, gets its length in bytes. The bytes live until the next call on the same thread.
// Null on failure; and with a length of -1 if the bytes would be more than an int can count.
char* JS_GetStringBytes1(JSString* str, int* length);

namespace nJs {

// Tells the collector of memory that script objects hold outside the engine's heap, so that it collects
// sooner.
void gAnnounceMemory(JSContext* cx, std::size_t bytes);

// Puts off, for as long as it lives, any collection that is asked for on the context.
class cGCRequestBeginEnd {
public:
    explicit cGCRequestBeginEnd(JSContext* cx)
        : m_cx(cx)
    {
        JS_BeginRequest(cx);
    }
    ~cGCRequestBeginEnd() { JS_EndRequest(m_cx); }
    cGCRequestBeginEnd(const cGCRequestBeginEnd&) = delete;
    cGCRequestBeginEnd& operator=(const cGCRequestBeginEnd&) = delete;

private:
    JSContext* m_cx;
};

namespace nNativeException {

// Thrown by a native that has already raised its error in the engine.
class cThrown {};

// Carries a script value, made during the current native call, that is to be thrown in the script.
class cThrower {
public:
    explicit cThrower(jsval exception)
        : m_exception(exception)
    {
    }
    cThrower(const cThrower&) = default;
    cThrower& operator=(const cThrower&) = default;
    virtual ~cThrower();

    virtual void fThrow(JSContext* cx) const;

private:
    jsval m_exception;
};

} // namespace nNativeException

// Ends the script's run; the script cannot catch it.
class iKDJSAbortException {
public:
    virtual ~iKDJSAbortException();
    virtual cStringCoeImpl vText() const = 0;
};

// While it lives, an embedding context takes the reports that natives throw on its script context.
class iJSEmbedContext {
public:
    // Null if the script context has none.
    static iJSEmbedContext* hgGet(JSContext* cx);

    // The answer becomes that of the native.
    virtual JSBool vError(JSContext* cx, VnErrorException& error) = 0;

    iJSEmbedContext(const iJSEmbedContext&) = delete;
    iJSEmbedContext& operator=(const iJSEmbedContext&) = delete;

protected:
    explicit iJSEmbedContext(JSContext* cx);
    ~iJSEmbedContext();

private:
    JSContext* m_cx;
};

// Hands every error to TallyReport.
class cJSEmbedContext final : public iJSEmbedContext {
public:
    explicit cJSEmbedContext(JSContext* cx)
        : iJSEmbedContext(cx)
    {
    }
    JSBool vError(JSContext* cx, VnErrorException& error) override;
};

class egLiteralNativeFunctionWrapper__ {
public:
    // Calls `native` and handles whatever it throws. Defined in kdjsnative.h.
    static inline JSBool _(JSNative native, JSContext* cx, JSObject* obj, uintN argc, jsval* argv,
                           jsval* rval);

    // Writes one text to the error tag and reports the other to the script.
    static void hgLogUnhandledException(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval,
                                        const char* logText, const char* scriptText);
};

} // namespace nJs

#pragma GCC visibility pop
