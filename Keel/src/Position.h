// A place in this module as the host is told of it, and the report of a core error at such a place.
#pragma once

#include "host/CoreError.h"

#include <array>
#include <source_location>
#include <string_view>

#pragma GCC visibility push(default)

namespace n_debug {

class cPosition {
public:
    explicit cPosition(std::source_location where)
        : mLine(static_cast<int>(where.line()))
    {
        std::string_view path = where.file_name();
        if (auto const dot = path.find_last_of("./"); dot != std::string_view::npos && path[dot] == '.')
            path = path.substr(0, dot);
        path.copy(mFile.data(), mFile.size() - 1);
    }

    static char const* hgModule() { return "xmlparser"; }

    // The source file without its last extension.
    char const* fFile() const { return mFile.data(); }
    int fLine() const { return mLine; }

private:
    // Not on the heap, whose exhaustion may be the very thing to report.
    std::array<char, 256> mFile{};
    int mLine;
};

namespace nCoreError {

// The caller goes on when the report returns.
[[gnu::cold]] inline void gReport(char const* message, bool mayThrow = true,
                                  std::source_location where = std::source_location::current())
{
    cPosition const position(where);
    gPosition(true, message, true, mayThrow, cPosition::hgModule(), position.fFile(), position.fLine());
}

} // namespace nCoreError

} // namespace n_debug

#pragma GCC visibility pop
