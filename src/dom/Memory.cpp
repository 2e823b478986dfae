#include "Memory.h"

#include "XercesInternals.h"

#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <malloc.h>
#include <utility>

namespace {

// Each entity that is open holds a reader of 160 KB.
constexpr std::size_t kMaxEntityNesting = 256;
constexpr std::size_t kMaxStackBytes = std::size_t{768} * 1024;

// A parse may expand this many entities, and one more for every three bytes that it has read, twice over:
// once in its DTD and once in its content.
constexpr std::size_t kExpansionAllowance = 50000;

// A parse may hold this much memory, and this many times the bytes that it has read.
constexpr std::int64_t kMemoryAllowance = std::int64_t{64} << 20;
constexpr std::int64_t kMemoryPerInputByte = 1024;

thread_local std::size_t tGrowth = 0;
thread_local ParseBudget* tBudget = nullptr;
thread_local std::size_t tFailingAllocation = 0;

std::uintptr_t StackPosition()
{
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

} // namespace

// In front of every block: the parse that holds it, if any, and its neighbours among that parse's blocks.
struct ParseBudget::Block {
    Block* previous;
    Block* next;
    ParseBudget* budget;
    std::size_t size; // as it was asked for
};
static_assert(sizeof(ParseBudget::Block) % alignof(std::max_align_t) == 0);

namespace {

using Block = ParseBudget::Block;

void* BlockData(Block* block)
{
    return block + 1;
}

Block* BlockOf(void* data)
{
    return static_cast<Block*>(data) - 1;
}

std::size_t Usable(Block* block)
{
    return malloc_usable_size(block);
}

void FreeBlock(Block* block)
{
    tGrowth -= std::min(tGrowth, Usable(block));
    std::free(block);
}

class Watcher final : public MemoryManager {
public:
    MemoryManager* getExceptionMemoryManager() override { return this; }

    void* allocate(XMLSize_t size) override
    {
        ParseBudget* budget = tBudget;
        if (budget)
            budget->check(size);
        // setPrefix builds a long name in a block that has no room for the final NUL.
        auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size + sizeof(XMLCh)));
        if (!block) {
            if (budget)
                budget->refuse("out of memory");
            throw OutOfMemoryException();
        }
        *block = {nullptr, nullptr, nullptr, size};
        tGrowth += Usable(block);
        if (budget)
            budget->adopt(*block);
        return BlockData(block);
    }

    void deallocate(void* data) override
    {
        if (!data)
            return;
        Block* block = BlockOf(data);
        if (block->budget)
            block->budget->release(*block);
        FreeBlock(block);
    }
};

class CountedStream final : public BinInputStream {
public:
    // The stream may outlive its source.
    CountedStream(std::unique_ptr<BinInputStream> stream, std::string resource)
        : m_stream(std::move(stream))
        , m_resource(std::move(resource))
    {
    }

    XMLFilePos curPos() const override { return m_stream->curPos(); }
    const XMLCh* getContentType() const override { return m_stream->getContentType(); }
    const XMLCh* getEncoding() const override { return m_stream->getEncoding(); }

    XMLSize_t readBytes(XMLByte* toFill, XMLSize_t maxToRead) override
    {
        const XMLSize_t size = m_stream->readBytes(toFill, maxToRead);
        m_end += size;
        if (ParseBudget* budget = ParseBudget::current())
            budget->noteInput(m_resource, m_end);
        return size;
    }

private:
    std::unique_ptr<BinInputStream> m_stream;
    std::string m_resource;
    std::uint64_t m_end = 0;
};

} // namespace

MemoryManager* WatchedMemory()
{
    // Never destroyed: a host may end its last context while the process exits.
    static auto* const watcher = ::new Watcher;
    return watcher;
}

std::string Where(std::uint64_t line, std::uint64_t column)
{
    return " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
}

std::size_t TakeMemoryGrowth()
{
    return std::exchange(tGrowth, 0);
}

void FailNthAllocation(std::size_t n)
{
    tFailingAllocation = n;
}

ParseBudget::ParseBudget()
    : m_previous(std::exchange(tBudget, this))
    , m_stackLimit(StackPosition() - kMaxStackBytes)
    , m_failingAllocation(std::exchange(tFailingAllocation, 0))
{
}

ParseBudget::~ParseBudget()
{
    close();
    while (Block* block = m_blocks) {
        m_blocks = block->next;
        block->budget = nullptr;
        if (hasRefused())
            FreeBlock(block);
    }
}

ParseBudget* ParseBudget::current()
{
    return tBudget;
}

void ParseBudget::close()
{
    if (std::exchange(m_isOpen, false))
        tBudget = m_previous;
}

void ParseBudget::refuse(std::string reason)
{
    keep(std::move(reason));
    throw OutOfMemoryException();
}

// An exception on its way out of a destructor would end the process.
void ParseBudget::decline(std::string reason)
{
    if (std::uncaught_exceptions() == 0)
        refuse(std::move(reason));
    keep(std::move(reason));
}

// Once Xerces has begun to unwind, its readers may refer to what it has freed.
void ParseBudget::keep(std::string reason)
{
    if (!m_refusal.empty())
        return;
    m_refusal = std::move(reason);
    if (m_parser && std::uncaught_exceptions() == 0) {
        const auto [line, column] = Internals::Position(*m_parser);
        m_refusal += Where(line, column);
    }
}

void ParseBudget::check(std::size_t size)
{
    // Each expansion of an entity has a reader.
    if (Internals::BlockOfSize(size) == Internals::Block::Reader) {
        ++m_expansions;
        ++m_openEntities;
    }
    const auto input = static_cast<std::size_t>(m_input);
    if (hasRefused())
        decline("");
    else if (++m_allocations == m_failingAllocation)
        decline("out of memory");
    else if (m_expansions > 2 * (kExpansionAllowance + input / 3) || m_openEntities > kMaxEntityNesting)
        decline("too many entity expansions, or too deep a nesting");
    else if (StackPosition() < m_stackLimit)
        decline("too deep a recursion");
    else if (m_isMemoryBounded && m_held > kMemoryAllowance + kMemoryPerInputByte * m_input)
        decline("more memory than the input allows");
}

void ParseBudget::adopt(Block& block)
{
    block.budget = this;
    block.next = m_blocks;
    if (m_blocks)
        m_blocks->previous = &block;
    m_blocks = &block;
    m_held += static_cast<std::int64_t>(Usable(&block));
}

void ParseBudget::release(Block& block)
{
    if (Internals::BlockOfSize(block.size) == Internals::Block::Reader)
        m_openEntities -= m_openEntities > 0;
    (block.previous ? block.previous->next : m_blocks) = block.next;
    if (block.next)
        block.next->previous = block.previous;
    m_held -= static_cast<std::int64_t>(Usable(&block));
}

void ParseBudget::noteInput(const std::string& resource, std::uint64_t end)
{
    std::uint64_t& counted = m_read[resource];
    if (end > counted)
        m_input += static_cast<std::int64_t>(end - std::exchange(counted, end));
}

CountedSource::CountedSource(std::unique_ptr<InputSource> source, std::string resource)
    : InputSource(source->getSystemId(), source->getPublicId())
    , m_source(std::move(source))
    , m_resource(std::move(resource))
{
    setEncoding(m_source->getEncoding());
    setIssueFatalErrorIfNotFound(m_source->getIssueFatalErrorIfNotFound());
}

BinInputStream* CountedSource::makeStream() const
{
    std::unique_ptr<BinInputStream> stream(m_source->makeStream());
    return stream ? new CountedStream(std::move(stream), m_resource) : nullptr;
}
