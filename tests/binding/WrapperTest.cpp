// Thunks, property wrappers, fallback natives and the chooser.
#include "kdjsnative.h"
#include "support/LogCapture.h"
#include "support/Script.h"

#include <functional>

using namespace nJs;
using Texts = std::vector<std::string>;

namespace {

std::function<void(JSContext*)> gMisbehave;

JSBool method(JSContext* cx, JSObject*, uintN, jsval*, jsval*)
{
    gMisbehave(cx);
    return JS_TRUE;
}

JSBool property(JSContext* cx, JSObject* obj, jsval, jsval*)
{
    return method(cx, obj, 0, nullptr, nullptr);
}

auto throwing(auto exception)
{
    return [exception](JSContext*) { throw exception; };
}

struct Abort : iKDJSAbortException {
    cStringCoeImpl vText() const override { return "stop"; }
};

struct Framework : nException::i {
    const char* vText() const override { return "framework"; }
};

struct FailingThrower : nNativeException::cThrower {
    using cThrower::cThrower;
    void fThrow(JSContext*) const override { throw std::runtime_error("again"); }
};

VnErrorException notImplemented()
{
    return {"xmlparser.frm", 40, "x"};
}

class Wrappers : public testing::Test {
protected:
    Wrappers()
    {
        static JSClass probe = StubClass("probe");
        probe.getProperty = kPropertyWrapper<zLiteralNativePropertyGet, property>;
        JSPropertySpec properties[] = {{"p", 0, 0, kPropertyWrapper<zLiteralNativePropertyGetter, property>,
                                        kPropertyWrapper<zLiteralNativePropertySetter, property>},
                                       {}};
        JSFunctionSpec methods[] = {{"m", kThunk<method>, 0, 0, 0}, {}};
        JS_InitClass(script.cx, script.global, nullptr, &probe, nullptr, 0, properties, methods, nullptr,
                     nullptr);
    }

    std::string attempt(const std::string& expression) const
    {
        return script.evaluate("try { " + expression + "; 'went on' } catch (e) { e.message ?? e }");
    }

    LogCapture log{"trace"};
    Script script;
};

TEST_F(Wrappers, UnhandledExceptionsAreLoggedAndReported)
{
    const struct {
        std::function<void(JSContext*)> misbehave;
        std::string logged;
        std::string reported;
    } cases[] = {
        {throwing(notImplemented()), "x is not implemented (xmlparser 40)", ""},
        {throwing(n_debug::cIllegalUsageException("for the log", "for the script")), "for the log",
         "for the script"},
        {throwing(Framework()), "framework", "framework"},
        {throwing(std::runtime_error("100%s")), "100%s", "100%s"},
        {throwing(FailingThrower(JSVAL_NULL)), "again", "again"},
        {throwing(7), "unknown", "unknown"},
    };
    const std::string inMethod = "Internal unhandled exception in a native function: ";
    const std::string inGetter = "Internal unhandled exception in [object probe].p<getter>: ";
    for (const auto& [misbehave, logged, reported] : cases) {
        gMisbehave = misbehave;
        EXPECT_EQ(attempt("probe.m()"), inMethod + reported);
        EXPECT_EQ(attempt("probe.p"), inGetter + reported);
        EXPECT_EQ(log.takeTexts(), (Texts{inMethod + logged, inGetter + logged + '\t'}));
    }

    EXPECT_EQ(attempt("probe.p = 1"), "Internal unhandled exception in [object probe].p<setter>: unknown");
    EXPECT_EQ(attempt("probe.toString = () => { throw 1 }; probe[3]"),
              "Internal unhandled exception in [err object toString].3<get>: unknown");
    EXPECT_EQ(log.takeRecords().back().file, "inc/kdjsnative");
}

TEST_F(Wrappers, ScriptExceptionsAndAbortsWriteNoError)
{
    for (const char* access : {"probe.m()", "probe.p"}) {
        gMisbehave = throwing(nNativeException::cThrower(INT_TO_JSVAL(42)));
        EXPECT_EQ(attempt(access), "42");
        gMisbehave = [](JSContext* cx) {
            JS_ReportError(cx, "raised");
            throw nNativeException::cThrown();
        };
        EXPECT_EQ(attempt(access), "raised");
        gMisbehave = throwing(Abort());
        EXPECT_EQ(attempt(access), "ended");
        EXPECT_EQ(log.takeTexts(), Texts{"stop\t"});
    }
}

TEST_F(Wrappers, EmbeddingContextTakesThrownReports)
{
    struct Context final : iJSEmbedContext {
        explicit Context(JSContext* cx)
            : iJSEmbedContext(cx)
        {
        }
        JSBool vError(JSContext* cx, VnErrorException&) override
        {
            onError(cx);
            return JS_TRUE;
        }
        std::function<void(JSContext*)> onError = [](JSContext*) {};
    };

    gMisbehave = throwing(notImplemented());
    {
        const cJSEmbedContext standard(script.cx);
        EXPECT_EQ(attempt("probe.m()"), "x is not implemented (xmlparser 40)");
    }
    Context context(script.cx);
    EXPECT_EQ(attempt("probe.m(); probe.p"), "went on");
    EXPECT_EQ(log.takeTexts(), Texts{});

    context.onError = throwing(std::runtime_error("worse"));
    EXPECT_NE(attempt("probe.m()"), "went on");
    EXPECT_TRUE(log.takeTexts().at(0).ends_with("(xmlparser 40)\nworse"));

    // This one leaves the wrapper, and the engine layer stops it.
    context.onError = throwing(7);
    EXPECT_EQ(attempt("probe.p"), "a native function ended with an exception");
}

TEST_F(Wrappers, FallbackNativesThrow)
{
    const auto callProperty = [] {
        egLiteralNativePropertyError_<zLiteralNativePropertyGet>::hg(nullptr, nullptr, 0, nullptr);
    };
    EXPECT_THROW(callProperty(), n_debug::cBrokenModuleException);
    EXPECT_EQ(log.takeRecords().at(0).file, "inc/kdjsnative");

    script.define("missing", gLiteralNativeFunctionError_::hg);
    EXPECT_EQ(attempt("missing()"), "a native function ended with an exception");

    nLog::gSetTagActive("error", false);
    EXPECT_THROW(callProperty(), nLog::nImplementation_qor::cRet_);
}

TEST_F(Wrappers, ChooserChecksItsFunctionOnlyWhileTheErrorTagIsOn)
{
    const JSNative other = gLiteralNativeFunctionError_::hg;
    EXPECT_EQ(egChoose<method>(), kThunk<method>);
    EXPECT_THROW(egChoose<method>(other), n_debug::cIllegalUsageException);
    EXPECT_THROW(egChoose<method>(nullptr), n_debug::cIllegalUsageException);
    EXPECT_EQ(log.takeRecords().size(), 2U);

    nLog::gSetTagActive("error", false);
    EXPECT_EQ(egChoose<method>(other), kThunk<method>);
    EXPECT_EQ(egChoose<method>(nullptr), gLiteralNativeFunctionError_::hg);
}

} // namespace
