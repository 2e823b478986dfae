// The memory of parsers and their documents, which is watched for two reasons: the collector has to know how
// much of it there is, and it is the only place where a parse that is running away always shows.
#pragma once

#include "Xerces.h"

#include <xercesc/internal/ReaderMgr.hpp>

#include <cstdint>

MemoryManager* WatchedMemory();

// By how many bytes the calling thread's use of that memory has grown since it last asked.
std::size_t TakeMemoryGrowth();

// Bounds what Xerces's security manager does not: the entities that are expanded inside a DTD or after a
// fatal error, their nesting, and the recursion over a schema's definitions. While a budget lives, it hears
// of the allocations on its thread, and throws an XMLException from the one that goes too far.
class ParseBudget {
public:
    explicit ParseBudget(const ReaderMgr& readers);
    ~ParseBudget();
    ParseBudget(const ParseBudget&) = delete;
    ParseBudget& operator=(const ParseBudget&) = delete;

    void setLimit(std::size_t expansions) { m_limit = expansions; }
    bool isExceeded() const { return m_exceeded; }

    void noteAllocation(std::size_t size);

private:
    const ReaderMgr& m_readers;
    ParseBudget* m_outer;
    std::uintptr_t m_stackLimit;
    std::size_t m_limit = 0;
    std::size_t m_used = 0;
    bool m_exceeded = false;
};
