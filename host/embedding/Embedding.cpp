#include "host/Embedding.h"

#include "Log.dec.h"

char* JS_GetStringBytes1(JSString* str, int* length)
{
    std::size_t size = 0;
    char* bytes = JS_GetStringBytes(str, length ? &size : nullptr);
    if (length)
        *length = static_cast<int>(size);
    return bytes;
}

namespace nJs {

nNativeException::cThrower::~cThrower() = default;

void nNativeException::cThrower::fThrow(JSContext* cx) const
{
    JS_SetPendingException(cx, m_exception);
}

iKDJSAbortException::~iKDJSAbortException() = default;

iJSEmbedContext::iJSEmbedContext(JSContext* cx)
    : m_cx(cx)
{
    JS_SetContextPrivate(cx, this);
}

iJSEmbedContext::~iJSEmbedContext()
{
    JS_SetContextPrivate(m_cx, nullptr);
}

iJSEmbedContext* iJSEmbedContext::hgGet(JSContext* cx)
{
    return static_cast<iJSEmbedContext*>(JS_GetContextPrivate(cx));
}

JSBool cJSEmbedContext::vError(JSContext* cx, VnErrorException& error)
{
    return TallyReport(cx, error.GetErrorSeverity(), cStringCoeImpl(error.vGetErrorMsg_iVnException()),
                       eVnSeverityNone);
}

void egLiteralNativeFunctionWrapper__::hgLogUnhandledException(JSContext* cx, JSObject*, uintN, jsval*,
                                                               jsval*, const char* logText,
                                                               const char* scriptText)
{
    constexpr const char* prefix = "Internal unhandled exception in a native function: ";
    KEEL_LOG(nLog::nBasic::sErrorTag_, prefix << logText);
    JS_ReportError(cx, "%s%s", prefix, scriptText ? scriptText : "");
}

} // namespace nJs
