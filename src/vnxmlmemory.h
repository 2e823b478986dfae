// The memory of parsers and their documents, which is watched for two reasons: the collector has to know how
// much of it there is, and it is the only place where every expansion of an entity shows.
#pragma once

#include "vnxmlxerces.h"

MemoryManager* WatchedMemory();

// By how many bytes the calling thread's use of that memory has grown since it last asked.
std::size_t TakeMemoryGrowth();

// Xerces's security manager does not count the entities that are expanded inside a DTD, and does not stop a
// parser that goes on after fatal errors. While a budget lives, the expansions on its thread draw on it, and
// the first one that finds it used up throws an XMLException.
class ExpansionBudget {
public:
    ExpansionBudget();
    ~ExpansionBudget();
    ExpansionBudget(const ExpansionBudget&) = delete;
    ExpansionBudget& operator=(const ExpansionBudget&) = delete;

    void setLimit(std::size_t expansions) { m_limit = expansions; }
    bool isExceeded() const { return m_exceeded; }

    void noteAllocation(std::size_t size);

private:
    std::size_t m_limit = 0;
    std::size_t m_used = 0;
    bool m_exceeded = false;
};
