// Loads the real plug-in in a child process, and follows it from load to exit.
//
// The dynamic linker prefers this program's definitions to the host's, so the accessors below hear
// of every call. Each prints one line on stderr, and the parent compares the lines.

#include "Load.h"
#include "host/LogControl.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace nLog::nBasic;
using namespace nMainLifetime_qor;

namespace {

using Lines = std::vector<std::string>;

// The plug-in's source files that have a prologue.
constexpr int kFiles = 19;

// Turned on by watch() in a child, after the fork, so the accessors stay silent in the parent and
// in children that merely load.
bool sWatching = false;

// Prints the numbers of the statics that were forced since the last call.
void printForced()
{
    using namespace nLoad_qor;
    using nPolymorph_qor::iTagged;
    // The position in this list, counted from 1, is the number that is printed and that
    // Expected::forces() takes, so a new entry in the middle renumbers those after it. The
    // pointers are read afresh on each call.
    std::array<void const*, 13> const statics{
        tNote::hk,
        etName<int>::hk,
        etName<unsigned>::hk,
        etName<bool>::hk,
        etName<iTagged>::hk,
        etName<tLoggerWrap>::hk,
        etName<nDebugSystem::cState>::hk,
        etName<cMxIniFiles>::hk,
        etName<cMxIniProperties>::hk,
        etName<iTagged::_mcPolymorphNode>::hk,
        etName<tNameHolder>::hk,
        etName<nDescendRoutes::nImplementation_qor::cRouteStateElement>::hk,
        etName<tNameValue>::hk};

    // Starts as all null, so a static is printed the first time its pointer is found set, and
    // again only if the pointer changes.
    static std::array<void const*, statics.size()> sSeen;
    for (std::size_t index = 0; index < statics.size(); ++index) {
        if (sWatching && std::exchange(sSeen[index], statics[index]) != statics[index])
            std::fprintf(stderr, "forced %zu\n", index + 1);
    }
}

void print(std::string const& line)
{
    // Comes first, so that statics forced since the last line are listed before the event that
    // revealed them.
    printForced();
    if (sWatching)
        std::fprintf(stderr, "%s\n", line.c_str());
}

// Calls the host's own Accessor::_().
template <class Accessor>
auto* callHost()
{
    // Turns the type's mangled name into that of its member function. For sErrorTag_,
    // "N4nLog6nBasic10sErrorTag_E" becomes "_ZN4nLog6nBasic10sErrorTag_1_Ev". The replaced last
    // character is the E that closes a nested name, so the accessor must be inside a namespace.
    std::string symbol = std::string("_Z") + typeid(Accessor).name();
    symbol.replace(symbol.size() - 1, 1, "1_Ev");
    // RTLD_NEXT skips this program's own definition; calling Accessor::_() directly would come
    // straight back here.
    return reinterpret_cast<decltype(&Accessor::_)>(dlsym(RTLD_NEXT, symbol.c_str()))();
}

template <class Accessor>
nLifetime_qor::cScope* board(char const* name)
{
    print(name);
    return callHost<Accessor>();
}

// A holder asks for the root just before it changes the count.
template <class Tag>
nStaticTag::cRoot* root()
{
    auto* const tag = static_cast<nLog::cTagSimple*>(callHost<Tag>());
    // The count is the one before the change: the first holder prints 0 when it arrives, and the
    // last one prints 1 when it goes.
    print(std::string(tag->fName()) + ' ' + std::to_string(nStaticTag::esProxy_<Tag>::guCount()));
    return tag;
}

// Prints a record as its tag and its first field.
class Sink : public nLog::iSink {
    void vWrite(nLog::cLoggerCollector const& record) override
    {
        // The fields after the first tab hold addresses, which the parent could not predict. A
        // text without a tab is kept whole.
        std::string const text = record.stream.str();
        print(std::string(record.tag->fName()) + ": " + text.substr(0, text.find('\t')));
    }
};

void watch()
{
    // Static because records still arrive during exit, long after this function has returned.
    static Sink sSink;
    nLog::gSetSink(&sSink);
    nLog::gSetTagActive("trace", true);
    sWatching = true;
}

void* load(char const* path)
{
    void* const module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    // The message goes to stderr even when nothing is watched, so a failed load also fails the
    // tests that expect no output.
    if (!module)
        std::fprintf(stderr, "%s\n", dlerror());
    print("loaded");
    return module;
}

void buildNode()
{
    // Needs a loaded module that has forced static 1, which CORE_MODULE alone does not do; until
    // then hk is not set.
    nLifetime_qor::iNote& note = nLoad_qor::tNote::hk->instance;
    note.v_iNote();
}

// The lines that a child writes on stderr while it runs `program` and exits.
Lines runInChild(void (*program)())
{
    // Has to precede the fork, so that the child inherits the redirected stderr.
    testing::internal::CaptureStderr();
    // Otherwise the child would hold a copy of the parent's buffered output and write it a second
    // time on exit.
    std::fflush(nullptr);
    pid_t const child = fork();
    if (child == 0) {
        program();
        // Runs the exit handlers, whose releases the tests wait for, and keeps the child from
        // going on with the parent's tests.
        std::exit(0);
    }
    // Stays nonzero if waitpid() reports nothing, so the check below fails.
    int status = -1;
    waitpid(child, &status, 0);
    std::istringstream output(testing::internal::GetCapturedStderr());
    EXPECT_EQ(status, 0) << output.str();

    Lines lines;
    for (std::string line; std::getline(output, line);)
        lines.push_back(line);
    return lines;
}

// Builds the lines to expect, keeping count of the holders of each tag.
class Expected {
public:
    Expected& then(Lines const& more)
    {
        lines.insert(lines.end(), more.begin(), more.end());
        return *this;
    }

    Expected& prologues(int files)
    {
        // The end is fixed before mHolders moves, and mHolders is also the count printed. From 0,
        // prologues(2) expects the eight tags with 0, then again with 1.
        for (int const end = mHolders + files; mHolders < end; ++mHolders) {
            then({"configuration", "process", "first thread", "general", "scope"});
            for (char const* tag : kTags)
                addCount(tag);
        }
        return *this;
    }

    Expected& releases(int files)
    {
        // Prints before it decrements, as a holder does: from 19, releases(18) expects the counts
        // 19 down to 2 and leaves 1.
        for (int const end = mHolders - files; mHolders > end; --mHolders)
            std::for_each(kTags.rbegin(), kTags.rend(), [this](char const* tag) { addCount(tag); });
        return *this;
    }

    Expected& forces(std::initializer_list<int> statics)
    {
        for (int const number : statics) {
            // Static 1 is the note holder. Its constructor asks for the scope and writes two
            // traces before its pointer can be seen as set.
            if (number == 1)
                then({"scope"}).noteTrace("ctor").noteTrace("ctor");
            then({"forced " + std::to_string(number)});
        }
        return *this;
    }

    Expected& forcesAll() { return forces({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}); }
    Expected& noteTrace(std::string const& event)
    {
        return then({"trace: nLifetime:ecNoteHolderSynch:" + event});
    }

    Lines lines;

private:
    // In the order in which a file takes its tags; releases() walks it backwards.
    static constexpr std::array kTags{"error", "error-performance", "incomplete", "execution",
                                      "trace", "trace-debug-info",  "warning",    "warning-performance"};

    void addCount(std::string const& tag) { then({tag + ' ' + std::to_string(mHolders)}); }

    int mHolders = 0;
};

TEST(Load, FirstFileForcesTheStaticsAndExitUndoesAllInReverse)
{
    Expected expected;
    expected.prologues(1).forcesAll().prologues(kFiles - 1).then({"loaded"});
    // The note is built after the first file's prologue and before the others, so on exit it goes
    // between them. The first file still holds the trace tag then, which is why the dtor record
    // can be written.
    expected.releases(kFiles - 1).noteTrace("dtor").releases(1);

    Lines const lines = runInChild([] {
        watch();
        load(PLUGIN);
    });
    EXPECT_EQ(lines, expected.lines);
}

TEST(Load, PlugInBuildsNoStaticThatAnotherModuleHasBuilt)
{
    Expected expected;
    // The other module has forced all thirteen, so the plug-in's files add their prologues and
    // nothing else.
    expected.prologues(1).forcesAll().then({"loaded"}).prologues(kFiles).then({"loaded"});
    expected.releases(kFiles).noteTrace("dtor").releases(1);

    Lines const lines = runInChild([] {
        watch();
        load(FULL_MODULE);
        load(PLUGIN);
    });
    EXPECT_EQ(lines, expected.lines);
}

TEST(Load, CoreEpilogueLeavesSixStaticsToTheNextFile)
{
    Expected expected;
    expected.prologues(1).forces({2, 3, 4, 6, 7, 11, 13}).then({"loaded"});
    // The second file finds seven statics set and forces the remaining six. The note is among them
    // and so younger than both prologues, hence its dtor comes before either file's releases.
    expected.prologues(1).forces({1, 5, 8, 9, 10, 12}).then({"loaded"}).noteTrace("dtor").releases(2);

    Lines const lines = runInChild([] {
        watch();
        load(CORE_MODULE);
        load(FULL_MODULE);
    });
    EXPECT_EQ(lines, expected.lines);
}

TEST(Load, ScopeDestroysTheNodeBeforeItsHolderGoes)
{
    Expected expected;
    expected.prologues(1).forcesAll().then({"loaded"});
    expected.noteTrace("construct").then({"hierarchy: nHierarchy:iNode:ctor{}"});
    // The scope ends first on exit and destroys the node, so the holder then has one dtor record
    // to write and not two.
    expected.noteTrace("destruct").then({"hierarchy: nHierarchy:iNode:dtor"}).noteTrace("dtor").releases(1);

    Lines const lines = runInChild([] {
        watch();
        nLog::gSetTagActive("hierarchy", true);
        load(FULL_MODULE);
        buildNode();
    });
    EXPECT_EQ(lines, expected.lines);
}

TEST(Load, OrdinaryProcessWritesNothing)
{
    // Without watch() the default sink is in place, so an unexpected record would appear as a
    // line.
    EXPECT_EQ(runInChild([] { load(PLUGIN); }), Lines{});
    EXPECT_EQ(runInChild([] { dlclose(load(PLUGIN)); }), Lines{});

    Lines const reloaded = runInChild([] {
        dlclose(load(PLUGIN));
        void* const again = load(PLUGIN);
        // After a reload the note must be usable again, and the second close must leave nothing
        // that exit would trip over.
        buildNode();
        dlclose(again);
    });
    EXPECT_EQ(reloaded, Lines{});
}

} // namespace

// Asked before each static is forced, which shows the statics one at a time.
nStatic_qor::tActivationSectionStatus__debug_compiler::_ht nStatic_qor::gActivationSectionStatus_debug()
{
    // Printing before the answer catches the static forced just before this call; otherwise
    // several would show up together at the next event.
    printForced();
    return tActivationSectionStatus__debug_compiler::eNotActivated;
}

// clang-format off
nLifetime_qor::cScope* guConfigurationBoard_::_() { return board<guConfigurationBoard_>("configuration"); }
nLifetime_qor::cScope* guProcessBoard_::_()       { return board<guProcessBoard_>("process"); }
nLifetime_qor::cScope* guFirstThreadBoard_::_()   { return board<guFirstThreadBoard_>("first thread"); }
nLifetime_qor::cScope* guGeneralBoard_::_()       { return board<guGeneralBoard_>("general"); }
nLifetime_qor::cScope* guScope_::_()              { return board<guScope_>("scope"); }

// Each accessor passes its own type, because callHost() derives from it the symbol to look up and
// root() the count to print.
nStaticTag::cRoot* sErrorTag_::_()              { return root<sErrorTag_>(); }
nStaticTag::cRoot* sErrorPerformanceTag_::_()   { return root<sErrorPerformanceTag_>(); }
nStaticTag::cRoot* sIncompleteTag_::_()         { return root<sIncompleteTag_>(); }
nStaticTag::cRoot* sExecutionTag_::_()          { return root<sExecutionTag_>(); }
nStaticTag::cRoot* sTraceTag_::_()              { return root<sTraceTag_>(); }
nStaticTag::cRoot* sTraceDebugInfoTag_::_()     { return root<sTraceDebugInfoTag_>(); }
nStaticTag::cRoot* sWarningTag_::_()            { return root<sWarningTag_>(); }
nStaticTag::cRoot* sWarningPerformanceTag_::_() { return root<sWarningPerformanceTag_>(); }
// clang-format on
