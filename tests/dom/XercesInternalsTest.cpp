// The parse budget tells a reader by the size of its block. Here parses of Xerces's own, with a
// memory manager that keeps each size, show them.
#include "dom/XercesInternals.h"
#include "dom/SafeParser.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace {

class Recorder final : public MemoryManager {
public:
    MemoryManager* getExceptionMemoryManager() override { return XMLPlatformUtils::fgMemoryManager; }
    void* allocate(XMLSize_t size) override
    {
        m_sizes.push_back(size);
        return XMLPlatformUtils::fgMemoryManager->allocate(size);
    }
    void deallocate(void* block) override { XMLPlatformUtils::fgMemoryManager->deallocate(block); }

    std::vector<std::size_t> take() { return std::exchange(m_sizes, {}); }

private:
    std::vector<std::size_t> m_sizes;
};

// How many readers a parse of `text` makes, besides those of making the parser.
std::ptrdiff_t Readers(std::string_view text)
{
    Recorder recorder;
    XercesDOMParser parser(nullptr, &recorder);
    const MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "text");
    recorder.take();
    parser.parse(source);
    EXPECT_EQ(parser.getErrorCount(), 0U);
    const std::vector<std::size_t> sizes = recorder.take();
    return std::ranges::count(sizes, Internals::Block::Reader, Internals::BlockOfSize);
}

TEST(XercesInternals, TellAReaderForEachExpansion)
{
    InitializeXerces();
    // Three expansions of a parameter entity, and two of a general one.
    const std::ptrdiff_t readers =
        Readers("<!DOCTYPE a [<!ENTITY % p '<!ENTITY g \"text\">'> %p; %p; %p;]><a>&g;&g;</a>");
    const std::ptrdiff_t plainReaders = Readers("<!DOCTYPE a [<!ENTITY g 'text'>]><a/>");
    EXPECT_EQ(readers - plainReaders, 5);
    // The document's reader.
    EXPECT_EQ(plainReaders, 1);
}

} // namespace
