/*
 * Follows a holder that builds one object inside itself on v_iNote() and enlists with a scope,
 * whose fEnd() destroys that object. The tests read these steps from the log: event() gives the
 * text expected for a step, and a record left untaken fails the test in TearDown(). The holders
 * share the static scope of TestScope, so a holder has to leave it when destroyed, before a later
 * test ends the scope again. The last tests look at the node itself, its dump and its destructor.
 */
#include "Lifetime.h"

#include "KeelTest.h"

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

using nHierarchy_qor::iNode;
using Node = nPolymorph_qor::iTagged::_mcPolymorphNode;

struct TestScope {
    static nLifetime_qor::cScope* _()
    {
        static nLifetime_qor::cScope sScope;
        return &sScope;
    }
};

// A noted object whose construction a test can interfere with.
struct alignas(std::int32_t) Noted {
    // An unset function throws std::bad_function_call here, so a test sets one before the first
    // v_iNote().
    Noted() { onConstruction(); }
    static inline std::function<void()> onConstruction;
};

template <class T>
class NoteTest : public KeelTest {
protected:
    using Holder = nLifetime_qor::ecNoteHolderSynch<T, ecCallerValue<TestScope>>;

    std::string event(char const* name, void const* holderAddress = nullptr) const
    {
        return joined("nLifetime:ecNoteHolderSynch:", name, "\t*", holderAddress ? holderAddress : address,
                      "\t*", TestScope::_(), "\t", typeid(T*).name());
    }

    std::unique_ptr<Holder> holder = std::make_unique<Holder>();
    // Kept apart because events are still expected after holder.reset(), when get() gives null.
    void* const address = holder.get();
    // The object's storage begins three pointers into the holder, at byte 24 where a pointer has 8
    // bytes.
    void* const placer = static_cast<void**>(address) + 3;
};

using NodeNote = NoteTest<Node>;
using Note = NoteTest<Noted>;

// Each holder's node goes with the holder or with the scope, and no other holder's does.
TEST_F(NodeNote, AHolderTakesOnlyItsOwnNodeAway)
{
    auto other = std::make_unique<Holder>();
    // Built before the reset: afterwards other.get() is null, which event() replaces with the
    // fixture's own holder.
    Texts const otherEnds = {event("destruct", other.get()), event("dtor", other.get())};
    other->v_iNote();
    holder->v_iNote();
    nLog::gSetTagActive("trace", true);

    holder.reset();
    // A node that still stands gives two dtor records, the trace and a report that also comes with
    // tracing off. A node already destroyed gives the trace alone.
    EXPECT_EQ(log.takeTexts(), (Texts{event("dtor"), event("dtor")}));
    TestScope::_()->fEnd();
    other.reset();
    EXPECT_EQ(log.takeTexts(), otherEnds);
}

TEST_F(NodeNote, BuildsItsNodeOnceAndTheScopeDestroysIt)
{
    nLog::gSetTagActive("trace", true);
    nLog::gSetTagActive("hierarchy", true);
    std::string const node =
        joined("\t( *", placer, ";)\tiNode{", placer,
               ": 0 [4^ 0:[0^], 1:[0^], 2:[0^], 3:[0^],] }\tPN14nPolymorph_qor7iTaggedE");
    EXPECT_TRUE(event("").ends_with("\tPN14nPolymorph_qor7iTagged16_mcPolymorphNodeE"));

    holder->v_iNote();
    holder->v_iNote();
    EXPECT_EQ(log.takeTexts(), (Texts{event("construct"), "nHierarchy:iNode:ctor{}" + node}));

    TestScope::_()->fEnd();
    EXPECT_EQ(log.takeTexts(), (Texts{event("destruct"), "nHierarchy:iNode:dtor" + node}));

    // Ending the scope destroys the node but leaves the holder enlisted; the holder's own
    // destructor takes it off.
    EXPECT_EQ(TestScope::_()->fHolderCount(), 1);
    holder.reset();
    EXPECT_EQ(TestScope::_()->fHolderCount(), 0);
    EXPECT_EQ(log.takeTexts(), Texts{event("dtor")});
}

TEST_F(NodeNote, ReportsANodeThatIsRebuiltOrOutlivesItsHolder)
{
    holder->v_iNote();
    TestScope::_()->fEnd();
    holder->v_iNote();
    holder.reset();
    TestScope::_()->fEnd(); // Must not come back to the dead holder.

    EXPECT_EQ(log.takeTexts(), (Texts{event("unused"), event("dtor")}));
}

TEST_F(Note, FailedConstructionIsLoggedAndTriedAgain)
{
    Noted::onConstruction = [] { throw std::range_error("x"); };
    EXPECT_THROW(holder->v_iNote(), std::range_error);
    EXPECT_EQ(log.takeTexts(), Texts{event("construct throw") + "\tx"});

    Noted::onConstruction = [] { throw 1; };
    EXPECT_THROW(holder->v_iNote(), int);
    // The retry is reported as "unused" before it fails, and an int has no message to append.
    EXPECT_EQ(log.takeTexts(), (Texts{event("unused"), event("construct throw")}));
}

TEST_F(Note, CallDuringConstructionReturnsAndAReservedStatusIsReported)
{
    // Enters the same holder from inside the constructor; building there once more would recurse
    // without end.
    Noted::onConstruction = [this] { holder->v_iNote(); };
    // Its alignment makes the empty Noted 4 bytes long, so the status lands at offset 4 of the
    // placer. It must be there before the first call reads it.
    plantStatus<Noted>(placer, 155);
    holder->v_iNote();
    TestScope::_()->fEnd();

    std::string const status = joined("Enum:155\t*", placer);
    EXPECT_EQ(log.takeTexts(), (Texts{"\t" + status, event("unused"), status}));
}

using HierarchyNode = KeelTest;

TEST_F(HierarchyNode, DumpShowsEntriesSlotsAndRecords)
{
    iNode node("name");
    node.counter = 2;
    node.positions.resize(2);
    node.positions[0].slots = {{{true, this, 5}, {false, &node, 10}}};

    // The number before ^ counts the entries that follow, and a record's flag shows as ! for true
    // and * for false.
    EXPECT_EQ(gToString_debug(node), joined("iNode{", &node, ": 2 [2^ 0:[1^ 0:[2^ 0:{ !", this,
                                            ", 5 }, 1:{ *", &node, ", 10 },],], 1:[0^],] }"));
}

TEST_F(HierarchyNode, DeletesItsSolutionsLastFirstEvenInAWrongState)
{
    struct Solution : nHierarchy_qor::iSolution {
        ~Solution() override { KEEL_LOG(nLog::nBasic::sErrorTag_, "deleted " << this); }
    };
    auto node = std::make_unique<iNode>("name");
    void const* const first = node->solutions.emplace_back(std::make_unique<Solution>()).get();
    // An empty entry gets its removal record too, but no deletion follows it.
    void const* const none = node->solutions.emplace_back().get();
    void const* const last = node->solutions.emplace_back(std::make_unique<Solution>()).get();
    std::string const removal = joined("nHierarchy:iNode:dtor\tremove solution\t*", node.get(), "\t*");
    // Taken while the node still exists, since its destructor writes the same dump.
    std::string const trace =
        joined("nHierarchy:iNode:dtor\t( *", node.get(), ";)\t", gToString_debug(*node), "\tname");

    nLog::gSetTagActive("hierarchy", true);
    // Wrong for a finished node. It costs one more record, the empty text expected first, but the
    // solutions are still deleted.
    node->state = iNode::eInConstruction;
    node.reset();

    EXPECT_EQ(log.takeTexts(),
              (Texts{"", trace, joined(removal, last), joined("deleted ", last), joined(removal, none),
                     joined(removal, first), joined("deleted ", first)}));
}

} // namespace
