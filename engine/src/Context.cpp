// The life of the engine, of a runtime and of a context, and the collector's schedule.
#include "Context.h"
#include "engine/Host.h"

#include <js/Initialization.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <pthread.h>
#include <span>
#include <stdexcept>
#include <utility>

namespace engine {
namespace {

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

const JSClass kGlobalClass{"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr,
                           nullptr};

// Scripts get half of the thread's stack at most. The rest is for the natives that they call.
std::size_t scriptStackQuota()
{
    std::size_t size = kMegabyte;
    if (pthread_attr_t attributes; pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
    }
    return std::min(size / 2, 2 * kMegabyte);
}

void onNurseryCollection(JSContext* cx, JS::GCNurseryProgress progress, JS::GCReason)
{
    if (progress == JS::GCNurseryProgress::GC_NURSERY_COLLECTION_END)
        finalizeYoungObjects(ClassicRuntime::owning(cx));
}

// Such a collection begins with one of the nursery. What both find dead is finalized together, at the end.
void onCollection(JSContext* cx, JSGCStatus status, JS::GCReason, void*)
{
    ClassicRuntime& runtime = ClassicRuntime::owning(cx);
    runtime.collectingAll = status == JSGC_BEGIN;
    if (status == JSGC_END)
        finalizeDyingObjects(runtime);
}

// SpiderMonkey 102 crashes on a second context on one thread, and on a context used from another thread.
thread_local ClassicRuntime* tRuntime = nullptr;

JSContext* startContext()
{
    if (tRuntime)
        throw std::runtime_error("SpiderMonkey 102 runs one runtime on each thread");
    // The process's first context sets up state that all share.
    static std::mutex mutex;
    const std::scoped_lock lock(mutex);
    JSContext* cx = JS_NewContext(std::numeric_limits<std::uint32_t>::max());
    if (!cx)
        throw std::runtime_error("cannot make a script context");
    return cx;
}

} // namespace

void CellStack::grow(ClassicRuntime& runtime)
{
    m_cells.push_back(std::make_unique<Cell>());
    m_cells.back()->runtime = &runtime;
}

Cell& CellStack::keep(ClassicRuntime& runtime)
{
    Cell& cell = *m_kept.emplace_back(std::make_unique<Cell>());
    cell.runtime = &runtime;
    return cell;
}

void CellStack::trace(JSTracer* tracer)
{
    for (std::size_t i = 0; i < m_used; ++i)
        JS::TraceRoot(tracer, &m_cells[i]->value, "classic handle");
    for (const auto& cell : m_kept)
        JS::TraceRoot(tracer, &cell->value, "classic value kept for the runtime");
}

void CellStack::takeUnrooted(JSContext* cx, const Frame* frames)
{
    const auto stored = [frames](jsval v) {
        for (const Frame* frame = frames; frame; frame = frame->outer) {
            const std::span values(frame->values, frame->count);
            if (frame->result == v || std::ranges::find(values, v) != values.end())
                return true;
        }
        return false;
    };
    for (std::size_t i = 0; i < m_used; ++i) {
        Cell& cell = *m_cells[i];
        if (!std::exchange(cell.unrooted, false) || stored(classic::STRING_TO_JSVAL(cell.asString())))
            continue;
        // The copies too: on a classic engine they are the string's own characters.
        if (cell.chars)
            std::fill_n(cell.chars.get(), JS_GetStringLength(cell.value.toString()), u'\uFFFD');
        if (cell.bytes)
            std::fill_n(cell.bytes.get(), std::strlen(cell.bytes.get()), '?');
        cell.value = JS_GetEmptyStringValue(cx);
    }
}

ClassicRuntime::ClassicRuntime()
    : m_cx(startContext(), JS_DestroyContext)
    , m_kept(cx())
{
    JS_SetContextPrivate(cx(), this);
    JS_SetNativeStackQuota(cx(), scriptStackQuota());
    JS::SetGCNurseryCollectionCallback(cx(), onNurseryCollection);
    JS_SetGCCallback(cx(), onCollection, nullptr);
    js::SetScriptEnvironmentPreparer(cx(), &m_dropJobErrors);
    if (!js::UseInternalJobQueues(cx()) || !JS::InitSelfHostedCode(cx()))
        throw std::runtime_error("cannot start a script runtime");
    tRuntime = this;
}

ClassicRuntime::~ClassicRuntime()
{
    m_kept.reset();
    tRuntime = nullptr;
}

bool ClassicRuntime::onThisThread() const
{
    return tRuntime == this;
}

void ClassicRuntime::leave(Context& context)
{
    if (m_current != &context)
        return;
    JS::LeaveRealm(cx(), nullptr);
    m_current = nullptr;
}

JSObject* ClassicRuntime::anyGlobal() const
{
    return m_contexts.empty() ? nullptr : objectOf(m_contexts.front()->global());
}

void ClassicRuntime::switchTo(Context& context)
{
    if (evaluating > 0) [[unlikely]] {
        std::fputs("a call on one context while a script runs on another of its runtime\n", stderr);
        std::abort();
    }
    if (m_current)
        JS::LeaveRealm(cx(), nullptr);
    m_current = &context;
    if (JSObject* global = objectOf(context.global()))
        JS::EnterRealm(cx(), global);
}

void ClassicRuntime::collect(JS::GCOptions options)
{
    m_collectionDue = std::ranges::any_of(m_contexts, [](const Context* c) { return c->requestDepth > 0; });
    if (m_collectionDue)
        return;
    m_mallocBytes = 0;
    for (Context* context : m_contexts)
        context->cells().takeUnrooted(cx(), context->frames);
    JS::PrepareForFullGC(cx());
    JS::NonIncrementalGC(cx(), options, JS::GCReason::API);
}

// The runtime's contexts share one compartment, so that each can use the objects of the others.
Context::Context(std::shared_ptr<ClassicRuntime> runtime)
    : m_runtime(std::move(runtime))
    , m_cells(cx())
{
    JS::RealmOptions options;
    if (JSObject* shared = m_runtime->anyGlobal())
        options.creationOptions().setExistingCompartment(shared);
    m_runtime->add(*this);
    m_global = hold(JS_NewGlobalObject(cx(), &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
    if (!m_global) {
        m_runtime->remove(*this);
        throw std::runtime_error("cannot make a global object");
    }
    m_runtime->makeCurrent(*this);
}

// The last context takes its runtime along, which finalizes every object and gives each finalizer this one.
Context::~Context()
{
    runtime().leave(*this);
    if (!runtime().isLast(*this)) {
        runtime().remove(*this);
        return;
    }
    m_cells.reset();
    m_runtime.reset();
}

// A collection costs in proportion to the script heap, so that much outside memory pays for one.
void ClassicRuntime::noteMallocBytes(std::size_t bytes)
{
    m_mallocBytes += bytes;
    if (m_mallocBytes > std::max<std::size_t>(64 * kMegabyte, JS_GetGCParameter(cx(), JSGC_BYTES)))
        m_collectionDue = true;
}

void NoteExternalMemory(ContextHandle cx, std::size_t bytes)
{
    Context::behind(cx).runtime().noteMallocBytes(bytes);
}

} // namespace engine

namespace classic {

using engine::Context;
using engine::ContextHandle;

Engine::Engine()
{
    if (const char* failure = JS_InitWithFailureDiagnostic())
        throw std::runtime_error(std::string("cannot start the script engine: ") + failure);
}

Engine::~Engine()
{
    JS_ShutDown();
}

UniqueContext JS_NewContext()
{
    return UniqueContext((new Context(std::make_shared<engine::ClassicRuntime>()))->handle());
}

UniqueContext JS_NewContext(JSRuntime* rt)
{
    engine::ClassicRuntime& runtime = engine::ClassicRuntime::behind(rt);
    if (!runtime.onThisThread())
        throw std::runtime_error("SpiderMonkey 102 binds a runtime to the thread that made it");
    return UniqueContext((new Context(runtime.shared_from_this()))->handle());
}

JSRuntime* JS_GetRuntime(ContextHandle cx)
{
    return Context::behind(cx).runtime().handle();
}

void DestroyContext::operator()(ContextHandle cx) const
{
    delete &Context::behind(cx);
}

engine::ObjectHandle JS_GetGlobalObject(ContextHandle cx)
{
    return Context::behind(cx).global();
}

void* JS_GetContextPrivate(ContextHandle cx)
{
    return Context::behind(cx).hostData;
}

void JS_SetContextPrivate(ContextHandle cx, void* data)
{
    Context::behind(cx).hostData = data;
}

HandleScope::HandleScope(ContextHandle cx)
    : m_cx(cx)
    , m_mark(Context::behind(cx).cells().size())
{
}

HandleScope::~HandleScope()
{
    Context::behind(m_cx).cells().popTo(m_mark);
}

void JS_GC(ContextHandle cx)
{
    Context::behind(cx).runtime().collect(JS::GCOptions::Shrink);
}

void JS_BeginRequest(ContextHandle cx)
{
    ++Context::behind(cx).requestDepth;
}

void JS_EndRequest(ContextHandle cx)
{
    --Context::behind(cx).requestDepth;
}

void JS_SetGCStress(ContextHandle cx, bool on, unsigned seed)
{
    engine::ClassicRuntime& runtime = Context::behind(cx).runtime();
    runtime.gcStress = on;
    runtime.finalizationOrder.seed(seed);
}

} // namespace classic
