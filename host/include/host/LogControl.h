// What an application decides about the log: which tags are on, and where records go.
// At the start only the tag "error" is on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#pragma GCC visibility push(default)

namespace nLog {

class cLoggerCollector;

std::vector<std::string> gTagNames();

// Both answer false for an unknown name.
bool gSetTagActive(std::string_view name, bool active);
bool gIsTagActive(std::string_view name);

class iSink {
public:
    virtual ~iSink() = default;

    // Called on any thread, and must not throw.
    virtual void vWrite(cLoggerCollector const& record) = 0;
};

// Gives the sink that was in place. Null stands for the default: one line on stderr.
iSink* gSetSink(iSink* sink);

} // namespace nLog

#pragma GCC visibility pop
