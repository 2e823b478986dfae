// Lifetime notes: an object that is built when it is first asked for, and that a scope of the host
// destroys. The module has one, the hierarchy node of nPolymorph_qor::iTagged.
#pragma once

#include "Hierarchy.dec.h"
#include "Log.dec.h"
#include "Placer.h"
#include "Static.h"
#include "host/Scope.h"

#include <exception>
#include <source_location>

#pragma GCC visibility push(default)

// What `Accessor` answered when this was built.
template <class Accessor>
struct ecCallerValue {
    decltype(Accessor::_()) value = Accessor::_();
};

// Together these make a field into a base class, so that it can lie between two other bases.
template <class T>
struct _idata {
    T data;
};
template <class Id, class Data>
struct _idbase : Data {};

namespace nLifetime_qor {

class iNote {
public:
    // Makes sure that the noted object exists.
    virtual void v_iNote() = 0;

protected:
    ~iNote() = default;
};

// Keeps a T for the scope that `Scope` holds. It takes no lock: a call that finds the object under
// construction returns without waiting for it.
template <class T, class Scope>
class ecNoteHolderSynch final : public iNote, private _idbase<yUnknown, _idata<Scope>>, public iConstructed {
public:
    ecNoteHolderSynch() { fCtorInternal(); }

    ~ecNoteHolderSynch()
    {
        fLog<htTrace>("dtor");
        if (mPlacer.fIsConstructed())
            fLog<htError>("dtor");
        fScope()->fDtor(*this);
    }

    void v_iNote() override { fAssurePreconstruct(); }

    void vDestruct_iConstructed() override
    {
        fLog<htTrace>("destruct");
        mPlacer.fDestructInternal();
    }

    void fAssurePreconstruct()
    {
        if (mPlacer.fIsOccupied())
            return;
        if (!mPlacer.fIsFresh())
            fLog<htError>("unused");
        fLog<htTrace>("construct");

        try {
            mPlacer.fConstruct();
            fScope()->fAddConstructed(*this);
        } catch (std::exception const& exception) {
            KEEL_LOG(htError, kPrefix << "construct throw\t*" << this << "\t*" << fScope() << "\t"
                                      << htName::_() << "\t" << exception.what());
            throw;
        } catch (...) {
            fLog<htError>("construct throw");
            throw;
        }
    }

private:
    using htTrace = nLog::nBasic::sTraceTag_;
    using htError = nLog::nBasic::sErrorTag_;
    using htName = nTypeId_stdx::egName_<T>;

    static constexpr char const* kPrefix = "nLifetime:ecNoteHolderSynch:";

    cScope* fScope() const { return this->data.value; }

    void fCtorInternal()
    {
        KEEL_LOG(htTrace, kPrefix << "ctor\t*" << this << "\t*" << fScope());
        fLog<htTrace>("ctor");
        fScope()->fCtor();
    }

    template <class Tag>
    void fLog(char const* event, std::source_location where = std::source_location::current()) const
    {
        KEEL_LOG_AT(Tag, where,
                    kPrefix << event << "\t*" << this << "\t*" << fScope() << "\t" << htName::_());
    }

    ecOptionalPlacerControlled<T> mPlacer;
};

} // namespace nLifetime_qor

namespace nMainLifetime_qor {

// A static that is destroyed at exit, under a construction check.
template <class T>
struct ecInstantiatorZ362_qor {
    explicit ecInstantiatorZ362_qor(nStatic_qor::cConstructionRequest_debug request)
        : check(request)
    {
        check.fAfterConstruction();
    }

    ~ecInstantiatorZ362_qor() { check.fBeforeDestruction(); }

    nStatic_qor::cConstructionCheck_debug_templatedef<void> check;
    T instance;
};

} // namespace nMainLifetime_qor

namespace nPolymorph_qor {

class iTagged {
public:
    class _mcPolymorphNode : public nHierarchy_qor::iNode {
    public:
        _mcPolymorphNode()
            : iNode(nTypeId_stdx::egName_<iTagged>::_())
        {
        }
    };

    using htNoteStatic = nMainLifetime_qor::ecInstantiatorZ362_qor<
        nLifetime_qor::ecNoteHolderSynch<_mcPolymorphNode, ecCallerValue<nMainLifetime_qor::guScope_>>>;
};

} // namespace nPolymorph_qor

#pragma GCC visibility pop
