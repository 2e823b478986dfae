#include "Memory.h"

#include "XercesInternals.h"

#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/RuntimeException.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <malloc.h>
#include <utility>

namespace {

// Each entity that is open holds a reader of 160 KB.
constexpr std::size_t kMaxEntityNesting = 256;
constexpr std::size_t kMaxStackBytes = std::size_t{768} * 1024;

// A parse may hold this much memory, and this many times the bytes that it has read.
constexpr std::int64_t kMemoryAllowance = std::int64_t{64} << 20;
constexpr std::int64_t kMemoryPerInputByte = 1024;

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
        const std::size_t usable = malloc_usable_size(block);
        tGrowth += usable;
        if (tBudget)
            tBudget->noteHeld(static_cast<std::int64_t>(usable));
        return block;
    }

    void deallocate(void* block) override
    {
        const std::size_t usable = malloc_usable_size(block);
        tGrowth -= std::min(tGrowth, usable);
        if (tBudget)
            tBudget->noteHeld(-static_cast<std::int64_t>(usable));
        std::free(block);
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
        if (tBudget)
            tBudget->noteInput(m_resource, m_end);
        return size;
    }

private:
    std::unique_ptr<BinInputStream> m_stream;
    std::string m_resource;
    std::uint64_t m_end = 0;
};

std::uintptr_t StackPosition()
{
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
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
    , m_outermost(m_outer ? m_outer->m_outermost : this)
    , m_stackLimit(StackPosition() - kMaxStackBytes)
{
}

ParseBudget::~ParseBudget()
{
    tBudget = m_outer;
}

void ParseBudget::noteAllocation(std::size_t size)
{
    // Each expansion has a reader, but only the stream before it can be refused without a leak.
    const Internals::Block block = Internals::BlockOfSize(size);
    if (block == Internals::Block::Reader)
        ++m_used;
    const bool isRefusable = block == Internals::Block::EntityStream && !m_excess;
    const bool expandsTooFar =
        isRefusable && (m_used > m_limit || Internals::ReaderDepth(m_readers) > kMaxEntityNesting);
    const bool recursesTooFar = StackPosition() < m_stackLimit && std::uncaught_exceptions() == 0;
    if (expandsTooFar || recursesTooFar)
        exceed("too many entity expansions, or too deep a nesting");
    if (isRefusable && holdsTooMuch())
        exceed("more memory than the input allows");
}

void ParseBudget::noteInput(const std::string& resource, std::uint64_t end)
{
    std::uint64_t& counted = m_outermost->m_read[resource];
    if (end > counted)
        m_outermost->m_input += static_cast<std::int64_t>(end - std::exchange(counted, end));
}

bool ParseBudget::holdsTooMuch() const
{
    const ParseBudget& account = *m_outermost;
    return account.m_isMemoryBounded
           && account.m_held > kMemoryAllowance + kMemoryPerInputByte * account.m_input;
}

void ParseBudget::exceed(const char* reason)
{
    m_excess = reason;
    endParse();
}

void ParseBudget::endParse()
{
    if (m_subsetReader != 0)
        Internals::CloseReadersAfter(m_readers, m_subsetReader);
    ThrowXML(RuntimeException, XMLExcepts::Gen_UnexpectedEOF);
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
