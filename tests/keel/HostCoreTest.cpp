/*
 * Checks the logging and lifetime core without the KeelTest fixture: the tag table, the lines that
 * reach stderr by default, and the order in which a scope destroys its objects. The stderr test
 * runs in a forked child. Switching "hierarchy" on there leaves the parent alone, where the first
 * test wants all tags but "error" off.
 */
#include "KeelTest.h"
#include "Log.dec.h"
#include "host/Scope.h"

#include <cstdlib>

namespace {

template <class... Tags>
Texts namesOf()
{
    return {std::string(static_cast<nLog::cTagSimple*>(Tags::_())->fName())...};
}

TEST(HostCore, EachTagHasItsNameAndOnlyErrorStartsOn)
{
    using namespace nLog::nBasic;
    Texts const names =
        namesOf<sErrorTag_, sErrorPerformanceTag_, sIncompleteTag_, sExecutionTag_, sTraceTag_,
                sTraceDebugInfoTag_, sWarningTag_, sWarningPerformanceTag_, nHierarchy_qor::sTraceTag_>();

    EXPECT_EQ(nLog::gTagNames(), names);
    for (std::string const& name : names)
        EXPECT_EQ(nLog::gIsTagActive(name), name == "error") << name;
    EXPECT_FALSE(nLog::gSetTagActive("errors", true));
}

TEST(HostCore, WritesOneLineOnStderrByDefault)
{
    auto const write = [] {
        nLog::gSetTagActive("hierarchy", true);
        KEEL_LOG(nHierarchy_qor::sTraceTag_, "a\tb\nc");
        n_debug::nCoreError::gReport("fault");
        // Skips exit handlers, whose output could follow the two lines and break the match at the
        // closing $.
        std::_Exit(0);
    };
    EXPECT_EXIT(write(), testing::ExitedWithCode(0),
                "^\\[hierarchy\\] xmlparser tests/keel/HostCoreTest:[0-9]+ thread [0-9a-f]+: a\tb\\\\nc\n"
                "\\[core error\\] xmlparser tests/keel/HostCoreTest:[0-9]+ thread [0-9a-f]+: fault\n$");
}

TEST(HostCore, ScopeDestroysLastFirstAndOnce)
{
    // Static because a local class cannot use the function's automatic variables.
    static std::string sOrder;
    struct Object final : nLifetime_qor::iConstructed {
        void vDestruct_iConstructed() override { sOrder += name; }
        char name = '?';
    } first, second;
    first.name = '1';
    second.name = '2';

    nLifetime_qor::cScope scope;
    scope.fAddConstructed(first);
    scope.fAddConstructed(second);
    scope.fEnd();
    // Ending again must find nothing left, or the order would read "2121".
    scope.fEnd();
    EXPECT_EQ(sOrder, "21");
}

} // namespace
