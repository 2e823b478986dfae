/*
 * Checks how values become text, first through the inserter behind the log statement and then
 * through the formatter. A value that fails to render is reported as a core error, replaced by a
 * marker with the exception's message, and reported once more. The Inserter tests make these steps
 * fail one after another, by a reporter that throws or a stream that cannot be written, and
 * compare what is left in the stream with the reports. The formatter joins its arguments as fields
 * and leaves % signs alone.
 */
#include "LogBuild.h"

#include "KeelTest.h"
#include "Log.dec.h"

#include <algorithm>
#include <stdexcept>

namespace {

using nLog::nBasic::sErrorTag_;

// A value whose rendering throws `thrown`.
template <class Thrown>
struct Failing {
    Thrown thrown;
    friend std::ostream& operator<<(std::ostream&, Failing const& value) { throw value.thrown; }
};

char const* const kThrows = "Log expression parse throws";
char const* const kThrew = "Log expression parse threw";

class Inserter : public KeelTest {
protected:
    void insertFailingValue()
    {
        using Value = Failing<std::range_error>;
        // Calls the inserter without a log statement around it, so the test can prepare the stream
        // and see an exception that escapes.
        nLog::cLoggerCollector_fOperatorShiftImpl_<Value>::_(stream, Value{std::range_error("boom")});
    }

    void makeReporterThrowOn(Texts const& texts)
    {
        // Holds its own copy of the texts, since it is called after this function has returned.
        // The report is recorded even when this throws.
        log.onCoreError = [texts](LogCapture::CoreError const& error) {
            if (std::ranges::count(texts, error.text) != 0)
                throw std::logic_error("reporter");
        };
    }

    nLog::cStreamCollector stream;
};

TEST_F(Inserter, WritesEachKindOfValue)
{
    enum Status : int {};
    char* const null = nullptr;
    char const cutShort[] = {'a', '\0', 'b', '\0'};
    void const* const address = this;

    KEEL_LOG(sErrorTag_, null << cutShort << cStringCoeImpl("c") << -7);
    KEEL_LOG(sErrorTag_, ecEnumValueReflection_debug(Status{122}) << ecEnumValueReflection_debug(Status{-1}));
    KEEL_LOG(sErrorTag_, address);
    // An empty string writes nothing and the rest goes on, but after a default-constructed one no
    // more text arrives, so "lost" is missing.
    KEEL_LOG(sErrorTag_, "kept" << cStringCoeImpl("") << "," << cStringCoeImpl() << "lost");

    EXPECT_EQ(log.takeTexts(), (Texts{"<NullChar*>ac-7", "Enum:122Enum:-1", joined(address), "kept,"}));
}

TEST_F(Inserter, FailingValueCostsOnlyItsOwnText)
{
    KEEL_LOG(sErrorTag_,
             Failing<std::range_error>{std::range_error("boom")} << "," << Failing<int>{1} << ".");

    // A standard exception shows its message and an int shows "...". The text around both values
    // survives.
    EXPECT_EQ(log.takeTexts(), Texts{"<expression parse throws>(boom),<expression parse throws>(...)."});
    EXPECT_EQ(log.takeCoreErrorTexts(), (Texts{kThrows, kThrew, kThrows, kThrew}));
}

TEST_F(Inserter, SurvivesAThrowingFirstReport)
{
    makeReporterThrowOn({kThrows});
    insertFailingValue();

    EXPECT_EQ(stream.str(), "<expression parse throws>(boom)");
    Texts reports;
    for (auto const& error : log.takeCoreErrors())
        reports.push_back(joined(error.file, " ", error.mayThrow, " ", error.text));
    // The throw from the first report is itself reported, this time with mayThrow 0, and the
    // marker is written as usual.
    EXPECT_EQ(reports, (Texts{"Keel/src/LogBuild 1 Log expression parse throws",
                              "Keel/src/LogBuild 0 core error message throws",
                              "Keel/src/LogBuild 1 Log expression parse threw"}));
}

TEST_F(Inserter, SecondThrowingReportTakesTheFirstExceptionsPlace)
{
    makeReporterThrowOn({kThrows, "core error message throws"});
    insertFailingValue();

    // The second throw skips the marker, and the message is now that of the reporter's exception
    // and not "boom".
    EXPECT_EQ(stream.str(), "(reporter)");
    EXPECT_EQ(log.takeCoreErrors().size(), 3U);
}

TEST_F(Inserter, SurvivesAMarkerThatCannotBeWritten)
{
    stream.setstate(std::ios::badbit);
    // The mask holds failbit alone, so badbit raises nothing yet. The next write finds the stream
    // bad, sets failbit and throws.
    stream.exceptions(std::ios::failbit);
    log.onCoreError = [this](LogCapture::CoreError const& error) {
        if (error.text == kThrew)
            stream.clear();
    };
    insertFailingValue();

    EXPECT_EQ(stream.str(), "(boom)");
    EXPECT_EQ(log.takeCoreErrorTexts(), (Texts{kThrows, "Log expression parse throws again", kThrew}));
}

TEST_F(Inserter, ThrowingLastReportEscapes)
{
    makeReporterThrowOn({kThrew});
    // No handler surrounds the last report, so its exception reaches the caller.
    EXPECT_THROW(insertFailingValue(), std::logic_error);
    EXPECT_EQ(log.takeCoreErrorTexts(), (Texts{kThrows, kThrew}));
}

std::string format(auto const&... values)
{
    return nLog::nDeprecated1::nImplementation_qor::gFormatString_::_(values...).c_str();
}

TEST(Formatter, SubstitutesNothingAndEndsEachFieldWithATab)
{
    char* const null = nullptr;
    EXPECT_EQ(format("argc=%d", 3U), "argc=%d\t3\t");
    EXPECT_EQ(format("%s.%s", "document", "createElement", null),
              "%s.%s\tdocument\tcreateElement\t<NullChar*>\t");
    // An empty literal is still a field and gets its tab; a default-constructed string gives no
    // field at all.
    EXPECT_EQ(format(""), "\t");
    EXPECT_EQ(format(cStringCoeImpl("text")), "text\t");
    EXPECT_EQ(format(cStringCoeImpl()), "");
}

TEST(Formatter, OnlyTheFormsWithArgumentsObeyTheSwitch)
{
    nLog::nDeprecated1::zFormatStringType_patch::gSetRegular(false);
    EXPECT_EQ(format("%d", 1), "");
    EXPECT_EQ(format("text"), "text\t");
    // The switch is static and would otherwise stay off for later tests.
    nLog::nDeprecated1::zFormatStringType_patch::gSetRegular(true);
}

} // namespace
