#include "vnxmlmemory.h"

#include <xercesc/internal/XMLReader.hpp>
#include <xercesc/util/BinMemInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/RuntimeException.hpp>

#include <algorithm>
#include <cstdlib>
#include <malloc.h>
#include <utility>

namespace {

thread_local std::size_t tGrowth = 0;
thread_local ExpansionBudget* tBudget = nullptr;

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

ExpansionBudget::ExpansionBudget()
{
    tBudget = this;
}

ExpansionBudget::~ExpansionBudget()
{
    tBudget = nullptr;
}

// For each expansion Xerces makes a stream and then a reader. The reader is unmistakable by its size, but
// only the stream can be refused without a leak.
void ExpansionBudget::noteAllocation(std::size_t size)
{
    if (size == AllocationSizeOf<XMLReader>())
        ++m_used;
    if (m_used > m_limit && size == AllocationSizeOf<BinMemInputStream>() && !std::exchange(m_exceeded, true))
        ThrowXML(RuntimeException, XMLExcepts::Gen_UnexpectedEOF);
}
