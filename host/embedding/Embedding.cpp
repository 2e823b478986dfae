#include "host/Embedding.h"

#include "Log.dec.h"
#include "engine/Host.h"

char* JS_GetStringBytes1(JSString* str, int* length)
{
    char* bytes = JS_GetStringBytes(str);
    if (bytes && length)
        *length = static_cast<int>(engine::GetStringBytesLength(str));
    return bytes;
}

namespace nJs {

void gAnnounceMemory(JSContext* cx, std::size_t bytes)
{
    engine::NoteExternalMemory(cx, bytes);
}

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
