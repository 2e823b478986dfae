#include "Static.h"

#include "KeelTest.h"

#include <atomic>
#include <chrono>
#include <latch>
#include <stdexcept>
#include <thread>

namespace {

using namespace nStatic_qor;
using namespace nTypeId_stdx::nImplementation_qor;
using Check = cConstructionCheck_debug_templatedef<void>;

// The layout on which all modules agree.
static_assert(sizeof(Check) == 2 * sizeof(void*));
static_assert(sizeof(tNameStatic) == 8 * sizeof(void*));

constexpr auto kInvalidRequest = cConstructionRequest_debug{3};

using ConstructionCheck = KeelTest;

TEST_F(ConstructionCheck, ReportsEveryStepInTheWrongState)
{
    // After construction: a = fAfterConstruction, c = fAssertConstructed, b = fBeforeDestruction,
    // ~ = the destructor, 0 = the storage is wiped. Expected are the records of the last step.
    std::pair<std::string, Texts> const cases[] = {
        {"a", {}},
        {"ac", {}},
        {"acb", {}},
        {"acb~", {}},
        {"c", {"in construction", "not constructed"}},
        {"b", {"in construction", "not constructed"}},
        {"~", {"in construction", "not destructed"}},
        {"aa", {"not in construction", "already constructed"}},
        {"a~", {"not destructed", "already constructed"}},
        {"aba", {"not in construction", "in destruction"}},
        {"abc", {"not constructed", "in destruction"}},
        {"ab~a", {"not in construction", "already destructed"}},
        {"ab~c", {"not constructed", "already destructed"}},
        {"ab~~", {"already destructed", "not destructed"}},
        {"0c", {"not constructed"}},
    };
    for (auto [steps, expected] : cases) {
        nPlacer_qor::ecStorage<Check> storage;
        Check* const check = std::construct_at(storage.fAddress(), eConstructionRequestForced);
        EXPECT_EQ(log.takeTexts(), Texts{});
        for (char const step : steps) {
            log.takeRecords();
            switch (step) {
            case 'a': check->fAfterConstruction(); break;
            case 'c': check->fAssertConstructed(); break;
            case 'b': check->fBeforeDestruction(); break;
            case '~': std::destroy_at(check); break;
            default: storage = {};
            }
        }
        for (std::string& text : expected)
            text.insert(0, "Instance ");
        EXPECT_EQ(log.takeTexts(), expected) << steps;
    }
}

// Everything is inlined here, so that the optimiser sees the object's life end with the store.
[[gnu::flatten, gnu::noinline]] void liveAndDie(Check* storage)
{
    Check* const check = std::construct_at(storage, eConstructionRequestNormal);
    check->fAfterConstruction();
    check->fBeforeDestruction();
    std::destroy_at(check);
}

TEST_F(ConstructionCheck, LastStateReachesTheStorage)
{
    nPlacer_qor::ecStorage<Check> storage;
    liveAndDie(storage.fAddress());
    EXPECT_EQ(*reinterpret_cast<std::uintptr_t volatile*>(&storage),
              reinterpret_cast<std::uintptr_t>(&storage) + 1003);
}

TEST_F(ConstructionCheck, RequestsFollowTheActivationStatus)
{
    struct Case {
        int status;
        cConstructionRequest_debug onDemand;
        Texts onDemandRecords;
        Texts forcedRecords;
    };
    for (Case const& c :
         {Case{2, eConstructionRequestExpectConstructed, {}, {"Enum:2"}},
          Case{5, eConstructionRequestNormal, {"Enum:5"}, {}}, Case{4, eConstructionRequestNormal, {}, {}},
          Case{0, eConstructionRequestNormal, {}, {}}}) {
        gSetActivationSectionStatus_debug(tActivationSectionStatus__debug_compiler::_ht{c.status});
        EXPECT_EQ(gConstructionRequestForcedActivation_debug(), c.onDemand);
        EXPECT_EQ(log.takeTexts(), c.onDemandRecords);
        EXPECT_EQ(gConstructionRequestForce_debug(), eConstructionRequestForced);
        EXPECT_EQ(log.takeTexts(), c.forcedRecords);
    }
}

using ProcessStatic = KeelTest;

TEST_F(ProcessStatic, InvalidRequestThrowsAndTheNextCallBuildsAgain)
{
    nTaggedData_qor::eiX0<struct Retried, tNameStatic> accessor;

    EXPECT_THROW(accessor.vGetZ1_compiler(false, kInvalidRequest), n_debug::cBrokenModuleException);
    auto const record = log.takeRecords().at(0);
    EXPECT_EQ(std::tie(record.file, record.text), std::tuple("Keel/src/Static", ""));

    nLog::gSetTagActive("error", false);
    EXPECT_THROW(accessor.vGetZ1_compiler(false, kInvalidRequest), nLog::nImplementation_qor::cRet_);
    nLog::gSetTagActive("error", true);

    auto* const built = accessor.vGetZ1_compiler(false, eConstructionRequestExpectConstructed);
    EXPECT_EQ(log.takeTexts(), Texts{"Instance expected be constructed"});
    EXPECT_EQ(accessor.vGetZ1_compiler(false, kInvalidRequest), built);
}

TEST_F(ProcessStatic, ThreadsThatAskAtOnceComputeTheNameOnce)
{
    static tNameStatic const sName(eConstructionRequestNormal);
    static std::atomic<int> sComputations;
    auto* const slowFactory = +[] {
        ++sComputations;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return egNameInitialization_<int>::_();
    };

    std::latch start(2);
    auto const ask = [&] {
        start.arrive_and_wait();
        EXPECT_STREQ(sName.fGet(slowFactory)().c_str(), "Pi");
        EXPECT_STREQ(nTypeId_stdx::egName_<unsigned>::_().c_str(), "Pj");
    };
    std::thread other(ask);
    ask();
    other.join();

    EXPECT_EQ(sComputations, 1);
}

TEST_F(ProcessStatic, FailedComputationReleasesTheLockAndIsTriedAgain)
{
    static tNameStatic const sName(eConstructionRequestNormal);

    EXPECT_THROW(sName.fGet(+[]() -> cStringCoeImpl { throw std::bad_alloc(); }), std::bad_alloc);
    std::thread([] { EXPECT_STREQ(sName.fGet(&egNameInitialization_<bool>::_)().c_str(), "Pb"); }).join();

    void const* const valuePlacer = reinterpret_cast<std::byte const*>(&sName) + sizeof(Check);
    EXPECT_EQ(log.takeTexts(), Texts{joined("\tEnum:133\t*", valuePlacer)});
}

TEST_F(ProcessStatic, SingleThreadedProcessNamesATypeWithoutOne)
{
    // In this status the building of a static shows as a record.
    gSetActivationSectionStatus_debug(tActivationSectionStatus__debug_compiler::eActivated);

    gIsMultithread_::hgSet(false);
    EXPECT_STREQ(nTypeId_stdx::egName_<double>::_().c_str(), "Pd");
    EXPECT_EQ(log.takeTexts(), Texts{});

    gIsMultithread_::hgSet(true);
    EXPECT_STREQ(nTypeId_stdx::egName_<double>::_().c_str(), "Pd");
    EXPECT_EQ(log.takeTexts(), Texts{"Instance expected be constructed"});

    gSetActivationSectionStatus_debug(tActivationSectionStatus__debug_compiler::eNotActivated);
}

} // namespace
