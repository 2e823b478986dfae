#include "host/LogTags.h"

#include "Tag.dec.h"
#include "host/LogControl.h"

#include <algorithm>
#include <array>
#include <atomic>

using nLog::cTagSimple;
using nStaticTag::cRoot;

namespace {

// Never destroyed: modules release their proxies, and log, while the process exits.
auto& guTags()
{
    static auto& sTags = *new std::array{
        cTagSimple("error", true), cTagSimple("error-performance"),
        cTagSimple("incomplete"),  cTagSimple("execution"),
        cTagSimple("trace"),       cTagSimple("trace-debug-info"),
        cTagSimple("warning"),     cTagSimple("warning-performance"),
        cTagSimple("hierarchy"),
    };
    return sTags;
}

cRoot* gFind(std::string_view name)
{
    auto* const tag = std::ranges::find(guTags(), name, &cTagSimple::fName);
    return tag == guTags().end() ? nullptr : tag;
}

// Statements read the slot on any thread, without a lock.
void gFill(cRoot** slot, cRoot* content)
{
    std::atomic_ref(*slot).store(content, std::memory_order_relaxed);
}

// No module holds this tag's proxy, so its slot is attached only because the host holds it.
nLog::ecStaticTagProxyHolder<nHierarchy_qor::sTraceTag_> const kHierarchyProxy;

} // namespace

void cRoot::fAddProxy(cRoot** slot)
{
    std::scoped_lock const lock(mMutex);
    mSlots.push_back(slot);
    gFill(slot, mActive ? this : nullptr);
}

void cRoot::fRemoveProxy(cRoot** slot)
{
    std::scoped_lock const lock(mMutex);
    std::erase(mSlots, slot);
    gFill(slot, nullptr);
}

void cRoot::fSetActive(bool active)
{
    std::scoped_lock const lock(mMutex);
    mActive = active;
    for (cRoot** slot : mSlots)
        gFill(slot, active ? this : nullptr);
}

bool cRoot::fIsActive() const
{
    std::scoped_lock const lock(mMutex);
    return mActive;
}

namespace nLog {

cTagSimple::cTagSimple(std::string_view name, bool active)
    : iTagControlled(name)
{
    fSetActive(active);
}

std::vector<std::string> gTagNames()
{
    std::vector<std::string> names;
    for (cTagSimple const& tag : guTags())
        names.emplace_back(tag.fName());
    return names;
}

bool gSetTagActive(std::string_view name, bool active)
{
    cRoot* const root = gFind(name);
    if (!root)
        return false;
    root->fSetActive(active);
    return true;
}

bool gIsTagActive(std::string_view name)
{
    cRoot const* const root = gFind(name);
    return root && root->fIsActive();
}

} // namespace nLog

// clang-format off
cRoot* nLog::nBasic::sErrorTag_::_()              { return gFind("error"); }
cRoot* nLog::nBasic::sErrorPerformanceTag_::_()   { return gFind("error-performance"); }
cRoot* nLog::nBasic::sIncompleteTag_::_()         { return gFind("incomplete"); }
cRoot* nLog::nBasic::sExecutionTag_::_()          { return gFind("execution"); }
cRoot* nLog::nBasic::sTraceTag_::_()              { return gFind("trace"); }
cRoot* nLog::nBasic::sTraceDebugInfoTag_::_()     { return gFind("trace-debug-info"); }
cRoot* nLog::nBasic::sWarningTag_::_()            { return gFind("warning"); }
cRoot* nLog::nBasic::sWarningPerformanceTag_::_() { return gFind("warning-performance"); }
cRoot* nHierarchy_qor::sTraceTag_::_()            { return gFind("hierarchy"); }
// clang-format on
