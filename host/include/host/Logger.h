// The host's side of a log statement: the record, the per-thread bookkeeping around it, and the
// services of the deprecated formatter.
#pragma once

#include "host/Callable.h"
#include "host/Exceptions.h"
#include "host/LogTags.h"
#include "host/String.h"

#include <sstream>

#pragma GCC visibility push(default)

template <class T>
class ecOptionalPlacerControlled;

namespace nDebugSystem {

// What a statement may attach to its record.
struct cState {
    int code = 0;
    cStringCoeImpl text;
};

} // namespace nDebugSystem

namespace nLog {

// A text stream that writes numbers the same way whatever the process's locale.
class cStreamCollector : public std::ostringstream {
public:
    cStreamCollector();
};

// One record. It refers to its tag, texts and debug state, which its statement keeps alive.
class cLoggerCollector {
public:
    using htDebugState = nDebugSystem::cState;
    using htThrower = nFunctor::eiv2<yUnknown, cStringCoeImpl, cStringCoeImpl>;

    cLoggerCollector(iTagControlled const* tag, char const* module, char const* file, long line,
                     long const& thread, ecOptionalPlacerControlled<htDebugState> const& debugState);

    // Hands the record to the sink.
    void fCommit() const;

    // Calls the thrower, if there is one, with a text for the log and a text for the script.
    void fThrow() const;

    iTagControlled const* const tag; // Null if the tag went off while the statement was starting.
    char const* const module;
    char const* const file;
    long const line;
    long const thread;
    ecOptionalPlacerControlled<htDebugState> const& debugState;
    cStreamCollector stream;
    htThrower const* thrower = nullptr;
};

} // namespace nLog

namespace nLog::nImplementation_qor {

// Whether fewer than `limit` statements are open on this thread.
bool gRecursionLevelTest(long limit);

// Counts one open statement on this thread, if `counted`.
class cRecursionGuard {
public:
    explicit cRecursionGuard(bool counted);
    cRecursionGuard(cRecursionGuard const&) = delete;
    cRecursionGuard& operator=(cRecursionGuard const&) = delete;
    ~cRecursionGuard();

private:
    long mWeight;
};

// The setting in which records are written. It hears of each just before the commit.
class iScope {
public:
    virtual void vBeforeCommit() = 0;

protected:
    ~iScope() = default;
};

// The base of the placer in which a statement builds its wrap.
class iLoggerPlacer {};

// The base of a record's wrap. The current wraps of a thread form a stack.
class iLoggerWrap {
public:
    explicit iLoggerWrap(bool watchExceptions);
    iLoggerWrap(iLoggerWrap const&) = delete;
    iLoggerWrap& operator=(iLoggerWrap const&) = delete;

    static iLoggerWrap* hgCurrent();
    void fSetCurrent();
    void fResetCurrent();

    // Whether a watching wrap is being unwound by an exception thrown since it was built.
    bool fIsExceptionElliminate() const;

protected:
    ~iLoggerWrap() = default;

private:
    iLoggerWrap* mOuter = nullptr;
    int mExceptionsAtStart;
    bool mWatchExceptions;
};

// The message that is under composition while a record is committed.
class cComposer_ : public nException::iMessage {};

// Called after each commit.
void gAssertLocaleChanges_debug();

} // namespace nLog::nImplementation_qor

namespace nLog::nBasic {

nImplementation_qor::iScope* guScopeBasic();

} // namespace nLog::nBasic

namespace nLog::nDeprecated1 {

// Whether the formatter's forms with arguments write anything. True at the start.
namespace zFormatStringType_patch {
bool gHasRegular();
void gSetRegular(bool regular);
} // namespace zFormatStringType_patch

namespace nImplementation_qor {

class cStream : public cStreamCollector {
public:
    cStringCoeImpl fGetString() const;
};

} // namespace nImplementation_qor

} // namespace nLog::nDeprecated1

#pragma GCC visibility pop
