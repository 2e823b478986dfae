// A node of the host's hierarchy, and its dump. A module builds, dumps and destroys nodes; what
// their contents mean is the host's affair.
#pragma once

#include "Log.dec.h"
#include "host/Hierarchy.h"
#include "host/String.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#pragma GCC visibility push(default)

template <class T>
std::string gToString_debug(T const& object);

namespace nHierarchy_qor {

class iNode {
public:
    enum htState : std::int32_t { eInConstruction, eConstructed, eInUse, eDestructed };
    static constexpr std::int32_t kLevels = 4;

    explicit iNode(cStringCoeImpl nodeName);
    iNode(iNode const&) = delete;
    iNode& operator=(iNode const&) = delete;
    ~iNode();

    // Volatile, or the optimiser would drop the destructor's store.
    htState volatile state = eInConstruction;
    std::int32_t levels = kLevels;
    std::uint32_t counter = 0;
    std::vector<cPositionZ1> positions = std::vector<cPositionZ1>(kLevels);
    std::vector<std::uintptr_t> second;
    std::vector<std::uintptr_t> third = std::vector<std::uintptr_t>(kLevels);
    std::vector<std::uintptr_t> fourth;
    cStringCoeImpl name;
    std::deque<std::unique_ptr<iSolution>> solutions;
};

inline void egDump(std::ostream& out, cPositionZ1::sRecord const& record)
{
    out << "{ " << (record.flag ? "!" : "*") << record.pointer << ", " << record.word << " }";
}

template <class Item>
void egDump(std::ostream& out, std::vector<Item> const& items)
{
    out << "[" << items.size() << "^";
    for (std::size_t index = 0; index < items.size(); ++index) {
        out << " " << index << ":";
        egDump(out, items[index]);
        out << ",";
    }
    out << "]";
}

inline void egDump(std::ostream& out, cPositionZ1 const& position)
{
    egDump(out, position.slots);
}

} // namespace nHierarchy_qor

template <>
inline std::string gToString_debug(nHierarchy_qor::iNode const& node)
{
    nLog::cStreamCollector out;
    out << "iNode{" << &node << ": " << node.counter << " ";
    nHierarchy_qor::egDump(out, node.positions);
    out << " }";
    return out.str();
}

namespace nHierarchy_qor {

inline iNode::iNode(cStringCoeImpl nodeName)
    : name(std::move(nodeName))
{
    state = eConstructed;
    KEEL_LOG(sTraceTag_, "nHierarchy:iNode:ctor{}\t( *" << this << ";)\t" << gToString_debug(*this) << "\t"
                                                        << name.c_str());
}

inline iNode::~iNode()
{
    if (state != eConstructed && state != eInUse)
        KEEL_LOG(nLog::nBasic::sErrorTag_, "");
    KEEL_LOG(sTraceTag_, "nHierarchy:iNode:dtor\t( *" << this << ";)\t" << gToString_debug(*this) << "\t"
                                                      << name.c_str());

    while (!solutions.empty()) {
        KEEL_LOG(sTraceTag_,
                 "nHierarchy:iNode:dtor\tremove solution\t*" << this << "\t*" << solutions.back().get());
        solutions.back().reset();
        solutions.pop_back();
    }
    state = eDestructed;
}

} // namespace nHierarchy_qor

#pragma GCC visibility pop
