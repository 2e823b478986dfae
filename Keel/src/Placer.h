// Placers: storage for one object, which is built and destroyed in place under a status word.
// A step that finds a status it does not expect writes an error record, and goes on all the same.
// No placer allocates or takes a lock.
#pragma once

#include "Log.dec.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <source_location>

#pragma GCC visibility push(default)

// The mirror placer's needs, which Static.h defines.
namespace nStatic_qor {
enum cConstructionRequest_debug : std::intptr_t;
}
namespace nTypeId_stdx {
template <class T>
struct egName_;
}

namespace nRuntimeValue_debug {

// A zero that the compiler cannot see to be one.
inline int& guImpl()
{
    static int s = 0;
    return s;
}

} // namespace nRuntimeValue_debug

namespace nPlacer_qor {

struct sControlledStatus {
    enum _ht : std::int32_t {
        ePlacerNone = 0,
        ePlacerInConstruction = 111,
        ePlacerConstructed = 122,
        ePlacerInDestruction = 133,
        ePlacerDestructed = 144,
        ePlacerReserved1 = 155,
        ePlacerReserved2 = 166,
        ePlacerConstructionFailed = 177,
    };

    static bool hgIsFresh(_ht status) { return status == ePlacerNone; }
};

struct sParallelStatus {
    enum _ht : std::int32_t {
        ePlacerNone = 0,
        ePlacerPending = 111,
        ePlacerInConstruction = 122,
        ePlacerConstructionFailed = 133,
        ePlacerConstructed = 144,
        ePlacerInDestruction = 155,
        ePlacerDestructed = 166,
        ePlacerReserved1 = 177,
        ePlacerReserved2 = 188,
    };

    static bool hgIsFresh(_ht status) { return status == ePlacerNone || status == ePlacerPending; }
};

// Room for a T, whose life is its owner's business.
template <class T>
class ecStorage {
public:
    T* fAddress() const { return reinterpret_cast<T*>(mBytes); }

private:
    alignas(T) mutable std::byte mBytes[sizeof(T)];
};

// What the two engines share. The engine's address is that of its object.
template <class T, class Status>
class ecEngine {
public:
    using htObject = T;
    using htStatus__compiler = Status;

    ecEngine(ecEngine const&) = delete;
    ecEngine& operator=(ecEngine const&) = delete;

    void fBeginConstruct()
    {
        fCheckStep(fIsVacant());
        mStatus = Status::ePlacerInConstruction;
    }

    void fEndConstruct()
    {
        fCheckStep(mStatus == Status::ePlacerInConstruction);
        mStatus = Status::ePlacerConstructed;
    }

    bool fIsConstructed() const
    {
        fCheckQuery(!fIsChanging() && !fIsReserved());
        return mStatus == Status::ePlacerConstructed;
    }

    // The object's address, whatever the status.
    T* fGet() const
    {
        fCheckQuery((&mStatus)[nRuntimeValue_debug::guImpl()] == Status::ePlacerConstructed);
        return mStorage.fAddress();
    }

    void fDestructInternal()
    {
        fCheckStep(mStatus == Status::ePlacerConstructed);
        mStatus = Status::ePlacerInDestruction;
        std::destroy_at(mStorage.fAddress());
        fCheckStep(mStatus == Status::ePlacerInDestruction);
        mStatus = Status::ePlacerDestructed;
    }

    typename Status::_ht fStatus() const { return mStatus; }

protected:
    // Leaves the storage as it is. A defaulted constructor would not allow a const placer.
    ecEngine() {}

    // Never destroys the object.
    ~ecEngine() { fCheckStep(fIsVacant() || mStatus == Status::ePlacerConstructed); }

    // The T that `make` returns is built directly in the storage.
    void fConstructFrom(auto const& make)
    {
        fBeginConstruct();
        try {
            ::new (static_cast<void*>(mStorage.fAddress())) T(make());
        } catch (...) {
            mStatus = Status::ePlacerConstructionFailed;
            throw;
        }
        fEndConstruct();
    }

    bool fIsVacant() const
    {
        return Status::hgIsFresh(mStatus) || mStatus == Status::ePlacerDestructed
               || mStatus == Status::ePlacerConstructionFailed;
    }
    bool fIsChanging() const
    {
        return mStatus == Status::ePlacerInConstruction || mStatus == Status::ePlacerInDestruction;
    }
    bool fIsReserved() const
    {
        return mStatus == Status::ePlacerReserved1 || mStatus == Status::ePlacerReserved2;
    }

    void fCheckStep(bool expected, std::source_location where = std::source_location::current()) const
    {
        if (!expected)
            fReportStatus("", where);
    }

    void fCheckQuery(bool expected, std::source_location where = std::source_location::current()) const
    {
        if (!expected)
            fReportStatus("\t", where);
    }

    void fSetStatus(typename Status::_ht status) { mStatus = status; }

private:
    [[gnu::cold]] void fReportStatus(char const* lead, std::source_location where) const
    {
        KEEL_LOG_AT(nLog::nBasic::sErrorTag_, where,
                    lead << ecEnumValueReflection_debug(mStatus) << "\t*" << this);
    }

    ecStorage<T> mStorage;
    typename Status::_ht mStatus = Status::ePlacerNone;
};

} // namespace nPlacer_qor

// An object that its owner builds and destroys. The flags only tell instances apart.
template <class T, bool, bool>
class ecPlacerEngineControlled : public nPlacer_qor::ecEngine<T, nPlacer_qor::sControlledStatus> {
public:
    void fConstruct(auto const&... arguments)
    {
        this->fConstructFrom([&] { return T(arguments...); });
    }

    // Whether there is an object, be it only half built or half destroyed.
    bool fIsOccupied() const
    {
        this->fCheckQuery(!this->fIsReserved());
        return this->fIsChanging() || this->fStatus() == nPlacer_qor::sControlledStatus::ePlacerConstructed;
    }

    bool fIsFresh() const { return nPlacer_qor::sControlledStatus::hgIsFresh(this->fStatus()); }
};

// A value that is built on demand, by a once-only initialiser. The flags only tell instances apart.
template <class T, bool, bool>
class ecPlacerEngineParallel : public nPlacer_qor::ecEngine<T, nPlacer_qor::sParallelStatus> {
public:
    // Announces that the value is to be built later.
    void fDefer()
    {
        if (!this->fIsConstructed())
            this->fSetStatus(nPlacer_qor::sParallelStatus::ePlacerPending);
    }

    void fBeforeConstructLazy_debug() const
    {
        this->fCheckQuery(this->fStatus() == nPlacer_qor::sParallelStatus::ePlacerPending);
    }

private:
    friend struct cPlacerEngineParallelLazyConstructor;
};

// Builds the value of a parallel engine from the result of the function that `factory` holds.
struct cPlacerEngineParallelLazyConstructor {
    template <class Engine, class Function>
    value_void__templatedef<void> operator()(Engine* engine,
                                             nFunctor::ecConstant<Function> const& factory) const
    {
        engine->fBeforeConstructLazy_debug();
        engine->fConstructFrom([&] { return typename Engine::htObject{{factory.value()}}; });
        return {};
    }
};

// Destroys its object, if it has one.
template <class Engine>
class ecOptionalPlacer : public Engine {
public:
    ~ecOptionalPlacer()
    {
        if (this->fIsConstructed())
            this->fDestructInternal();
    }
};

template <class T>
class ecOptionalPlacerControlled : public ecOptionalPlacer<ecPlacerEngineControlled<T, false, false>> {};

// Builds its object when it is built itself, and checks it on each access. It destroys neither the
// object nor the engine, so both stay usable while the process exits.
template <class Engine, bool>
class ecMirrorPlacer {
public:
    using htObject = typename Engine::htObject;

    explicit ecMirrorPlacer(nStatic_qor::cConstructionRequest_debug const& request)
    {
        Engine& engine = *std::construct_at(mEngine.fAddress());
        if (engine.fIsConstructed())
            return;
        fCtorInternalX0_templatedef();
        engine.fConstruct(request);
    }

    ecMirrorPlacer(ecMirrorPlacer const&) = delete;
    ecMirrorPlacer& operator=(ecMirrorPlacer const&) = delete;

    void fCtorInternalX0_templatedef() const
    {
        if (!mEngine.fAddress()->fIsFresh())
            KEEL_LOG(nLog::nBasic::sErrorTag_, "*" << this);
    }

    // The object's address, whatever the status.
    htObject* fGet() const
    {
        Engine const& engine = *mEngine.fAddress();
        if (nLog::egActiveTag<nLog::nBasic::sErrorTag_>() && !engine.fIsConstructed())
            KEEL_LOG(nLog::nBasic::sErrorTag_,
                     "*" << this << "\ttype:" << nTypeId_stdx::egName_<htObject>::_());
        return engine.fGet();
    }

private:
    nPlacer_qor::ecStorage<Engine> mEngine;
};

#pragma GCC visibility pop
