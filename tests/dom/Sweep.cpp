#include "Sweep.h"

#include "Forked.h"

#include "dom/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <malloc.h>

#include <valgrind/valgrind.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator, whose header GCC does not install.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace fs = std::filesystem;

Folder::Folder(const std::map<std::string, std::string>& files)
{
    std::string name = (fs::temp_directory_path() / "refusals-XXXXXX").string();
    m_path = mkdtemp(name.data());
    for (const auto& [file, text] : files)
        std::ofstream(m_path / file, std::ios::binary) << text;
}

Folder::~Folder()
{
    fs::remove_all(m_path);
}

bool RefusedAt(SafeParser& parser, const Parse& parse, std::size_t n, const Unrefused& unrefused)
{
    const bool reportsFailure = !parser.getDomConfig()->getParameter(XMLUni::fgXercesContinueAfterFatalError);
    NoteProgress(n);
    FailNthAllocation(n);
    const SafeParser::Outcome outcome = parse();
    FailNthAllocation(0);
    if (unrefused ? outcome.failure == unrefused : outcome.document && !outcome.failure)
        return false;
    SCOPED_TRACE("refused at allocation " + std::to_string(n));
    EXPECT_FALSE(outcome.document);
    if (reportsFailure) {
        EXPECT_EQ(outcome.failure.value_or("").substr(0, 13), "out of memory");
    }
    const SafeParser::Outcome next = parser.readText("<r x='1'/>");
    const bool isRight = next.document && !next.failure;
    EXPECT_TRUE(isRight) << next.failure.value_or("");
    if (isRight) {
        EXPECT_EQ(Transcode(next.document->getDocumentElement()->getAttribute(u"x")), "1");
    }
    return true;
}

std::size_t AllocationsOf(const std::function<bool(std::size_t n)>& isRefusedAt)
{
    std::size_t refused = 0; // the last point known to be refused
    std::size_t beyond = 1;  // and one known to lie past the parse
    while (isRefusedAt(beyond))
        refused = std::exchange(beyond, beyond * 2);
    while (beyond - refused > 1) {
        const std::size_t middle = refused + (beyond - refused) / 2;
        (isRefusedAt(middle) ? refused : beyond) = middle;
    }
    return refused;
}

std::size_t AllocationsOf(SafeParser& parser, const Parse& parse, const Unrefused& unrefused)
{
    return AllocationsOf([&](std::size_t n) { return RefusedAt(parser, parse, n, unrefused); });
}

std::size_t Stride()
{
    const char* stride = std::getenv("REFUSALS_STRIDE");
    return stride ? std::max(1, std::atoi(stride)) : 1;
}

std::size_t StrideOver(std::size_t allocations, std::size_t most)
{
    return std::max(Stride(), (allocations + most - 1) / std::max<std::size_t>(most, 1));
}

bool UnderValgrind()
{
    return RUNNING_ON_VALGRIND;
}

std::size_t AllocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}
