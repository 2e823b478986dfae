#include "Memory.h"

#include "XercesInternals.h"

#include <xercesc/util/OutOfMemoryException.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>
#include <exception>
#include <execinfo.h>
#include <malloc.h>
#include <string_view>
#include <utility>

namespace {

// Each entity that is open holds a reader of 160 KB.
constexpr std::size_t kMaxEntityNesting = 256;
constexpr std::size_t kMaxStackBytes = std::size_t{768} * 1024;

// A parse may expand this many entities, in its DTD and its content together, and two more for every three
// bytes that it has read.
constexpr std::size_t kExpansionAllowance = 100000;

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

// Whether the C++ ABI names a function as a destructor.
bool IsDestructor(std::string_view name)
{
    return name.ends_with("D0Ev") || name.ends_with("D1Ev") || name.ends_with("D2Ev");
}

// Whether an exception thrown here would reach a handler. None may be thrown while another is on its way, nor
// leave a destructor, and some of Xerces's destructors allocate.
bool CanThrow()
{
    if (std::uncaught_exceptions() > 0)
        return false;
    std::array<void*, 128> frames{};
    const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
    return std::none_of(frames.begin(), frames.begin() + count, [](void* frame) {
        Dl_info symbol{};
        // A return address may lie just past the end of its caller.
        return dladdr(static_cast<char*>(frame) - 1, &symbol) && symbol.dli_sname
               && IsDestructor(symbol.dli_sname);
    });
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
        // setPrefix builds a long name in a block that has no room for the final NUL. An object of Xerces's
        // that is cut short by an exception frees the pointers in the arrays that it had not yet filled.
        auto* block = static_cast<Block*>(std::calloc(1, sizeof(Block) + size + sizeof(XMLCh)));
        if (!block) {
            if (budget)
                budget->decline("out of memory");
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

} // namespace

MemoryManager* WatchedMemory()
{
    // Never destroyed: a host may end its last context while the process exits. The first backtrace loads a
    // library, which is better done before any parse.
    static auto* const watcher = (CanThrow(), ::new Watcher);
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
    if (m_refusal.empty())
        m_refusal = std::move(reason);
    // The first exception leaves the parser where it was refused.
    if (m_parser && m_where.empty()) {
        const auto [line, column] = Internals::Position(*m_parser);
        m_where = Where(line, column);
    }
    throw OutOfMemoryException();
}

// A refusal from inside an allocation waits for one from which the exception can reach a handler.
void ParseBudget::decline(const char* reason)
{
    if (m_refusal.empty())
        m_refusal = reason;
    if (CanThrow())
        refuse(m_refusal);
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
    else if (m_expansions > kExpansionAllowance + 2 * input / 3 || m_openEntities > kMaxEntityNesting)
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
