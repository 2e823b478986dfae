#include "host/Scope.h"

#include <cstdlib>

using nLifetime_qor::cScope;

cScope::cScope(void (*endAtExit)())
    : mEndAtExit(endAtExit)
{
}

void cScope::fCtor()
{
    std::scoped_lock const lock(mMutex);
    ++mHolderCount;
}

void cScope::fDtor(iConstructed& holder)
{
    std::scoped_lock const lock(mMutex);
    std::erase(mConstructed, &holder);
    --mHolderCount;
}

int cScope::fHolderCount() const
{
    std::scoped_lock const lock(mMutex);
    return mHolderCount;
}

void cScope::fAddConstructed(iConstructed& constructed)
{
    std::scoped_lock const lock(mMutex);
    mConstructed.push_back(&constructed);

    // Registered after the destructor of the object's holder, this runs before it.
    if (mEndAtExit)
        std::atexit(mEndAtExit);
}

void cScope::fEnd()
{
    // The lock is not held during a destruction, which may come back to this scope.
    while (iConstructed* const constructed = fTakeLast())
        constructed->vDestruct_iConstructed();
}

nLifetime_qor::iConstructed* cScope::fTakeLast()
{
    std::scoped_lock const lock(mMutex);
    if (mConstructed.empty())
        return nullptr;
    iConstructed* const last = mConstructed.back();
    mConstructed.pop_back();
    return last;
}

namespace nMainLifetime_qor {

namespace {

template <class Accessor>
cScope* egProcessScope()
{
    static auto* const sScope = new cScope([] { egProcessScope<Accessor>()->fEnd(); });
    return sScope;
}

} // namespace

// clang-format off
cScope* guConfigurationBoard_::_() { return egProcessScope<guConfigurationBoard_>(); }
cScope* guProcessBoard_::_()       { return egProcessScope<guProcessBoard_>(); }
cScope* guFirstThreadBoard_::_()   { return egProcessScope<guFirstThreadBoard_>(); }
cScope* guGeneralBoard_::_()       { return egProcessScope<guGeneralBoard_>(); }
cScope* guScope_::_()              { return egProcessScope<guScope_>(); }
// clang-format on

} // namespace nMainLifetime_qor
