#include "host/Initialization.h"

#include <type_traits>

namespace nStatic_qor {

namespace {
std::atomic sActivationStatus = tActivationSectionStatus__debug_compiler::eNotActivated;
}

tActivationSectionStatus__debug_compiler::_ht gActivationSectionStatus_debug()
{
    return sActivationStatus;
}

void gSetActivationSectionStatus_debug(tActivationSectionStatus__debug_compiler::_ht status)
{
    sActivationStatus = status;
}

} // namespace nStatic_qor

namespace nTypeId_stdx::nImplementation_qor {

namespace {
std::atomic<bool> sMultithread = true;
}

bool gIsMultithread_::_()
{
    return sMultithread;
}

void gIsMultithread_::hgSet(bool multithread)
{
    sMultithread = multithread;
}

guInitializationLock_::htLock& guInitializationLock_::_()
{
    static_assert(std::is_trivially_destructible_v<htLock>, "type names are computed at exit too");
    static htLock sLock;
    return sLock;
}

} // namespace nTypeId_stdx::nImplementation_qor

void nParallel::nOnce::cInitHolder::fInitAcquire(nFunctor::eiv0<value_void__templatedef<void>> const& call,
                                                 long done, long wordAsRead)
{
    if (wordAsRead >= 0)
        return;

    // The call takes this same lock. A lock of our own would deadlock with a thread that holds the
    // initialisation lock first.
    using nTypeId_stdx::nImplementation_qor::guInitializationLock_;
    guInitializationLock_::htLock::cGuard const guard(guInitializationLock_::_());
    if (fWord() >= 0)
        return;
    call.vCall_eiv_nFunctor();
    mWord.store(done, std::memory_order_release);
}
