/*
 * Follows a log statement from the check of its tag to the commit of its record, including
 * nesting, threads and exceptions from the value, the reporter, the scope and the sink. The logged
 * expression is evaluated only if the tag is on and held and the recursion limit allows it, and
 * several tests show this by giving it side effects. Records and core errors collect in the
 * fixture's log. Taking them empties the list, so a test takes what it caused before it goes on.
 */
#include "Log.dec.h"

#include "KeelTest.h"

#include <stdexcept>
#include <thread>

namespace {

using namespace nLog::nImplementation_qor;
using nLog::nBasic::sErrorTag_;
using nLog::nBasic::sTraceTag_;

using LogStatement = KeelTest;

int failingValue()
{
    throw std::range_error("value");
}

struct sPrivateTag {
    static nStaticTag::cRoot* _()
    {
        // Starts switched on but without a holder, so the test can tell the two conditions apart.
        static nLog::cTagSimple sTag("private", true);
        return &sTag;
    }
};

TEST_F(LogStatement, RecordSaysWhereAndOnWhichThread)
{
    // Counts down to the first statement in the thread; a line added between them breaks the
    // comparison.
    long const line = __LINE__ + 2;
    std::thread writer([] {
        KEEL_LOG(sErrorTag_, "answer " << 42);
        KEEL_LOG(sTraceTag_, "off");
    });
    // Read before join(), after which the thread object no longer has a handle.
    auto const thread = static_cast<long>(writer.native_handle());
    writer.join();

    auto const records = log.takeRecords();
    ASSERT_EQ(records.size(), 1U);
    auto const& record = records[0];
    EXPECT_EQ(std::tie(record.tag, record.module, record.file, record.line, record.thread, record.text),
              std::tuple("error", "xmlparser", "tests/keel/LogTest", line, thread, "answer 42"));
}

TEST_F(LogStatement, RunsOnlyWhileItsTagIsOnAndHeld)
{
    int computed = 0;
    // The counter moves only when the expression is evaluated, so "one holder 2" shows that the
    // silent calls before it computed nothing.
    auto const write = [&](char const* text) { KEEL_LOG(sPrivateTag, text << ++computed); };

    write("never held");
    {
        nLog::ecStaticTagProxyHolder<sPrivateTag> const first;
        {
            nLog::ecStaticTagProxyHolder<sPrivateTag> const second;
            write("two holders ");
        }
        sPrivateTag::_()->fSetActive(false);
        write("off");
        sPrivateTag::_()->fSetActive(true);
        write("one holder ");
    }
    // With the switch on, it can only be the missing holder that silences the last call.
    sPrivateTag::_()->fSetActive(true);
    write("released");

    EXPECT_EQ(log.takeTexts(), (Texts{"two holders 1", "one holder 2"}));
}

TEST_F(LogStatement, HandleReportsAnEmptySlot)
{
    EXPECT_EQ((nStaticTag::ecHandle<sTraceTag_, nLog::cTagSimple>().fGet()), nullptr);

    auto const errors = log.takeCoreErrors();
    ASSERT_EQ(errors.size(), 1U);
    // The report has an empty text and names the file of the handle, not this test.
    EXPECT_EQ(std::tie(errors[0].text, errors[0].mayThrow, errors[0].module, errors[0].file),
              std::tuple("", true, "xmlparser", "Keel/src/Tag.dec"));
}

int logNested(int depth)
{
    // Nothing here ends the recursion but the limit, beyond which the expression is not evaluated.
    // With a limit of 3, logNested(3) just returns 3, and the records come innermost first: "<3>",
    // "<2>", "<1>".
    KEEL_LOG(sErrorTag_, "<" << logNested(depth + 1) << ">");
    return depth;
}

TEST_F(LogStatement, NestedStatementsKeepTheirRecordsAndStopAtTheLimit)
{
    logNested(0);

    Texts expected;
    for (long depth = nLog::egActiveTag<sErrorTag_>()->fRecursionLimit(); depth > 0; --depth)
        expected.push_back(joined("<", depth, ">"));
    EXPECT_EQ(log.takeTexts(), expected);
    // The statements have put back the current record and the level, so one more would be allowed.
    EXPECT_EQ(iLoggerWrap::hgCurrent(), nullptr);
    EXPECT_TRUE(gRecursionLevelTest(1));
}

// At the deepest level that one thread may reach, another still starts from nothing.
long logNestedThenOnAnotherThread(long depth, bool& otherStartsClean)
{
    // This thread has used up its levels here, so a level shared between threads would stop the
    // other one's statement. Its record is committed before the outer ones, hence first in the
    // list.
    if (depth == nLog::egActiveTag<sErrorTag_>()->fRecursionLimit()) {
        std::thread([&] {
            otherStartsClean = !iLoggerWrap::hgCurrent() && gRecursionLevelTest(1);
            KEEL_LOG(sErrorTag_, "other thread");
        }).join();
        return depth;
    }
    KEEL_LOG(sErrorTag_, logNestedThenOnAnotherThread(depth + 1, otherStartsClean));
    return depth;
}

TEST_F(LogStatement, EachThreadHasItsOwnLevelAndCurrentRecord)
{
    bool otherStartsClean = false;
    logNestedThenOnAnotherThread(0, otherStartsClean);

    Texts expected{"other thread"};
    for (long depth = nLog::egActiveTag<sErrorTag_>()->fRecursionLimit(); depth > 0; --depth)
        expected.push_back(std::to_string(depth));
    EXPECT_EQ(log.takeTexts(), expected);
    EXPECT_TRUE(otherStartsClean);
}

TEST_F(LogStatement, ThrowingValueDiscardsTheRecordEvenIfTheReporterThrows)
{
    auto const write = [] { KEEL_LOG(sErrorTag_, "lost" << failingValue()); };

    EXPECT_THROW(write(), std::range_error);
    log.onCoreError = [](auto const&) { throw std::logic_error("reporter"); };
    // The reporter's logic_error must not replace the exception that the value threw.
    EXPECT_THROW(write(), std::range_error);

    // Two reports but no record: TearDown() fails if a text with "lost" was committed.
    EXPECT_EQ(log.takeCoreErrorTexts(), Texts(2, "Log expression throws."));
    EXPECT_EQ(iLoggerWrap::hgCurrent(), nullptr);
}

TEST_F(LogStatement, ThrowingCommitBecomesAPlainException)
{
    std::pair<char const*, void (*)(LogCapture::Record const&)> const cases[] = {
        {"std::exception", [](auto const&) { throw std::range_error("sink"); }},
        {"RWxmsg", [](auto const&) { throw RWxmsg("sink"); }},
        {"...", [](auto const&) { throw 1; }},
    };
    for (auto const& [kind, sink] : cases) {
        log.onRecord = sink;
        try {
            KEEL_LOG(sErrorTag_, "text");
            ADD_FAILURE() << kind;
        } catch (std::exception const& exception) {
            // The handler would also accept a derived type such as range_error, so the exact type
            // is compared.
            EXPECT_EQ(typeid(exception), typeid(std::exception));
        }
        // The capture stores the record before its callback throws, so the text is there although
        // the commit failed.
        EXPECT_EQ(log.takeTexts(), Texts{"text"});
        EXPECT_EQ(log.takeCoreErrorTexts(),
                  Texts{joined("Log failed. fCommit operation of a logger is not allowed to throw ", kind)});
    }
}

TEST_F(LogStatement, ScopeComesBeforeEachCommitAndASecondCommitIsReported)
{
    struct Scope final : iScope {
        void vBeforeCommit() override
        {
            // Calls one and two let the commit go on. The third throws before it, which is why
            // fAct() runs three times but "twice" is recorded two times.
            if (++calls == 3)
                throw RWxmsg("scope");
        }
        int calls = 0;
    } scope;
    ecOptionalPlacerControlled<nDebugSystem::cState> const state;
    ecLoggerWrapAutomatic<nLog::cLoggerCollector> wrap(&scope, nullptr, "module", "file", 1, 2, state);
    wrap.fRecord().stream << "twice";

    wrap.fAct();
    // A second commit is reported and still carried out.
    wrap.fAct();
    EXPECT_EQ(log.takeCoreErrorTexts(), Texts{"Log failed. Already commited"});
    EXPECT_THROW(wrap.fAct(), std::exception);
    EXPECT_EQ(log.takeCoreErrors().size(), 2U);
    EXPECT_EQ(log.takeTexts(), Texts(2, "twice"));
}

TEST_F(LogStatement, ThrowingFormsCommitFirstAndDifferWhenTheTagIsOff)
{
    EXPECT_THROW(KEEL_LOG_THROW(sErrorTag_, n_debug::cBrokenModuleException),
                 n_debug::cBrokenModuleException);
    // Takes the record away, so the later check finds "wrong 1" alone.
    EXPECT_EQ(log.takeRecords().at(0).file, "tests/keel/LogTest");

    // Counts down to the raising statement, whose line number is part of the log text.
    long const line = __LINE__ + 2;
    try {
        KEEL_LOG_RAISE(sErrorTag_, n_debug::cIllegalUsageException, "wrong " << 1);
        ADD_FAILURE();
    } catch (n_debug::iBrokenModuleException const& exception) {
        EXPECT_EQ(typeid(exception), typeid(n_debug::cIllegalUsageException));
        EXPECT_EQ(exception.vLogText().c_str(),
                  joined("internal error in xmlparser at tests/keel/LogTest:", line, ": wrong 1"));
        // The script text leaves out the place and the message that the log text carries.
        EXPECT_STREQ(exception.vScriptText().c_str(), "internal error in xmlparser");
    }
    EXPECT_EQ(log.takeTexts(), Texts{"wrong 1"});

    // With the tag off, the THROW form still throws, but cRet_ in place of the named exception.
    // The RAISE form goes on without evaluating its message, or failingValue() would end the test.
    EXPECT_THROW(KEEL_LOG_THROW(sTraceTag_, n_debug::cBrokenModuleException), cRet_);
    KEEL_LOG_RAISE(sTraceTag_, n_debug::cIllegalUsageException, failingValue());
}

} // namespace
