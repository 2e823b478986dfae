// Where records and core errors go: to the application's sink and reporter, or else to stderr.

#include "host/CoreError.h"
#include "host/LogControl.h"
#include "host/Logger.h"

#include <atomic>
#include <cstdio>
#include <pthread.h>

namespace {

std::atomic<nLog::iSink*> sSink;
std::atomic<n_debug::nCoreError::iReporter*> sReporter;

// One line in one write, so that the lines of several threads do not mix.
void gPrint(std::string_view label, char const* module, char const* file, long line, pthread_t thread,
            std::string_view text)
{
    nLog::cStreamCollector out;
    out << '[' << label << "] " << module << ' ' << file << ':' << line << " thread " << std::hex << thread
        << ": ";
    for (char const character : text) {
        switch (character) {
        case '\n': out << "\\n"; break;
        case '\r': out << "\\r"; break;
        default: out << character;
        }
    }
    out << '\n';
    std::fwrite(out.view().data(), 1, out.view().size(), stderr);
}

} // namespace

namespace nLog {

iSink* gSetSink(iSink* sink)
{
    return sSink.exchange(sink);
}

void cLoggerCollector::fCommit() const
{
    if (iSink* const sink = sSink)
        sink->vWrite(*this);
    else
        gPrint(tag ? tag->fName() : "untagged", module, file, line, static_cast<pthread_t>(thread),
               stream.view());
}

} // namespace nLog

namespace n_debug::nCoreError {

iReporter* gSetReporter(iReporter* reporter)
{
    return sReporter.exchange(reporter);
}

void gPosition(bool failed, char const* message, bool enabled, bool mayThrow, char const* module,
               char const* file, int line)
{
    if (!failed || !enabled)
        return;
    if (iReporter* const reporter = sReporter)
        reporter->vReport({message, mayThrow, module, file, line});
    else
        gPrint("core error", module, file, line, pthread_self(), message);
}

} // namespace n_debug::nCoreError
