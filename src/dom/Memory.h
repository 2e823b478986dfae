// The memory of Xerces and of what the module keeps for a parse. All of it is watched, for two reasons: the
// collector has to know how much of it there is, and it is the one place where a parse that is running away
// always shows.
#pragma once

#include "Xerces.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

XERCES_CPP_NAMESPACE_BEGIN
class AbstractDOMParser;
XERCES_CPP_NAMESPACE_END

// The process's memory, which Xerces is initialised with: Xerces makes its process-wide objects here, and
// every object for which it is given no manager.
MemoryManager* WatchedMemory();

// What each parser of the module is given, and what the module keeps for a parse. Xerces makes a parser's
// objects through its parser's manager, so this holds nothing of the process, nor of a document.
MemoryManager* ParserMemory();

// What the parsers make their documents in, which outlive them.
MemoryManager* DocumentMemory();

// What Xerces makes an exception's message in: the process's memory, where no refusal falls, since Xerces
// loses what it has made of a message if an allocation throws.
MemoryManager* ExceptionMemory();

// By how many bytes the calling thread's use of that memory has grown since it last asked.
std::size_t TakeMemoryGrowth();

// How a message tells where in its input a parse was.
std::string Where(std::uint64_t line, std::uint64_t column);

// The memories of the module: they differ in what a parse may do with their blocks.
enum class MemoryKind {
    Process,    // refused; never freed with a parse, but for what Xerces's inner parser of an inclusion makes
    Parsers,    // refused, and freed with a parse that does not succeed
    Documents,  // refused, and freed with a parse that gives no document
    Exceptions, // neither refused nor freed with a parse: what Xerces throws outlives it
};

// One parse's account. While it is open, each allocation on its thread counts for the parse, and it may
// refuse any of them as Xerces's contract for a memory manager allows: by throwing OutOfMemoryException. Once
// it has refused, it refuses every later allocation too, so that no handler inside Xerces can swallow the
// refusal.
//
// Xerces does not clean up after that exception, so the parser that saw it has to be thrown away with its
// half-built document; then `discard` frees what the parse left of the parsers' memory. What the parse made
// in the process's memory is never freed here. Xerces also frees some blocks before their holders are done
// with them (a setter frees the old value before it copies the new one) and frees some twice after an
// exception. So the blocks that a parse frees wait until its next allocation succeeds, and after a refusal
// every freed block waits, and is freed once, until `discard`: all but those made after the refusal, which
// hold no state of before it. So the teardown of a refused parser needs no more memory than its largest step.
//
// It bounds the expansions of entities, their nesting, the stack and, if asked, the memory that the parse
// holds by an allowance and a multiple of the bytes that the parse has read.
class ParseBudget {
public:
    ParseBudget();
    // Hands all that the parse holds on to its holders, unless `discard` has freed it.
    ~ParseBudget();
    ParseBudget(const ParseBudget&) = delete;
    ParseBudget& operator=(const ParseBudget&) = delete;

    // The open budget of this thread, or null.
    static ParseBudget* current();

    void setMemoryBounded(bool isBounded) { m_isMemoryBounded = isBounded; }
    // The parser whose position a refusal gives.
    void setParser(const AbstractDOMParser* parser) { m_parser = parser; }

    // Ends the parse at once, for this reason: throws OutOfMemoryException. Only the first reason is kept.
    [[noreturn]] void refuse(std::string reason);
    // The same, for a refusal that has been thrown already: by Xerces, or by memory that ran out.
    void noteRefusal(std::string reason);
    bool hasRefused() const { return !m_refusal.empty(); }
    // Why, and where the parser was then.
    std::string refusal() const { return m_refusal + m_where; }

    // The parse has returned: from now on this thread's allocations are no longer the parse's, and none is
    // refused.
    void close();
    // The parse has given its document: what it made in the documents' memory is the document's.
    void keepDocument();
    // Once everything that the parse made and still holds is gone but its document, if it is kept, and what
    // was made in the parsers' memory: frees that, and what waits to be freed.
    void discard();

    // While it lives, what the process's memory gives on this thread is the parse's as if the parsers' memory
    // had given it. Xerces parses an included document with a parser of its own, on the process's memory.
    class ForeignParser {
    public:
        explicit ForeignParser(ParseBudget& budget)
            : m_budget(budget)
            , m_wasForeign(std::exchange(budget.m_hasForeignParser, true))
        {
        }
        ~ForeignParser() { m_budget.m_hasForeignParser = m_wasForeign; }
        ForeignParser(const ForeignParser&) = delete;
        ForeignParser& operator=(const ForeignParser&) = delete;

    private:
        ParseBudget& m_budget;
        bool m_wasForeign;
    };

    // A stream of the parse has read the resource up to its byte `end`. Each resource counts once, however
    // often it is read.
    void noteInput(const std::string& resource, std::uint64_t end);

    // For the memory manager: before an allocation of `size` bytes, which it may refuse; an allocation that
    // failed; the block that an allocation made, and in which memory; and a block that is freed.
    struct Block;
    void check(std::size_t size);
    void decline(const char* reason);
    void adopt(Block& block, MemoryKind memory);
    void release(Block& block);

private:
    Block*& listOf(const Block& block);
    void unlink(Block& block);
    void freeWaiting();

    ParseBudget* m_previous;
    std::uint64_t m_serial;
    const AbstractDOMParser* m_parser = nullptr;
    bool m_isOpen = true;
    std::uintptr_t m_stackLimit;
    Block* m_blocks = nullptr; // those of the parse in the parsers' memory that are not freed, newest first
    Block* m_documentBlocks = nullptr; // and in the documents' memory
    Block* m_waiting = nullptr;        // those that are freed and wait
    std::size_t m_allocations = 0;
    std::size_t m_failingAllocation;
    std::size_t m_expansions = 0;
    std::size_t m_openEntities = 0;
    std::int64_t m_held = 0;
    std::int64_t m_input = 0;
    std::map<std::string, std::uint64_t> m_read; // how far each resource has been counted
    bool m_isMemoryBounded = false;
    bool m_hasForeignParser = false;
    std::string m_refusal;
    std::string m_where;
};

// While it lives, an allocation on this thread is not refused at once: the refusal waits for the next one
// outside it. For a call of Xerces's that loses what it holds if an allocation throws.
class RefusalsWait {
public:
    RefusalsWait();
    ~RefusalsWait();
    RefusalsWait(const RefusalsWait&) = delete;
    RefusalsWait& operator=(const RefusalsWait&) = delete;
};

// For tests that refuse a parse at each of its points: the next budget that this thread opens refuses its
// `n`th allocation, counted from 1, as memory that has run out. 0 refuses none.
void FailNthAllocation(std::size_t n);
