// Lifetime scopes, which destroy the objects that note holders build on demand, and the five
// scopes of the process: its four boards and its main scope.
#pragma once

#include <mutex>
#include <vector>

#pragma GCC visibility push(default)

namespace nLifetime_qor {

class iConstructed {
public:
    virtual void vDestruct_iConstructed() = 0;

protected:
    ~iConstructed() = default;
};

class cScope {
public:
    // A scope of the process is given the function that ends it at exit.
    explicit cScope(void (*endAtExit)() = nullptr);

    // A holder attaches, and detaches. A detaching holder takes its own object out of the scope,
    // undestroyed, so that the scope keeps no reference to it, and leaves the other holders' alone.
    void fCtor();
    void fDtor(iConstructed& holder);
    int fHolderCount() const;

    void fAddConstructed(iConstructed& constructed);

    // Destroys the objects added so far, last first.
    void fEnd();

private:
    iConstructed* fTakeLast();

    void (*mEndAtExit)();
    mutable std::mutex mMutex;
    std::vector<iConstructed*> mConstructed;
    int mHolderCount = 0;
};

} // namespace nLifetime_qor

// Each of these scopes exists from its first use on, and is never destroyed.
// clang-format off
namespace nMainLifetime_qor {
struct guConfigurationBoard_ { static nLifetime_qor::cScope* _(); };
struct guProcessBoard_       { static nLifetime_qor::cScope* _(); };
struct guFirstThreadBoard_   { static nLifetime_qor::cScope* _(); };
struct guGeneralBoard_       { static nLifetime_qor::cScope* _(); };
struct guScope_              { static nLifetime_qor::cScope* _(); };
} // namespace nMainLifetime_qor
// clang-format on

#pragma GCC visibility pop
