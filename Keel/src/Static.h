// Process-wide statics: the check that follows one through its life, the accessor that builds it
// once for all modules, and the type names that are kept in such statics.
// Whichever module builds a static first builds it for all, so the layouts here are fixed.
#pragma once

#include "Functor.h"
#include "Log.dec.h"
#include "Placer.h"
#include "host/Initialization.h"
#include "host/String.h"

#include <cstdint>
#include <source_location>
#include <typeinfo>
#include <utility>

// Default visibility, here and on every type that these templates are instantiated over, is what
// makes the dynamic linker bind every module to the same statics.
#pragma GCC visibility push(default)

namespace nStatic_qor {

enum cConstructionRequest_debug : std::intptr_t {
    eConstructionRequestNormal,            // On first use.
    eConstructionRequestForced,            // By a static initialiser, at load.
    eConstructionRequestExpectConstructed, // At a time when the static should exist already.
};

// The request of the static initialisers.
inline cConstructionRequest_debug gConstructionRequestForce_debug()
{
    using nLog::nBasic::sErrorTag_;
    if (nLog::egActiveTag<sErrorTag_>()
        && gActivationSectionStatus_debug() == tActivationSectionStatus__debug_compiler::eActivated)
        KEEL_LOG(sErrorTag_, ecEnumValueReflection_debug(gActivationSectionStatus_debug()));
    return eConstructionRequestForced;
}

// The request for a static that is built on demand.
inline cConstructionRequest_debug gConstructionRequestForcedActivation_debug()
{
    using tStatus = tActivationSectionStatus__debug_compiler;
    switch (gActivationSectionStatus_debug()) {
    case tStatus::eActivated: return eConstructionRequestExpectConstructed;
    case tStatus::eNotActivated:
    case tStatus::eInActivation:
    case tStatus::eInDeactivation:
    case tStatus::eDeactivated: return eConstructionRequestNormal;
    }
    KEEL_LOG(nLog::nBasic::sErrorTag_, ecEnumValueReflection_debug(gActivationSectionStatus_debug()));
    return eConstructionRequestNormal;
}

// Reports each step in a static's life that is made in the wrong state, and lets it go on.
template <class>
class cConstructionCheck_debug_templatedef {
public:
    // Throws if the request is none of the three known ones.
    explicit cConstructionCheck_debug_templatedef(cConstructionRequest_debug request)
    {
        fEnter(eInstanceInConstruction);
        switch (request) {
        case eConstructionRequestNormal: return;
        case eConstructionRequestForced:
            if (mForcedCount++ != 0)
                KEEL_LOG(nLog::nBasic::sErrorTag_, "Instance forced constructed"
                                                       << "\t" << mForcedCount);
            return;
        case eConstructionRequestExpectConstructed:
            KEEL_LOG(nLog::nBasic::sErrorTag_, "Instance expected be constructed");
            return;
        }
        KEEL_LOG_THROW(nLog::nBasic::sErrorTag_, n_debug::cBrokenModuleException);
    }

    cConstructionCheck_debug_templatedef(cConstructionCheck_debug_templatedef const&) = delete;
    cConstructionCheck_debug_templatedef& operator=(cConstructionCheck_debug_templatedef const&) = delete;

    ~cConstructionCheck_debug_templatedef()
    {
        hgReportIf(fIs(eInstanceInConstruction), "Instance in construction");
        hgReportIf(fIs(eInstanceDestructed), "Instance already destructed");
        hgReportIf(!fIs(eInstanceInDestruction), "Instance not destructed");
        hgReportIf(fIs(eInstanceConstructed), "Instance already constructed");
        fEnter(eInstanceDestructed);
    }

    void fAfterConstruction()
    {
        hgReportIf(!fIs(eInstanceInConstruction), "Instance not in construction");
        hgReportIf(fIs(eInstanceConstructed), "Instance already constructed");
        fAssertAlive();
        fEnter(eInstanceConstructed);
    }

    void fAssertConstructed() const
    {
        hgReportIf(fIs(eInstanceInConstruction), "Instance in construction");
        hgReportIf(!fIs(eInstanceConstructed), "Instance not constructed");
        fAssertAlive();
    }

    void fBeforeDestruction()
    {
        fAssertConstructed();
        fEnter(eInstanceInDestruction);
    }

private:
    // Offsets from the check's own address, so that stray or copied bytes name no state.
    enum htState : std::uintptr_t {
        eInstanceInConstruction = 1000,
        eInstanceConstructed,
        eInstanceInDestruction,
        eInstanceDestructed,
    };

    std::uintptr_t fWord(htState state) const { return reinterpret_cast<std::uintptr_t>(this) + state; }
    bool fIs(htState state) const { return mState == fWord(state); }
    void fEnter(htState state) { mState = fWord(state); }

    void fAssertAlive() const
    {
        hgReportIf(fIs(eInstanceDestructed), "Instance already destructed");
        hgReportIf(fIs(eInstanceInDestruction), "Instance in destruction");
    }

    static void hgReportIf(bool wrong, char const* text,
                           std::source_location where = std::source_location::current())
    {
        if (wrong)
            KEEL_LOG_AT(nLog::nBasic::sErrorTag_, where, text);
    }

    // Volatile, or the optimiser would drop the destructor's store, which later checks must find.
    std::uintptr_t volatile mState = 0;
    std::int32_t mForcedCount = 0;
};

// A value that is computed once, by the first thread to ask for it.
template <class Value>
struct ecInstantiatorInternalParallelHolder {
    using htEngine = ecPlacerEngineParallel<Value, false, false>;

    explicit ecInstantiatorInternalParallelHolder(cConstructionRequest_debug request)
        : check(request)
    {
        value.fDefer();
        check.fAfterConstruction();
    }

    cConstructionCheck_debug_templatedef<void> check;
    ecOptionalPlacer<htEngine> value;
    nParallel::nOnce::cInitHolder once;
};

// A static whose holder lies in `Placer`, and is read by the policy `Get`.
template <class Holder, class Placer, class Get>
class ecInstantiatorInternal {
public:
    explicit ecInstantiatorInternal(cConstructionRequest_debug request)
        : mPlacer(request)
    {
    }

    // Leaves everything as it is: the destructors of other statics still ask for the value.
    ~ecInstantiatorInternal() {}

    auto const& fGet(auto factory) const
    {
        Holder& holder = *mPlacer.fGet();
        return Get::_(holder, factory);
    }

private:
    Placer mPlacer;
};

// The static of a value that is computed on demand.
template <class Value>
struct ecInstantiatorParallelZ361__debug {
    using htHolder = ecInstantiatorInternalParallelHolder<Value>;

    struct hgGet_ {
        template <class Result>
        static Value const& _(htHolder& holder, Result (*factory)())
        {
            holder.check.fAssertConstructed();
            if (long const word = holder.once.fWord(); word < 0) {
                using namespace nFunctor;
                using tOnEngine = ecCompose0At0<cPlacerEngineParallelLazyConstructor,
                                                ecConstant<typename htHolder::htEngine*>>;
                using tCall = ecCompose0At0<tOnEngine, ecConstant<ecConstant<Result (*)()>>>;
                tCall const call{.outer = {{}, {&holder.value}}, .inner = {{factory}}};
                holder.once.fInitAcquire(ecvRef<tCall, eiv0<value_void__templatedef<void>>>(call), 0, word);
            }
            return *holder.value.fGet();
        }
    };

    using htInstantiator =
        ecInstantiatorInternal<htHolder,
                               ecMirrorPlacer<ecPlacerEngineControlled<htHolder, false, true>, true>, hgGet_>;
};

namespace nTaggedData_qor {

class iX0 {};

// Owns the one `Instantiator` of the process that belongs to `Tag`.
template <class Tag, class Instantiator>
class eiX0 : public iX0 {
public:
    // The first call builds the static, with its request.
    virtual Instantiator* vGetZ1_compiler(bool /*onDemand*/, cConstructionRequest_debug request)
    {
        static Instantiator sX0(request);
        return &sX0;
    }
};

template <class Tag, class Instantiator>
class ecForcedX0 : public eiX0<Tag, Instantiator> {
public:
    // For static initialisers, which the loader runs one at a time. Only the first call acts.
    // As the initialiser of `hk` this would run in no defined order.
    static void hgForce()
    {
        if (!std::exchange(hkGuard, true))
            hk = ecForcedX0().vGetZ1_compiler(false, gConstructionRequestForce_debug());
    }

    static inline Instantiator* hk = nullptr;

private:
    static inline bool hkGuard = false;
};

} // namespace nTaggedData_qor

} // namespace nStatic_qor

namespace nTypeId_stdx {

namespace nImplementation_qor {

using tNameValue = nFunctor::ecConstantCall<cStringCoeImpl>;
using tNameStatic = nStatic_qor::ecInstantiatorParallelZ361__debug<tNameValue>::htInstantiator;

template <class T>
struct egNameInitialization_ {
    static cStringCoeImpl _()
    {
        guInitializationLock_::htLock::cGuard const guard(guInitializationLock_::_());
        return typeid(T*).name();
    }
};

} // namespace nImplementation_qor

// The name of T, which may be incomplete: the compiler's name for T*.
template <class T>
struct egName_ {
    static cStringCoeImpl _()
    {
        using namespace nImplementation_qor;
        if (!gIsMultithread_::_())
            return typeid(T*).name();

        auto const request = nStatic_qor::gConstructionRequestForcedActivation_debug();
        tNameStatic const* const name =
            nStatic_qor::nTaggedData_qor::eiX0<egName_, tNameStatic>().vGetZ1_compiler(true, request);
        return name->fGet(&egNameInitialization_<T>::_)();
    }
};

} // namespace nTypeId_stdx

#pragma GCC visibility pop
