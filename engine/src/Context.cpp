// The life of the engine and of a context, and the collector's schedule.
#include "Context.h"
#include "engine/Host.h"

#include <js/Initialization.h>

#include <algorithm>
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
        finalizeYoungObjects(Context::owning(cx));
}

// Such a collection begins with one of the nursery. What both find dead is finalized together, at the end.
void onCollection(JSContext* cx, JSGCStatus status, JS::GCReason, void*)
{
    Context& context = Context::owning(cx);
    context.collectingAll = status == JSGC_BEGIN;
    if (status == JSGC_END)
        finalizeDyingObjects(context);
}

JSContext* startContext()
{
    // The process's first context sets up state that all share.
    static std::mutex mutex;
    const std::scoped_lock lock(mutex);
    JSContext* cx = JS_NewContext(std::numeric_limits<std::uint32_t>::max());
    if (!cx)
        throw std::runtime_error("cannot make a script context");
    return cx;
}

} // namespace

void CellStack::grow(Context& context)
{
    m_cells.push_back(std::make_unique<Cell>());
    m_cells.back()->context = &context;
}

Cell& CellStack::keep(Context& context)
{
    Cell& cell = *m_kept.emplace_back(std::make_unique<Cell>());
    cell.context = &context;
    return cell;
}

void CellStack::trace(JSTracer* tracer)
{
    for (std::size_t i = 0; i < m_used; ++i)
        JS::TraceRoot(tracer, &m_cells[i]->value, "classic handle");
    for (const auto& cell : m_kept)
        JS::TraceRoot(tracer, &cell->value, "classic value kept for the context");
}

void CellStack::takeUnrooted(Context& context, const Frame* frames)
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
        cell.value = JS_GetEmptyStringValue(context.cx());
    }
}

Context::Context()
    : m_cx(startContext(), JS_DestroyContext)
    , m_cells(cx())
{
    JS_SetContextPrivate(cx(), this);
    JS_SetNativeStackQuota(cx(), scriptStackQuota());
    JS::SetGCNurseryCollectionCallback(cx(), onNurseryCollection);
    JS_SetGCCallback(cx(), onCollection, nullptr);
    js::SetScriptEnvironmentPreparer(cx(), &m_dropJobErrors);
    if (js::UseInternalJobQueues(cx()) && JS::InitSelfHostedCode(cx()))
        m_global = hold(
            JS_NewGlobalObject(cx(), &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, JS::RealmOptions()));
    if (!m_global)
        throw std::runtime_error("cannot make a global object");
    JS::EnterRealm(cx(), objectOf(m_global));
}

Context::~Context()
{
    JS::LeaveRealm(cx(), nullptr);
}

void Context::collect(JS::GCOptions options)
{
    m_collectionDue = requestDepth > 0;
    if (m_collectionDue)
        return;
    m_mallocBytes = 0;
    cells().takeUnrooted(*this, frames);
    JS::PrepareForFullGC(cx());
    JS::NonIncrementalGC(cx(), options, JS::GCReason::API);
}

// A collection costs in proportion to the script heap, so that much outside memory pays for one.
void Context::noteMallocBytes(std::size_t bytes)
{
    m_mallocBytes += bytes;
    if (m_mallocBytes > std::max<std::size_t>(64 * kMegabyte, JS_GetGCParameter(cx(), JSGC_BYTES)))
        m_collectionDue = true;
}

void NoteExternalMemory(ContextHandle cx, std::size_t bytes)
{
    Context::behind(cx).noteMallocBytes(bytes);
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
    return UniqueContext((new Context)->handle());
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
    Context::behind(cx).collect(JS::GCOptions::Shrink);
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
    Context& context = Context::behind(cx);
    context.gcStress = on;
    context.finalizationOrder.seed(seed);
}

} // namespace classic
