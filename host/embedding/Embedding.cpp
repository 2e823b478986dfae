#include "host/Embedding.h"

#include "Log.dec.h"
#include "engine/Host.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

void AppendUtf8(std::string& bytes, char32_t c)
{
    const auto put = [&](char32_t bits) { bytes.push_back(static_cast<char>(bits)); };
    if (c < 0x800) {
        put(0xC0 | c >> 6);
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | c >> 12);
        put(0x80 | (c >> 6 & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | c >> 18);
        put(0x80 | (c >> 12 & 0x3F));
        put(0x80 | (c >> 6 & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

} // namespace

// From the characters, because JS_GetStringBytes depends on how a classic engine was built: it gives Latin-1,
// or UTF-8 and an empty text for a string that holds a lone surrogate.
char* JS_GetStringBytes1(JSString* str, int* length)
{
    const jschar* chars = JS_GetStringChars(str);
    if (!chars)
        return nullptr;
    const std::size_t count = JS_GetStringLength(str);
    std::string made;
    made.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // A run of ASCII, the common case, is copied as it is.
        std::size_t end = i;
        while (end < count && chars[end] < 0x80)
            ++end;
        made.append(end - i, '\0');
        std::copy(chars + i, chars + end, made.end() - static_cast<std::ptrdiff_t>(end - i));
        i = end;
        if (i == count)
            break;
        const char32_t c = chars[i];
        if (c < 0xD800 || c >= 0xE000)
            AppendUtf8(made, c);
        else if (c < 0xDC00 && i + 1 < count && chars[i + 1] >= 0xDC00 && chars[i + 1] < 0xE000)
            AppendUtf8(made, 0x10000 + ((c - 0xD800) << 10) + (chars[++i] - 0xDC00));
        else
            AppendUtf8(made, U'\uFFFD'); // for a lone surrogate
    }

    // Taking the new text's memory gives back that of the last one.
    static thread_local std::string bytes;
    bytes = std::move(made);
    const bool fits = bytes.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max());
    if (length)
        *length = fits ? static_cast<int>(bytes.size()) : -1;
    return fits ? bytes.data() : nullptr;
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
