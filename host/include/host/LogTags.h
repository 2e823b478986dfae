// The log tags. The host owns one object for each, for the life of the process; modules see it
// through proxy slots, which its root fills while the tag is on.
#pragma once

#include <mutex>
#include <string_view>
#include <vector>

#pragma GCC visibility push(default)

namespace nStaticTag {

class cRoot {
public:
    // An attached slot holds this root while the tag is on, and null otherwise.
    void fAddProxy(cRoot** slot);

    // Leaves the slot null.
    void fRemoveProxy(cRoot** slot);

    void fSetActive(bool active);
    bool fIsActive() const;

private:
    mutable std::mutex mMutex;
    std::vector<cRoot**> mSlots;
    bool mActive = false;
};

} // namespace nStaticTag

namespace nLog {

class iTagControlled {
public:
    std::string_view fName() const { return mName; }

    // How many statements may be open on one thread, this tag's included.
    long fRecursionLimit() const { return mRecursionLimit; }

protected:
    explicit iTagControlled(std::string_view name)
        : mName(name)
    {
    }

private:
    std::string_view mName;
    long mRecursionLimit = 8;
};

class cTagSimple : public nStaticTag::cRoot, public iTagControlled {
public:
    explicit cTagSimple(std::string_view name, bool active = false);
};

} // namespace nLog

// clang-format off
namespace nLog::nBasic {
struct sErrorTag_              { static nStaticTag::cRoot* _(); };
struct sErrorPerformanceTag_   { static nStaticTag::cRoot* _(); };
struct sIncompleteTag_         { static nStaticTag::cRoot* _(); };
struct sExecutionTag_          { static nStaticTag::cRoot* _(); };
struct sTraceTag_              { static nStaticTag::cRoot* _(); };
struct sTraceDebugInfoTag_     { static nStaticTag::cRoot* _(); };
struct sWarningTag_            { static nStaticTag::cRoot* _(); };
struct sWarningPerformanceTag_ { static nStaticTag::cRoot* _(); };
} // namespace nLog::nBasic

namespace nHierarchy_qor {
struct sTraceTag_              { static nStaticTag::cRoot* _(); };
} // namespace nHierarchy_qor
// clang-format on

#pragma GCC visibility pop
