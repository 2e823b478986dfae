#include "Memory.h"

#include <xercesc/internal/XMLReader.hpp>
#include <xercesc/util/BinMemInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/RuntimeException.hpp>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <malloc.h>
#include <utility>

namespace {

// Each entity that is open holds a reader of 160 KB.
constexpr std::size_t kMaxEntityNesting = 256;
constexpr std::size_t kMaxStackBytes = std::size_t{768} * 1024;

thread_local std::size_t tGrowth = 0;
thread_local ParseBudget* tBudget = nullptr;

class Watcher final : public MemoryManager {
public:
    MemoryManager* getExceptionMemoryManager() override { return XMLPlatformUtils::fgMemoryManager; }

    void* allocate(XMLSize_t size) override
    {
        if (tBudget)
            tBudget->noteAllocation(size);
        // setPrefix builds a long name in a block that has no room for the final NUL.
        void* block = std::malloc(size + sizeof(XMLCh));
        if (!block)
            throw OutOfMemoryException();
        tGrowth += malloc_usable_size(block);
        return block;
    }

    void deallocate(void* block) override
    {
        tGrowth -= std::min(tGrowth, malloc_usable_size(block));
        std::free(block);
    }
};

std::uintptr_t StackPosition()
{
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

// Xerces puts a pointer to the memory manager in front of each of its objects.
template <class T>
std::size_t AllocationSizeOf()
{
    return sizeof(T) + XMLPlatformUtils::alignPointerForNewBlockAllocation(sizeof(MemoryManager*));
}

} // namespace

MemoryManager* WatchedMemory()
{
    // Never destroyed: a host may end its last context while the process exits.
    static auto* const watcher = ::new Watcher;
    return watcher;
}

std::size_t TakeMemoryGrowth()
{
    return std::exchange(tGrowth, 0);
}

ParseBudget::ParseBudget(const ReaderMgr& readers)
    : m_readers(readers)
    , m_outer(std::exchange(tBudget, this))
    , m_stackLimit(StackPosition() - kMaxStackBytes)
{
}

ParseBudget::~ParseBudget()
{
    tBudget = m_outer;
}

void ParseBudget::noteAllocation(std::size_t size)
{
    // For each expansion Xerces makes a stream and then a reader. The reader is unmistakable by its size, but
    // only the stream can be refused without a leak.
    if (size == AllocationSizeOf<XMLReader>())
        ++m_used;
    const bool expandsTooFar = size == AllocationSizeOf<BinMemInputStream>() && !m_exceeded
                               && (m_used > m_limit || m_readers.getReaderDepth() > kMaxEntityNesting);
    const bool recursesTooFar = StackPosition() < m_stackLimit && std::uncaught_exceptions() == 0;
    if (expandsTooFar || recursesTooFar) {
        m_exceeded = true;
        ThrowXML(RuntimeException, XMLExcepts::Gen_UnexpectedEOF);
    }
}
