// The memory of Xerces and of what the module keeps for a parse. All of it is watched, for two reasons: the
// collector has to know how much of it there is, and it is the one place where a parse that is running away
// always shows.
#pragma once

#include "Xerces.h"

#include <cstdint>
#include <map>
#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class AbstractDOMParser;
XERCES_CPP_NAMESPACE_END

// What Xerces is initialised with, so that every parser that it makes, its own included, allocates here.
MemoryManager* WatchedMemory();

// By how many bytes the calling thread's use of that memory has grown since it last asked.
std::size_t TakeMemoryGrowth();

// How a message tells where in its input a parse was.
std::string Where(std::uint64_t line, std::uint64_t column);

// One parse's account. While it is open, each allocation on its thread is the parse's, and it may refuse any
// of them as Xerces's contract for a memory manager allows: by throwing OutOfMemoryException. Once it has
// refused, it refuses every later allocation too, so that no handler inside Xerces can swallow the refusal.
//
// Xerces does not clean up after that exception, so the parser that saw it has to be thrown away with its
// half-built document. What the parse allocated and holds after that is lost to everyone: the budget frees it
// when it goes. A budget that has not refused hands all that the parse holds on to its holders.
//
// It bounds the expansions of entities, their nesting, the stack and, if asked, the memory that the parse
// holds by an allowance and a multiple of the bytes that the parse has read.
class ParseBudget {
public:
    ParseBudget();
    ~ParseBudget();
    ParseBudget(const ParseBudget&) = delete;
    ParseBudget& operator=(const ParseBudget&) = delete;

    // The open budget of this thread, or null.
    static ParseBudget* current();

    void setMemoryBounded(bool isBounded) { m_isMemoryBounded = isBounded; }
    // The parser whose position a refusal gives.
    void setParser(const AbstractDOMParser& parser) { m_parser = &parser; }

    // Ends the parse at once, for this reason: throws OutOfMemoryException. Only the first reason is kept.
    [[noreturn]] void refuse(std::string reason);
    bool hasRefused() const { return !m_refusal.empty(); }
    // Why, and where the parser was then.
    std::string refusal() const { return m_refusal + m_where; }

    // The parse has returned: from now on this thread's allocations are no longer the parse's.
    void close();

    // A stream of the parse has read the resource up to its byte `end`. Each resource counts once, however
    // often it is read.
    void noteInput(const std::string& resource, std::uint64_t end);

    // For the memory manager: before an allocation of `size` bytes, which it may refuse; an allocation that
    // failed; then the block that the allocation made; and a block of the parse that is freed.
    struct Block;
    void check(std::size_t size);
    void decline(const char* reason);
    void adopt(Block& block);
    void release(Block& block);

private:
    ParseBudget* m_previous;
    const AbstractDOMParser* m_parser = nullptr;
    bool m_isOpen = true;
    std::uintptr_t m_stackLimit;
    Block* m_blocks = nullptr; // those of the parse that it still holds, newest first
    std::size_t m_allocations = 0;
    std::size_t m_failingAllocation;
    std::size_t m_expansions = 0;
    std::size_t m_openEntities = 0;
    std::int64_t m_held = 0;
    std::int64_t m_input = 0;
    std::map<std::string, std::uint64_t> m_read; // how far each resource has been counted
    bool m_isMemoryBounded = false;
    std::string m_refusal;
    std::string m_where;
};

// For tests that refuse a parse at each of its points: the next budget that this thread opens refuses its
// `n`th allocation, counted from 1, as memory that has run out. 0 refuses none.
void FailNthAllocation(std::size_t n);
