#include "Memory.h"

#include "XercesInternals.h"

#include <xercesc/util/OutOfMemoryException.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>
#include <exception>
#include <execinfo.h>
#include <malloc.h>
#include <optional>
#include <pthread.h>
#include <string_view>
#include <utility>

namespace {

// Each entity that is open holds a reader of 160 KB.
constexpr std::size_t kMaxEntityNesting = 256;
constexpr std::size_t kMaxStackBytes = std::size_t{768} * 1024;
constexpr std::size_t kStackReserve = std::size_t{256} * 1024;

// A parse may expand this many entities, in its DTD and its content together, and two more for every three
// bytes that it has read.
constexpr std::size_t kExpansionAllowance = 100000;

// A parse may hold this much memory, and this many times the bytes that it has read.
constexpr std::int64_t kMemoryAllowance = std::int64_t{64} << 20;
constexpr std::int64_t kMemoryPerInputByte = 1024;

thread_local std::size_t tGrowth = 0;
thread_local ParseBudget* tBudget = nullptr;
thread_local std::size_t tFailingAllocation = 0;
thread_local std::size_t tWaitingRefusals = 0;

std::uintptr_t StackPosition()
{
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

// Below which a parse that begins here may not recurse: at most so far down, and never into what the thread's
// stack keeps in reserve.
std::uintptr_t StackLimit()
{
    thread_local const std::uintptr_t lowest = [] {
        std::uintptr_t address = 0;
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0)
            return address;
        void* stack = nullptr;
        std::size_t size = 0;
        if (pthread_attr_getstack(&attributes, &stack, &size) == 0)
            address = reinterpret_cast<std::uintptr_t>(stack) + kStackReserve;
        pthread_attr_destroy(&attributes);
        return address;
    }();
    const std::uintptr_t here = StackPosition();
    return std::max(lowest, here - std::min(here, kMaxStackBytes));
}

// Whether the C++ ABI names a function as a destructor.
bool IsDestructor(std::string_view name)
{
    return name.ends_with("D0Ev") || name.ends_with("D1Ev") || name.ends_with("D2Ev");
}

// Whether an exception thrown here would reach a handler, and should. None may be thrown while another is on
// its way, nor leave a destructor (some of Xerces's allocate), nor inside a call that refusals wait for.
bool CanThrow()
{
    if (std::uncaught_exceptions() > 0 || tWaitingRefusals > 0)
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

// In front of every block: the parse on whose thread it was made, and how that parse holds it.
struct alignas(std::max_align_t) ParseBudget::Block {
    enum State : std::uint64_t {
        Loose,   // its holders' alone
        Counted, // made in the process's memory while a parse was open: freeing it gives that parse credit
        Linked,  // made while a parse was open, among the blocks that `discard` frees
        Waiting, // freed, and among the blocks that wait
    };
    Block* previous;
    Block* next;
    std::uint64_t parse : 60; // the serial of that parse
    State state : 2;
    // Made once that parse had refused: no state of before the refusal is in it, so it is freed when it is.
    std::uint64_t isLate : 1;
    std::uint64_t isDocument : 1; // in the documents' memory
    std::size_t size;             // as it was asked for
};

namespace {

using Block = ParseBudget::Block;

// Each parse has a serial of its own in the process, by which a block tells the parse that made it.
std::atomic<std::uint64_t> gSerial = 0;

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

// Memory kept back for the destructors of a parser that is thrown away once memory has run out: some of
// Xerces's allocate, and can take no refusal. Each parse keeps it anew.
constexpr std::size_t kReserve = std::size_t{1} << 20;
std::atomic<void*> gReserve = nullptr;

void KeepReserve()
{
    if (gReserve.load(std::memory_order_relaxed))
        return;
    void* none = nullptr;
    void* reserve = std::malloc(kReserve);
    if (reserve && !gReserve.compare_exchange_strong(none, reserve))
        std::free(reserve);
}

// Whether there was any to give back.
bool SpendReserve()
{
    void* reserve = gReserve.exchange(nullptr);
    std::free(reserve);
    return reserve != nullptr;
}

void FreeBlock(Block* block)
{
    tGrowth -= std::min(tGrowth, Usable(block));
    std::free(block);
}

// Hands the blocks of a list on to their holders alone.
void Loosen(Block*& list)
{
    while (Block* block = list) {
        list = block->next;
        *block = {nullptr, nullptr, 0, Block::Loose, false, false, block->size};
    }
}

class Watcher final : public MemoryManager {
public:
    explicit Watcher(MemoryKind kind)
        : m_kind(kind)
    {
    }

    // An exception outlives its parse, and Xerces loses what it has made of one if an allocation throws.
    MemoryManager* getExceptionMemoryManager() override { return ExceptionMemory(); }

    void* allocate(XMLSize_t size) override
    {
        const std::optional<RefusalsWait> wait =
            m_kind == MemoryKind::Exceptions ? std::optional<RefusalsWait>(std::in_place) : std::nullopt;
        ParseBudget* budget = ParseBudget::current();
        if (budget)
            budget->check(size);
        // setPrefix builds a long name in a block that has no room for the final NUL. An object of Xerces's
        // that is cut short by an exception frees the pointers in the arrays that it had not yet filled.
        constexpr std::size_t kExtra = sizeof(Block) + sizeof(XMLCh);
        const bool fits = size <= SIZE_MAX - kExtra;
        auto* block = fits ? static_cast<Block*>(std::calloc(1, kExtra + size)) : nullptr;
        if (!block) {
            if (budget)
                budget->decline("out of memory");
            // What cannot throw, or has no parse to refuse, spends the reserve and tries again.
            if (fits && SpendReserve())
                block = static_cast<Block*>(std::calloc(1, kExtra + size));
            if (!block)
                throw OutOfMemoryException();
        }
        *block = {nullptr, nullptr, 0, Block::Loose, false, false, size};
        tGrowth += Usable(block);
        if (tBudget)
            tBudget->adopt(*block, m_kind);
        return BlockData(block);
    }

    void deallocate(void* data) override
    {
        if (!data)
            return;
        Block* block = BlockOf(data);
        // Xerces frees some blocks twice after an exception: the second time, the block still waits.
        if (block->state == Block::Waiting)
            return;
        if (tBudget)
            tBudget->release(*block);
        else if (block->state != Block::Linked)
            FreeBlock(block);
    }

private:
    MemoryKind m_kind;
};

} // namespace

MemoryManager* WatchedMemory()
{
    // Never destroyed: a host may end its last context while the process exits. The first backtrace loads a
    // library, which is better done before any parse.
    static auto* const watcher = (CanThrow(), KeepReserve(), ::new Watcher(MemoryKind::Process));
    return watcher;
}

MemoryManager* ParserMemory()
{
    static auto* const watcher = ::new Watcher(MemoryKind::Parsers);
    return watcher;
}

MemoryManager* DocumentMemory()
{
    static auto* const watcher = ::new Watcher(MemoryKind::Documents);
    return watcher;
}

MemoryManager* ExceptionMemory()
{
    static auto* const watcher = ::new Watcher(MemoryKind::Exceptions);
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

RefusalsWait::RefusalsWait()
{
    ++tWaitingRefusals;
}

RefusalsWait::~RefusalsWait()
{
    --tWaitingRefusals;
}

void FailNthAllocation(std::size_t n)
{
    tFailingAllocation = n;
}

ParseBudget::ParseBudget()
    : m_previous(std::exchange(tBudget, this))
    , m_serial(++gSerial)
    , m_stackLimit(StackLimit())
    , m_failingAllocation(std::exchange(tFailingAllocation, 0))
{
    KeepReserve();
}

// After a refusal, what waits and what is linked may still be in use, unless `discard` has run: it is left.
ParseBudget::~ParseBudget()
{
    close();
    keepDocument();
    Loosen(m_blocks);
    tBudget = m_previous;
}

ParseBudget* ParseBudget::current()
{
    return tBudget && tBudget->m_isOpen ? tBudget : nullptr;
}

void ParseBudget::close()
{
    m_isOpen = false;
    if (!hasRefused())
        freeWaiting();
}

void ParseBudget::keepDocument()
{
    Loosen(m_documentBlocks);
}

void ParseBudget::discard()
{
    close();
    for (Block** list : {&m_blocks, &m_documentBlocks}) {
        while (Block* block = *list) {
            *list = block->next;
            FreeBlock(block);
        }
    }
    freeWaiting();
}

void ParseBudget::freeWaiting()
{
    while (Block* block = m_waiting) {
        m_waiting = block->next;
        FreeBlock(block);
    }
}

void ParseBudget::refuse(std::string reason)
{
    noteRefusal(std::move(reason));
    throw OutOfMemoryException();
}

void ParseBudget::noteRefusal(std::string reason)
{
    if (m_refusal.empty())
        m_refusal = std::move(reason);
    // The first exception leaves the parser where it was refused.
    if (m_parser && m_where.empty()) {
        const auto [line, column] = Internals::Position(*m_parser);
        m_where = Where(line, column);
    }
}

// A refusal from inside an allocation waits for one from which the exception can reach a handler.
void ParseBudget::decline(const char* reason)
{
    noteRefusal(reason);
    if (CanThrow())
        throw OutOfMemoryException();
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
    // The document has a reader of its own.
    else if (m_expansions > kExpansionAllowance + 2 * input / 3 || m_openEntities > kMaxEntityNesting + 1)
        decline("too many entity expansions, or too deep a nesting");
    else if (StackPosition() < m_stackLimit)
        decline("too deep a recursion");
    else if (m_isMemoryBounded && m_held > kMemoryAllowance + kMemoryPerInputByte * m_input)
        decline("more memory than the input allows");
}

// An allocation has succeeded: what the parse freed before it may go, unless the parse has refused. From then
// on, what is made belongs to no state of before the refusal.
void ParseBudget::adopt(Block& block, MemoryKind memory)
{
    if (!m_isOpen && !hasRefused())
        return;
    if (!hasRefused())
        freeWaiting();
    const bool isLinked = memory == MemoryKind::Parsers || memory == MemoryKind::Documents
                          || (memory == MemoryKind::Process && m_hasForeignParser);
    block.parse = m_serial;
    block.state = isLinked ? Block::Linked : Block::Counted;
    block.isLate = hasRefused();
    block.isDocument = memory == MemoryKind::Documents;
    m_held += static_cast<std::int64_t>(Usable(&block));
    if (!isLinked)
        return;
    Block*& list = listOf(block);
    block.next = list;
    if (list)
        list->previous = &block;
    list = &block;
}

ParseBudget::Block*& ParseBudget::listOf(const Block& block)
{
    return block.isDocument ? m_documentBlocks : m_blocks;
}

void ParseBudget::unlink(Block& block)
{
    (block.previous ? block.previous->next : listOf(block)) = block.next;
    if (block.next)
        block.next->previous = block.previous;
}

// A block that another thread's parse holds is left to it. (Xerces frees blocks of the process's on whichever
// thread needs them to grow; a parser and its document are used on one thread at a time.)
void ParseBudget::release(Block& block)
{
    const bool isOurs = block.parse == m_serial && block.state != Block::Loose;
    if (block.state == Block::Linked && !isOurs)
        return;
    if (isOurs) {
        if (Internals::BlockOfSize(block.size) == Internals::Block::Reader)
            m_openEntities -= m_openEntities > 0;
        if (block.state == Block::Linked)
            unlink(block);
        m_held -= static_cast<std::int64_t>(Usable(&block));
    }
    if ((isOurs && block.isLate) || (!m_isOpen && !hasRefused())) {
        FreeBlock(&block);
        return;
    }
    block = {nullptr, m_waiting, m_serial, Block::Waiting, false, false, block.size};
    m_waiting = &block;
}
void ParseBudget::noteInput(const std::string& resource, std::uint64_t end)
{
    std::uint64_t& counted = m_read[resource];
    if (end > counted)
        m_input += static_cast<std::int64_t>(end - std::exchange(counted, end));
}
