// The log statement. It writes one record on one tag:
//
//     KEEL_LOG(nLog::nBasic::sTraceTag_, "moved to " << place);
//
// While the tag is off it costs one read and one comparison, and its values are not computed. It
// takes no lock and keeps all its state on the stack.
#pragma once

#include "Functor.h"
#include "LogBuild.h"
#include "Position.h"
#include "Tag.dec.h"
#include "host/Exceptions.h"
#include "host/Logger.h"

#include <exception>
#include <pthread.h>
#include <source_location>

#define KEEL_LOG(tag, ...) KEEL_LOG_AT(tag, std::source_location::current(), __VA_ARGS__)

// For a helper that logs on behalf of its caller, whose std::source_location `where` is.
#define KEEL_LOG_AT(tag, where, ...) \
    KEEL_STATEMENT_(tag, (nLog::nImplementation_qor::egRun<tag>), where, __VA_ARGS__)

// Throws `Exception` after the record is committed. Goes on if the statement does not run.
#define KEEL_LOG_RAISE(tag, Exception, ...)                                          \
    KEEL_STATEMENT_(tag, (nLog::nImplementation_qor::egRunThrowing<tag, Exception>), \
                    std::source_location::current(), __VA_ARGS__)

// Commits a record without text and throws `Exception`, or cRet_ if the statement does not run.
#define KEEL_LOG_THROW(tag, Exception) (nLog::nImplementation_qor::egThrow<tag, Exception>())

// The values and the commit are one expression, so the values' temporaries outlive the commit.
#define KEEL_STATEMENT_(tag, run, where, ...)                                             \
    do {                                                                                  \
        if (auto const* const keelTag = nLog::egActiveTag<tag>()) [[unlikely]]            \
            run(*keelTag, where, [&](nLog::nImplementation_qor::cOpenRecord keelRecord) { \
                (keelRecord << __VA_ARGS__).fAct();                                       \
            });                                                                           \
    } while (false)

#pragma GCC visibility push(default)

template <class T, bool, bool>
class ecPlacerEngineControlled;

template <class Engine>
class ecOptionalPlacer;

namespace nLog::nImplementation_qor {

// Ends a throwing statement whose thrower did not throw.
class cRet_ {};

// A record, with the scope in which it is committed.
template <class Collector>
class eiLoggerWrapZ1 : public iLoggerWrap {
public:
    template <class... RecordArguments>
    explicit eiLoggerWrapZ1(iScope* scope, RecordArguments const&... recordArguments)
        : iLoggerWrap(true)
        , mRecord(recordArguments...)
        , mScope(scope)
    {
    }

    ~eiLoggerWrapZ1()
    {
        if (!fIsExceptionElliminate() || mCommitted)
            return;
        try {
            n_debug::nCoreError::gReport("Log expression throws.");
        } catch (...) {
            // The value's exception is on its way out, and a second one would end the process.
        }
    }

    Collector& fRecord() { return mRecord; }

    // Commits the record, then lets its thrower throw.
    void fAct() const
    {
        if (mCommitted)
            n_debug::nCoreError::gReport("Log failed. Already commited");
        mCommitted = true;

        try {
            mScope->vBeforeCommit();
            mRecord.fCommit();
        } catch (std::exception const&) {
            hgFail("Log failed. fCommit operation of a logger is not allowed to throw std::exception");
        } catch (RWxmsg const&) {
            hgFail("Log failed. fCommit operation of a logger is not allowed to throw RWxmsg");
        } catch (...) {
            hgFail("Log failed. fCommit operation of a logger is not allowed to throw ...");
        }

        gAssertLocaleChanges_debug();
        mRecord.fThrow();
    }

private:
    [[noreturn]] static void hgFail(char const* message,
                                    std::source_location where = std::source_location::current())
    {
        n_debug::nCoreError::gReport(message, true, where);
        throw std::exception();
    }

    Collector mRecord;
    iScope* mScope;
    mutable bool mCommitted = false;
};

// A wrap that is its thread's current one for as long as it lives.
template <class Collector>
class ecLoggerWrapAutomatic : public eiLoggerWrapZ1<Collector> {
public:
    ecLoggerWrapAutomatic(iScope* scope, cTagSimple* tag, char const* module, char const* file, long line,
                          long thread,
                          ecOptionalPlacerControlled<typename Collector::htDebugState> const& debugState)
        : eiLoggerWrapZ1<Collector>(scope, tag, module, file, line, thread, debugState)
    {
        this->fSetCurrent();
    }

    ~ecLoggerWrapAutomatic() { this->fResetCurrent(); }
};

template <class Collector>
class ecLoggerPlacer
    : public iLoggerPlacer,
      public ecOptionalPlacer<ecPlacerEngineControlled<ecLoggerWrapAutomatic<Collector>, false, false>> {};

template <class Collector>
eiLoggerWrapZ1<Collector>* egCurrentLoggerTyped(_typer_c<Collector> const& /*type*/)
{
    return static_cast<eiLoggerWrapZ1<Collector>*>(iLoggerWrap::hgCurrent());
}

// The left end of a statement's chain of `<<`. It keeps to its own wrap, whatever statements run
// while the values are computed.
class cOpenRecord {
public:
    explicit cOpenRecord(eiLoggerWrapZ1<cLoggerCollector>& wrap)
        : mWrap(&wrap)
    {
    }

    template <class T>
    cOpenRecord operator<<(T const& value) const
    {
        cLoggerCollector_fOperatorShiftImpl_<T>::_(mWrap->fRecord().stream, value);
        return *this;
    }

    [[gnu::noinline]] void fAct() const
    {
        cComposer_ const composer;
        mWrap->fAct();
    }

private:
    eiLoggerWrapZ1<cLoggerCollector>* mWrap;
};

// Refers to the code that writes and commits a statement's values. It hides that code's type, so
// that all the statements of a tag share one egRun.
class cValues {
public:
    template <class Write>
    cValues(Write const& write)
        : mClosure(&write)
        , mCall(
              [](void const* closure, cOpenRecord record) { (*static_cast<Write const*>(closure))(record); })
    {
    }

    void operator()(cOpenRecord record) const { mCall(mClosure, record); }

private:
    void const* mClosure;
    void (*mCall)(void const*, cOpenRecord);
};

// All of a statement that follows the slot test.
template <class Tag, class Collector = cLoggerCollector>
[[gnu::cold, gnu::noinline]] void egRun(iTagControlled const& activeTag, std::source_location where,
                                        cValues values,
                                        typename Collector::htThrower const* thrower = nullptr)
{
    if (!gRecursionLevelTest(activeTag.fRecursionLimit()))
        return;

    cRecursionGuard const guard(true);
    ecOptionalPlacerControlled<typename Collector::htDebugState> const debugState;
    n_debug::cPosition const position(where);
    auto const thread = static_cast<long>(pthread_self());
    cTagSimple* const tag = nStaticTag::ecHandle<Tag, cTagSimple>().fGet();
    iScope* const scope = nBasic::guScopeBasic();

    ecLoggerPlacer<Collector> logger;
    logger.fConstruct(scope, tag, n_debug::cPosition::hgModule(), position.fFile(), position.fLine(), thread,
                      debugState);

    auto* const wrap = egCurrentLoggerTyped(_typer_c<Collector>{});
    if (!wrap) {
        n_debug::nCoreError::gReport("Log failed");
        return;
    }
    wrap->fRecord().thrower = thrower;
    values(cOpenRecord(*wrap));
}

template <class Tag, class Exception>
[[gnu::cold, gnu::noinline]] void egRunThrowing(iTagControlled const& activeTag, std::source_location where,
                                                cValues values)
{
    using tThrow = nFunctor::ecFunc<nFunctional_qor::egThrow_<Exception>>;
    tThrow const callable;
    nFunctor::ecvRef<tThrow, cLoggerCollector::htThrower> const thrower(callable);
    egRun<Tag>(activeTag, where, values, &thrower);
}

template <class Tag, class Exception>
[[noreturn, gnu::cold]] void egThrow(std::source_location where = std::source_location::current())
{
    // As the operand of the throw, the statement runs with the cRet_ already allocated.
    throw [where] {
        KEEL_STATEMENT_(Tag, (egRunThrowing<Tag, Exception>), where, "");
        return cRet_();
    }();
}

} // namespace nLog::nImplementation_qor

#pragma GCC visibility pop

// Last, because the two need each other: a statement lives in placers, and placers log their
// checks. The templates above use the placers only when they are instantiated.
#include "Placer.h"
