// The module's traces. Each is a format and its arguments, which the deprecated formatter writes one after
// the other without substituting anything. They are macros so that nothing is computed while the tag is off.
#pragma once

#include "Log.dec.h"

#define VN_TRACE(...) VN_TRACE_AT(std::source_location::current(), __VA_ARGS__)

#define VN_TRACE_AT(where, ...)                  \
    KEEL_LOG_AT(nLog::nBasic::sTraceTag_, where, \
                nLog::nDeprecated1::nImplementation_qor::gFormatString_::_(__VA_ARGS__))
