// What stands between the engine and a native: method thunks, property wrappers, the fallback natives and
// the load-time chooser. Thunks and wrappers turn whatever a native throws into the engine's convention,
// a false answer with the error raised.
#pragma once

#include "Log.dec.h"
#include "host/Embedding.h"

#include <exception>
#include <string>

namespace nJs {
namespace nImplementation_qor {

using nLog::nDeprecated1::nImplementation_qor::gFormatString_;

// Gives vError's answer as the call's answer. Without an embedding context, or if vError throws a
// std::exception, the error goes to reportUnhandled instead, with its details in the text for the
// log and an empty text for the script.
inline JSBool gHandOverError(JSContext* cx, VnErrorException& error, const auto& reportUnhandled)
{
    iJSEmbedContext* context = iJSEmbedContext::hgGet(cx);
    if (!context) {
        reportUnhandled(error.vGetErrorMsg_iVnException(), "");
        return JS_FALSE;
    }
    try {
        return context->vError(cx, error);
    } catch (const std::exception& failure) {
        // Both texts are kept: the first error's, and the reason why it could not be handed over.
        cOStringStreamX2_templatedef<void> text;
        for (const char* part : {error.vGetErrorMsg_iVnException(), "\n", failure.what()})
            nOperatorShift_qor::egWrite(text, part);
        reportUnhandled(text.str().c_str(), "");
        return JS_FALSE;
    }
}

// The ladder that every wrapper climbs, called while an exception is being handled. It gives the call's
// answer. `reportUnhandled` takes a text for the log and a text for the script.
[[gnu::cold]] inline JSBool gHandleException(JSContext* cx, const auto& reportUnhandled)
{
    // Two levels are needed because the handlers of one try do not catch what another of them
    // throws. Whatever thrower.fThrow throws inside the inner handler is caught by the outer ones.
    try {
        try {
            // Brings back the exception that the caller's catch (...) is handling. With none being
            // handled, this would call std::terminate.
            throw;
        } catch (const nNativeException::cThrown&) {
            return JS_FALSE;
        } catch (const nNativeException::cThrower& thrower) {
            thrower.fThrow(cx);
        }
    } catch (VnErrorException& error) {
        return gHandOverError(cx, error, reportUnhandled);
    } catch (const iKDJSAbortException& abort) {
        // An abort is only traced. The call answers false with no error raised here, so the script
        // has nothing to catch.
        KEEL_LOG(nLog::nBasic::sTraceTag_, gFormatString_::_(abort.vText()));
    } catch (const n_debug::iBrokenModuleException& broken) {
        reportUnhandled(broken.vLogText().c_str(), broken.vScriptText().c_str());
    } catch (const nException::i& exception) {
        reportUnhandled(exception.vText(), exception.vText());
    } catch (const std::exception& exception) {
        // The first handler that matches wins, so this general one and the catch-all have to stay
        // below the more particular types.
        reportUnhandled(exception.what(), exception.what());
    } catch (...) {
        reportUnhandled("unknown", "unknown");
    }
    return JS_FALSE;
}

// May run script.
inline std::string gDescribe(JSContext* cx, jsval value, const std::string& lead, const char* otherwise)
{
    // An object's own toString may run here, and may fail. The result is then the fallback text
    // alone, without the lead.
    JSString* string = JS_ValueToString(cx, value);
    const char* bytes = string ? JS_GetStringBytes(string) : nullptr;
    return bytes ? lead + bytes : otherwise;
}

inline void gLogUnhandledProperty(JSContext* cx, JSObject* obj, jsval id, const char* kind,
                                  const char* logText, const char* scriptText)
{
    // For the property bar of an object that prints as [object Foo], the finished prefix is
    // "Internal unhandled exception in [object Foo].bar<getter>: ".
    std::string prefix = "Internal unhandled exception in ";
    prefix += gDescribe(cx, OBJECT_TO_JSVAL(obj), "", "[err object toString]");
    prefix += gDescribe(cx, id, ".", "[err ID toString]");
    prefix.append("<").append(kind).append(">: ");

    // A null text becomes an empty one, because adding a null pointer to a std::string is
    // undefined.
    const auto prefixed = [&](const char* text) { return prefix + (text ? text : ""); };
    KEEL_LOG(nLog::nBasic::sErrorTag_, gFormatString_::_(prefixed(logText).c_str()));
    // The text goes through %s so that a percent sign in a property name or message is not read as
    // a format.
    JS_ReportError(cx, "%s", prefixed(scriptText).c_str());
}

} // namespace nImplementation_qor

// Methods ---------------------------------------------------------------------------------------------

inline JSBool egLiteralNativeFunctionWrapper__::_(JSNative native, JSContext* cx, JSObject* obj, uintN argc,
                                                  jsval* argv, jsval* rval)
{
    // The engine calls natives through plain function pointers and knows nothing of C++
    // exceptions, so what the native throws is turned into an answer here.
    try {
        return native(cx, obj, argc, argv, rval);
    } catch (...) {
        // The lambda keeps the call's arguments, so gHandleException serves methods and properties
        // alike.
        return nImplementation_qor::gHandleException(cx, [&](const char* logText, const char* scriptText) {
            hgLogUnhandledException(cx, obj, argc, argv, rval, logText, scriptText);
        });
    }
}

// The engine calls a bare function pointer, which has no room for saying which native to wrap. The
// native is therefore a template argument, and each one gets an hg of its own.
struct egLiteralNativeFunction__ {
    template <JSNative native>
    struct e_ {
        struct __ {
            static JSBool hg(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
            {
                return egLiteralNativeFunctionWrapper__::_(native, cx, obj, argc, argv, rval);
            }
        };
    };
};

// Stands in for a native that is missing. Always throws.
struct gLiteralNativeFunctionError_ {
    static JSBool hg(JSContext*, JSObject*, uintN, jsval*, jsval*)
    {
        KEEL_LOG_THROW(nLog::nBasic::sErrorTag_, n_debug::cBrokenModuleException);
    }
};

// Properties ------------------------------------------------------------------------------------------

struct zLiteralNativePropertyGetter {
    static constexpr const char* hkWord = "getter";
};

struct zLiteralNativePropertySetter {
    static constexpr const char* hkWord = "setter";
};

struct zLiteralNativePropertyGet {
    static constexpr const char* hkWord = "get";
};

// Kind alters nothing but the word in the report; getters and setters share one signature.
template <class Kind>
struct egLiteralNativeProperty__ {
    template <JSPropertyOp native>
    struct e_ {
        struct __ {
            static JSBool hg(JSContext* cx, JSObject* obj, jsval id, jsval* vp)
            {
                try {
                    return native(cx, obj, id, vp);
                } catch (...) {
                    return nImplementation_qor::gHandleException(
                        cx, [&](const char* log, const char* script) {
                            hgLogUnhandledException(cx, obj, id, vp, log, script);
                        });
                }
            }

            static void hgLogUnhandledException(JSContext* cx, JSObject* obj, jsval id, jsval*,
                                                const char* logText, const char* scriptText)
            {
                nImplementation_qor::gLogUnhandledProperty(cx, obj, id, Kind::hkWord, logText, scriptText);
            }
        };
    };
};

// Stands in for a property native that is missing. Always throws.
template <class Kind>
struct egLiteralNativePropertyError_ {
    static JSBool hg(JSContext*, JSObject*, jsval, jsval*)
    {
        KEEL_LOG_THROW(nLog::nBasic::sErrorTag_, n_debug::cBrokenModuleException);
    }
};

// The chooser -----------------------------------------------------------------------------------------

template <int>
struct egChooseFunction__ {
    template <class Function, class Entry, class Thunks, class Fallback>
    struct _ {
        template <Function native>
        struct __ {
            // The thunk of `native`, or the fallback if `handed` is null. While the error tag is on, any
            // function but `native` is an illegal usage.
            static Entry _(Function handed)
            {
                // Null differs from native too, so it gets as far as the fallback only while the
                // error tag is off.
                if (handed != native) {
                    KEEL_LOG_RAISE(nLog::nBasic::sErrorTag_, n_debug::cIllegalUsageException,
                                   reinterpret_cast<const void*>(handed)
                                       << "\t" << reinterpret_cast<const void*>(native));
                }
                // The argument is only tested for null here: the thunk is built from the template
                // argument and calls native.
                return handed ? Thunks::template e_<native>::__::hg : Fallback::hg;
            }
        };
    };
};

// Shorter names for the above -------------------------------------------------------------------------

template <JSNative native>
inline constexpr JSNative kThunk = egLiteralNativeFunction__::e_<native>::__::hg;

// The engine's stub needs no wrapper.
template <class Kind, JSPropertyOp native>
inline constexpr JSPropertyOp kPropertyWrapper = egLiteralNativeProperty__<Kind>::template e_<native>::__::hg;
template <class Kind>
inline constexpr JSPropertyOp kPropertyWrapper<Kind, JS_PropertyStub> = JS_PropertyStub;

// Without an argument this gives the same function as kThunk. A caller that obtains the pointer at
// load time passes it in, and null stands for a native that is missing.
template <JSNative native>
JSNative egChoose(JSNative handed = native)
{
    using tChooser =
        egChooseFunction__<1>::_<JSNative, JSNative, egLiteralNativeFunction__, gLiteralNativeFunctionError_>;
    return tChooser::__<native>::_(handed);
}

} // namespace nJs
