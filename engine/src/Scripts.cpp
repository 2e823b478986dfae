// Running a script, and the errors that it meets.
#include "Context.h"

#include <js/CompilationAndEvaluation.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/Printf.h>
#include <js/Promise.h>
#include <js/SourceText.h>

#include <cstdarg>
#include <string_view>
#include <tuple>

namespace engine {
namespace {

// Notes the promises that are rejected while nothing handles them. An async function that throws makes one.
class Rejections {
public:
    explicit Rejections(JSContext* cx)
        : m_cx(cx)
        , m_promises(cx)
    {
        JS::SetPromiseRejectionTrackerCallback(cx, note, this);
    }
    ~Rejections() { JS::SetPromiseRejectionTrackerCallback(m_cx, nullptr); }

    // Makes an error of the first that nothing has handled since, and answers whether there was one.
    bool raiseUnhandled() const
    {
        for (std::size_t i = 0; i < m_promises.length(); ++i) {
            if (!JS::GetPromiseIsHandled(m_promises[i])) {
                const JS::RootedValue reason(m_cx, JS::GetPromiseResult(m_promises[i]));
                JS_SetPendingException(m_cx, reason);
                return true;
            }
        }
        return false;
    }

private:
    static void note(JSContext*, bool, JS::HandleObject promise, JS::PromiseRejectionHandlingState state,
                     void* self)
    {
        if (state == JS::PromiseRejectionHandlingState::Unhandled)
            std::ignore = static_cast<Rejections*>(self)->m_promises.append(promise);
    }

    JSContext* m_cx;
    JS::RootedObjectVector m_promises;
};

// While a script runs, no other context of its runtime may become current.
struct Evaluating {
    explicit Evaluating(ClassicRuntime& runtime)
        : runtime(runtime)
    {
        ++runtime.evaluating;
    }
    ~Evaluating() { --runtime.evaluating; }
    Evaluating(const Evaluating&) = delete;
    Evaluating& operator=(const Evaluating&) = delete;

    ClassicRuntime& runtime;
};

} // namespace
} // namespace engine

namespace classic {

using engine::Context;
using engine::ContextHandle;

JSBool JS_EvaluateScript(ContextHandle cx, const char* bytes, std::size_t length, const char* filename,
                         jsval* rval)
{
    Context& context = Context::behind(cx);
    const engine::Evaluating evaluating(context.runtime());
    engine::Rejections rejections(context.cx());
    JS::CompileOptions options(context.cx());
    options.setFileAndLine(filename, 1);
    JS::SourceText<mozilla::Utf8Unit> source;
    JS::RootedValue result(context.cx());
    if (!source.init(context.cx(), bytes, length, JS::SourceOwnership::Borrowed)
        || !JS::Evaluate(context.cx(), options, source, &result))
        return JS_FALSE;
    js::RunJobs(context.cx());
    if (rejections.raiseUnhandled())
        return JS_FALSE;
    *rval = engine::toClassic(context, result);
    return JS_TRUE;
}

void JS_ReportError(ContextHandle cx, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const JS::UniqueChars message = JS_vsmprintf(format, arguments);
    va_end(arguments);

    JSContext* engineCx = Context::behind(cx).cx();
    if (message)
        JS_ReportErrorUTF8(engineCx, "%s", message.get());
    else
        JS_ReportOutOfMemory(engineCx);
}

void JS_SetPendingException(ContextHandle cx, jsval v)
{
    JSContext* engineCx = Context::behind(cx).cx();
    const JS::RootedValue exception(engineCx, engine::fromClassic(v));
    ::JS_SetPendingException(engineCx, exception);
}

std::string JS_TakePendingError(ContextHandle cx)
{
    JSContext* engineCx = Context::behind(cx).cx();
    if (!JS_IsExceptionPending(engineCx))
        return {};

    JS::ExceptionStack exception(engineCx);
    JS::ErrorReportBuilder builder(engineCx);
    const bool described = JS::StealPendingExceptionStack(engineCx, &exception)
                           && builder.init(engineCx, exception, JS::ErrorReportBuilder::WithSideEffects);
    JS_ClearPendingException(engineCx);
    if (!described || !builder.toStringResult())
        return "an error that cannot be described";

    // "TypeError: " tells the reader something; "Error: " does not.
    constexpr std::string_view plainError = "Error: ";
    std::string_view message = builder.toStringResult().c_str();
    if (message.starts_with(plainError))
        message.remove_prefix(plainError.size());

    const JSErrorReport& report = *builder.report();
    return std::string(report.filename ? report.filename : "") + ':' + std::to_string(report.lineno) + ": "
           + std::string(message);
}

} // namespace classic
