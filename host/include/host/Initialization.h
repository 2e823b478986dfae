// What the framework's statics need while they are being built: the process's activation status,
// the initialisation lock and the once-only initialiser.
#pragma once

#include "host/Callable.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#pragma GCC visibility push(default)

using RWMutexLock = std::mutex;

// A lock that its owner may acquire again. Each acquire() needs its release().
template <class Mutex>
class RWTRecursiveLock {
public:
    class cGuard {
    public:
        explicit cGuard(RWTRecursiveLock& lock)
            : mLock(lock)
        {
            mLock.acquire();
        }
        cGuard(cGuard const&) = delete;
        cGuard& operator=(cGuard const&) = delete;
        ~cGuard() { mLock.release(); }

    private:
        RWTRecursiveLock& mLock;
    };

    void acquire()
    {
        if (mOwner != std::this_thread::get_id()) {
            mMutex.lock();
            mOwner = std::this_thread::get_id();
        }
        ++mDepth;
    }

    void release()
    {
        if (--mDepth > 0)
            return;
        mOwner = std::thread::id();
        mMutex.unlock();
    }

private:
    Mutex mMutex;
    std::atomic<std::thread::id> mOwner;
    int mDepth = 0;
};

namespace nStatic_qor {

struct tActivationSectionStatus__debug_compiler {
    enum _ht : std::int32_t {
        eNotActivated,
        eInActivation,
        eActivated, // Every static is expected to exist already.
        eInDeactivation,
        eDeactivated,
    };
};

// eNotActivated until the application says otherwise.
tActivationSectionStatus__debug_compiler::_ht gActivationSectionStatus_debug();
void gSetActivationSectionStatus_debug(tActivationSectionStatus__debug_compiler::_ht status);

} // namespace nStatic_qor

namespace nTypeId_stdx::nImplementation_qor {

// True until the application says otherwise.
struct gIsMultithread_ {
    static bool _();
    static void hgSet(bool multithread);
};

struct guInitializationLock_ {
    using htLock = RWTRecursiveLock<RWMutexLock>;
    static htLock& _();
};

} // namespace nTypeId_stdx::nImplementation_qor

namespace nParallel::nOnce {

// One word, negative until its initialisation has run.
class cInitHolder {
public:
    long fWord() const { return mWord.load(std::memory_order_acquire); }

    // Returns once `call` has run, on this thread or another, and the word has become `done`.
    // A call that throws does not count: the exception passes, and the next caller tries again.
    void fInitAcquire(nFunctor::eiv0<value_void__templatedef<void>> const& call, long done, long wordAsRead);

private:
    std::atomic<long> mWord = -1;
};

} // namespace nParallel::nOnce

#pragma GCC visibility pop
