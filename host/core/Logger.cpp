#include "host/Logger.h"

#include <atomic>
#include <exception>
#include <locale>
#include <string>
#include <utility>

namespace nLog {

namespace {

// None of these has a destructor, so statements work while a thread or the process exits.
thread_local long sOpenStatements = 0;
thread_local nImplementation_qor::iLoggerWrap* sCurrentWrap = nullptr;
std::atomic<bool> sHasRegular = true;

// Records stand on their own, so the basic scope has nothing to write ahead of one.
class cBasicScope final : public nImplementation_qor::iScope {
public:
    void vBeforeCommit() override {}
};

} // namespace

cStreamCollector::cStreamCollector()
{
    imbue(std::locale::classic());
}

cLoggerCollector::cLoggerCollector(iTagControlled const* tag, char const* module, char const* file, long line,
                                   long const& thread,
                                   ecOptionalPlacerControlled<htDebugState> const& debugState)
    : tag(tag)
    , module(module)
    , file(file)
    , line(line)
    , thread(thread)
    , debugState(debugState)
{
}

void cLoggerCollector::fThrow() const
{
    if (!thrower)
        return;

    std::string const scriptText = std::string("internal error in ") + module;
    std::string logText = scriptText + " at " + file + ':' + std::to_string(line);
    if (!stream.view().empty())
        logText.append(": ").append(stream.view());
    thrower->vCall_eiv_nFunctor(cStringCoeImpl(logText), cStringCoeImpl(scriptText));
}

namespace nImplementation_qor {

bool gRecursionLevelTest(long limit)
{
    return sOpenStatements < limit;
}

cRecursionGuard::cRecursionGuard(bool counted)
    : mWeight(counted ? 1 : 0)
{
    sOpenStatements += mWeight;
}

cRecursionGuard::~cRecursionGuard()
{
    sOpenStatements -= mWeight;
}

iLoggerWrap::iLoggerWrap(bool watchExceptions)
    : mExceptionsAtStart(std::uncaught_exceptions())
    , mWatchExceptions(watchExceptions)
{
}

iLoggerWrap* iLoggerWrap::hgCurrent()
{
    return sCurrentWrap;
}

void iLoggerWrap::fSetCurrent()
{
    mOuter = std::exchange(sCurrentWrap, this);
}

void iLoggerWrap::fResetCurrent()
{
    sCurrentWrap = std::exchange(mOuter, nullptr);
}

bool iLoggerWrap::fIsExceptionElliminate() const
{
    return mWatchExceptions && std::uncaught_exceptions() > mExceptionsAtStart;
}

void gAssertLocaleChanges_debug()
{
    // No change of locale can harm a record: its stream always has the classic one.
}

} // namespace nImplementation_qor

nImplementation_qor::iScope* nBasic::guScopeBasic()
{
    static cBasicScope sScope;
    return &sScope;
}

namespace nDeprecated1 {

bool zFormatStringType_patch::gHasRegular()
{
    return sHasRegular;
}

void zFormatStringType_patch::gSetRegular(bool regular)
{
    sHasRegular = regular;
}

cStringCoeImpl nImplementation_qor::cStream::fGetString() const
{
    return cStringCoeImpl(view());
}

} // namespace nDeprecated1

} // namespace nLog
