// What a source file does when the module is loaded. Its own statics go between the two lines:
//
//     KEEL_FILE_PROLOGUE();
//     ...
//     KEEL_FILE_EPILOGUE();
//
// Both stand in the global namespace. At unload or exit, all is undone in the reverse order.
// Including this header holds nothing and forces nothing.
#pragma once

#include "Lifetime.h"
#include "Static.h"
#include "Tag.dec.h"
#include "host/Scope.h"

#include <ios>

// The standard streams: all that a file needs if it does not use the framework.
#define KEEL_FILE_STREAMS() static std::ios_base::Init const kStandardStreams

// The standard streams, the host's boards and main scope, and a proxy for each basic tag.
#define KEEL_FILE_PROLOGUE()                \
    KEEL_FILE_STREAMS();                    \
    KEEL_BOARD_(29, guConfigurationBoard_); \
    KEEL_BOARD_(37, guProcessBoard_);       \
    KEEL_BOARD_(48, guFirstThreadBoard_);   \
    KEEL_BOARD_(59, guGeneralBoard_);       \
    KEEL_BOARD_(69, guScope_);              \
    KEEL_PROXY_(1, sErrorTag_);             \
    KEEL_PROXY_(2, sErrorPerformanceTag_);  \
    KEEL_PROXY_(3, sIncompleteTag_);        \
    KEEL_PROXY_(4, sExecutionTag_);         \
    KEEL_PROXY_(5, sTraceTag_);             \
    KEEL_PROXY_(6, sTraceDebugInfoTag_);    \
    KEEL_PROXY_(7, sWarningTag_);           \
    KEEL_PROXY_(8, sWarningPerformanceTag_)

// Forces every process-wide static that nothing in the process has forced yet.
#define KEEL_FILE_EPILOGUE() static nLoad_qor::tAllStatics const kForcedStatics

// The same for a file that needs only the statics behind the log statement and the type names.
#define KEEL_FILE_EPILOGUE_CORE() static nLoad_qor::tCoreStatics const kForcedStatics

// Each ends in an assertion so that it takes a semicolon.
// clang-format off
#define KEEL_BOARD_(n, Accessor)                                                            \
    namespace nMainLifetime_qor {                                                           \
    namespace { c_undefined const UniqueIdentifierName##n##__(Accessor::_()); }             \
    } static_assert(true)

#define KEEL_PROXY_(n, Tag)                                                                 \
    namespace nLog::nBasic::_nUN_UniqueIdentifierName##n##__ {                              \
    namespace { ecStaticTagProxyHolder<Tag> const k; }                                      \
    } static_assert(true)
// clang-format on

#pragma GCC visibility push(default)

// Types of the host that a module knows only by name.
class cMxIniFiles;
class cMxIniProperties;
namespace nDescendRoutes::nImplementation_qor {
class cRouteStateElement;
}

// A dummy: it exists so that its argument is computed at load.
struct c_undefined {
    explicit c_undefined(void const* /*discarded*/) {}
    ~c_undefined() {}
};

namespace nLoad_qor {

// Building one of these forces the statics, from left to right.
template <class... Forced>
struct ecForcing {
    ecForcing() { (Forced::hgForce(), ...); }
};

using tNote =
    nStatic_qor::nTaggedData_qor::ecForcedX0<nPolymorph_qor::iTagged, nPolymorph_qor::iTagged::htNoteStatic>;

template <class T>
using etName = nStatic_qor::nTaggedData_qor::ecForcedX0<nTypeId_stdx::egName_<T>,
                                                        nTypeId_stdx::nImplementation_qor::tNameStatic>;

using tLoggerWrap = nLog::nImplementation_qor::ecLoggerWrapAutomatic<nLog::cLoggerCollector>;
using tNameValue = nTypeId_stdx::nImplementation_qor::tNameValue;
using tNameHolder = nStatic_qor::ecInstantiatorInternalParallelHolder<tNameValue>;

// clang-format off
using tAllStatics = ecForcing<
    tNote,
    etName<int>,
    etName<unsigned int>,
    etName<bool>,
    etName<nPolymorph_qor::iTagged>,
    etName<tLoggerWrap>,
    etName<nDebugSystem::cState>,
    etName<cMxIniFiles>,
    etName<cMxIniProperties>,
    etName<nPolymorph_qor::iTagged::_mcPolymorphNode>,
    etName<tNameHolder>,
    etName<nDescendRoutes::nImplementation_qor::cRouteStateElement>,
    etName<tNameValue>>;

using tCoreStatics = ecForcing<
    etName<int>,
    etName<unsigned int>,
    etName<bool>,
    etName<tLoggerWrap>,
    etName<nDebugSystem::cState>,
    etName<tNameHolder>,
    etName<tNameValue>>;
// clang-format on

} // namespace nLoad_qor

#pragma GCC visibility pop
