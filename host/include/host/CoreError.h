// Core errors: faults of the framework itself, reported without the help of the log.
#pragma once

#pragma GCC visibility push(default)

namespace n_debug::nCoreError {

// The texts live only as long as the report is being handled.
struct sReport {
    char const* message;
    bool mayThrow;
    char const* module;
    char const* file;
    int line;
};

class iReporter {
public:
    virtual ~iReporter() = default;

    // Called on any thread. Throws only if the report allows it.
    virtual void vReport(sReport const& report) = 0;
};

// Gives the reporter that was in place. Null stands for the default: one line on stderr.
iReporter* gSetReporter(iReporter* reporter);

// Reports a check that `failed`, provided that it is `enabled`.
void gPosition(bool failed, char const* message, bool enabled, bool mayThrow, char const* module,
               char const* file, int line);

} // namespace n_debug::nCoreError

#pragma GCC visibility pop
