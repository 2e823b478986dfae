#include "Placer.h"

#include "KeelTest.h"
#include "Static.h"

#include <set>
#include <stdexcept>

namespace {

using Placer = KeelTest;
using Controlled = ecPlacerEngineControlled<int, false, false>;
using Parallel = ecPlacerEngineParallel<int, false, false>;

static_assert(sizeof(ecOptionalPlacer<Controlled>) == 2 * sizeof(int));

std::string plainForm(int status, void const* engine)
{
    return joined("Enum:", status, "\t*", engine);
}

std::string tabForm(int status, void const* engine)
{
    return "\t" + plainForm(status, engine);
}

constexpr int kUnchanged = -1;

template <class Engine>
struct Step {
    char const* name;
    void (*run)(Engine&);
    std::set<int> accepted;
    decltype(&plainForm) form;
    int after;
};

// Runs each step from each status.
template <class Engine>
void checkSteps(LogCapture& log, std::vector<Step<Engine>> const& steps)
{
    for (auto const& step : steps) {
        for (int const status : {0, 111, 122, 133, 144, 155, 166, 177, 188}) {
            SCOPED_TRACE(joined(step.name, " from ", status));
            nPlacer_qor::ecStorage<Engine> storage;
            Engine* const engine = std::construct_at(storage.fAddress());
            plantStatus<int>(engine, status);
            step.run(*engine);
            EXPECT_EQ(log.takeTexts(),
                      step.accepted.contains(status) ? Texts{} : Texts{step.form(status, engine)});
            if (step.after != kUnchanged) {
                EXPECT_EQ(engine->fStatus(), step.after);
            }
        }
    }
}

// clang-format off
TEST_F(Placer, ControlledStepsReportAWrongStatusAndGoOn)
{
    checkSteps<Controlled>(log, {
        {"begin", [](auto& e) { e.fBeginConstruct(); }, {0, 144, 177}, plainForm, 111},
        {"end", [](auto& e) { e.fEndConstruct(); }, {111}, plainForm, 122},
        {"destruct", [](auto& e) { e.fDestructInternal(); }, {122}, plainForm, 144},
        {"destructor", [](auto& e) { std::destroy_at(&e); }, {0, 122, 144, 177}, plainForm, kUnchanged},
        {"ask", [](auto& e) { EXPECT_EQ(e.fIsConstructed(), e.fStatus() == 122); },
         {0, 122, 144, 177, 188}, tabForm, kUnchanged},
    });
}

TEST_F(Placer, ParallelStepsReportAWrongStatusAndGoOn)
{
    checkSteps<Parallel>(log, {
        {"before", [](auto& e) { e.fBeforeConstructLazy_debug(); }, {111}, tabForm, kUnchanged},
        {"get", [](auto& e) { EXPECT_EQ(static_cast<void*>(e.fGet()), &e); }, {144}, tabForm, kUnchanged},
        {"ask", [](auto& e) { EXPECT_EQ(e.fIsConstructed(), e.fStatus() == 144); },
         {0, 111, 133, 144, 166}, tabForm, kUnchanged},
        {"begin", [](auto& e) { e.fBeginConstruct(); }, {0, 111, 133, 166}, plainForm, 122},
        {"end", [](auto& e) { e.fEndConstruct(); }, {122}, plainForm, 144},
        {"destruct", [](auto& e) { e.fDestructInternal(); }, {144}, plainForm, 166},
        {"destructor", [](auto& e) { std::destroy_at(&e); }, {0, 111, 133, 144, 166}, plainForm, kUnchanged},
    });
}
// clang-format on

// Counts its destructions, and refuses to be built without a counter.
struct Counted {
    explicit Counted(int* counter)
        : destructions(counter)
    {
        if (!counter)
            throw std::invalid_argument("no counter");
    }
    ~Counted() { ++*destructions; }

    int* destructions;
};

TEST_F(Placer, OnlyAnOptionalPlacerDestroysItsObjectAndOnlyABuiltOne)
{
    int destructions = 0;
    {
        ecPlacerEngineControlled<Counted, false, false> engine;
        engine.fConstruct(&destructions);
        ecOptionalPlacerControlled<Counted> const empty;
    }
    EXPECT_EQ(destructions, 0);
    {
        ecOptionalPlacerControlled<Counted> placer;
        EXPECT_THROW(placer.fConstruct(nullptr), std::invalid_argument);
        EXPECT_EQ(placer.fStatus(), 177);
        placer.fConstruct(&destructions);
    }
    EXPECT_EQ(destructions, 1);
}

TEST_F(Placer, MirrorNamesTheTypeOfAnObjectThatIsNotThere)
{
    using Holder =
        nStatic_qor::ecInstantiatorInternalParallelHolder<nFunctor::ecConstantCall<cStringCoeImpl>>;
    ecMirrorPlacer<ecPlacerEngineControlled<Holder, false, true>, true> mirror(
        nStatic_qor::eConstructionRequestNormal);
    std::string const typeRecord =
        joined("*", &mirror, "\ttype:PN11nStatic_qor36ecInstantiatorInternalParallelHolder",
               "IN8nFunctor14ecConstantCallI14cStringCoeImplEEEE");
    EXPECT_EQ(mirror.fGet()->value.fStatus(), 111);

    plantStatus<Holder>(&mirror, 177);
    EXPECT_EQ(static_cast<void*>(mirror.fGet()), &mirror);
    EXPECT_EQ(log.takeTexts(), (Texts{typeRecord, tabForm(177, &mirror)}));

    plantStatus<Holder>(&mirror, 111);
    mirror.fGet();
    EXPECT_EQ(log.takeTexts(), (Texts{tabForm(111, &mirror), typeRecord, tabForm(111, &mirror)}));

    mirror.fCtorInternalX0_templatedef();
    auto const record = log.takeRecords().at(0);
    EXPECT_EQ(std::tie(record.tag, record.file, record.text),
              std::tuple("error", "Keel/src/Placer", joined("*", &mirror)));
}

} // namespace
