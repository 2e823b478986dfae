// The memory of parsers and their documents, which is watched for two reasons: the collector has to know how
// much of it there is, and it is the only place where a parse that is running away always shows.
#pragma once

#include "Xerces.h"

#include <xercesc/sax/InputSource.hpp>

#include <cstdint>
#include <map>
#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class ReaderMgr;
XERCES_CPP_NAMESPACE_END

MemoryManager* WatchedMemory();

// By how many bytes the calling thread's use of that memory has grown since it last asked.
std::size_t TakeMemoryGrowth();

// Bounds what Xerces's security manager does not: the entities that are expanded inside a DTD or after a
// fatal error, their nesting, the recursion over a schema's definitions, and the memory that a parse holds.
// While a budget lives, it hears of the allocations on its thread, and throws an XMLException from the one
// that goes too far. A budget inside another leaves the memory to the outermost, which hears of all of it.
class ParseBudget {
public:
    explicit ParseBudget(const ReaderMgr& readers);
    ~ParseBudget();
    ParseBudget(const ParseBudget&) = delete;
    ParseBudget& operator=(const ParseBudget&) = delete;

    void setLimit(std::size_t expansions) { m_limit = expansions; }
    // Whether to bound memory by an allowance and a multiple of the input that has been read.
    void setMemoryBounded(bool isBounded) { m_isMemoryBounded = isBounded; }
    // Whether the parse holds more than an allowance and a multiple of the input that it has read. Only some
    // places can refuse it without a leak: the budget at an expansion, its parser at an element.
    bool holdsTooMuch() const;
    // Why the budget ended the parse, or null.
    const char* excess() const { return m_excess; }

    // The reader on which the subset of the DTD that is being read began, or 0.
    void setSubsetReader(XMLSize_t reader) { m_subsetReader = reader; }
    XMLSize_t subsetReader() const { return m_subsetReader; }
    // Ends the parse with an exception that the scanner takes for a fatal error. By then the DTD's scanner
    // has freed its parameter entities, so none of them is left open.
    [[noreturn]] void endParse();

    // Before an allocation of `size` bytes, which it may refuse.
    void noteAllocation(std::size_t size);
    // The memory that the parse holds has grown or shrunk by `change` bytes.
    void noteHeld(std::int64_t change) { m_outermost->m_held += change; }
    // A stream of the parse has read the resource up to its byte `end`. Each resource counts once, however
    // often it is read.
    void noteInput(const std::string& resource, std::uint64_t end);

private:
    [[noreturn]] void exceed(const char* reason);

    const ReaderMgr& m_readers;
    ParseBudget* m_outer;
    ParseBudget* m_outermost;
    std::uintptr_t m_stackLimit;
    std::size_t m_limit = 0;
    std::size_t m_used = 0;
    std::int64_t m_held = 0;
    std::int64_t m_input = 0;
    std::map<std::string, std::uint64_t> m_read; // how far each resource has been counted
    bool m_isMemoryBounded = false;
    const char* m_excess = nullptr;
    XMLSize_t m_subsetReader = 0;
};

// A source whose streams tell the budget on their thread of each byte that they read of the resource: a
// local file's device and inode, a URL, or nothing for a text.
class CountedSource final : public InputSource {
public:
    CountedSource(std::unique_ptr<InputSource> source, std::string resource);

    BinInputStream* makeStream() const override;

private:
    std::unique_ptr<InputSource> m_source;
    std::string m_resource;
};
