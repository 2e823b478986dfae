// What stands behind the classic API's opaque pointers: a runtime and its classes, a context and its cells.
//
// JSRuntime*, JSContext*, JSObject* and JSString* name SpiderMonkey's own things as well as the classic
// handles. In this folder a handle is always spelled RuntimeHandle, ContextHandle, ObjectHandle or
// StringHandle.
#pragma once

#include "Objects.h"
#include "engine/Classic.h"

#include <jsapi.h>
#include <jsfriendapi.h>

#include <memory>
#include <random>
#include <vector>

namespace engine {

using classic::jsval;

class Context;
using RuntimeHandle = JSRuntime*;
using ContextHandle = JSContext*;
using ObjectHandle = JSObject*;
using StringHandle = JSString*;

// What a handle points at.
struct alignas(8) Cell {
    double number = 0; // first, so that the handle of a double can be dereferenced
    JS::Value value;
    ClassicRuntime* runtime = nullptr;
    Remains* dying = nullptr; // in place of the value, in the handle that a finalizer gets
    JS::UniqueTwoByteChars chars;
    JS::UniqueChars bytes;
    bool unrooted = false; // a string that JS_ValueToString made, and nothing has been seen to store

    static Cell& of(void* handle) { return *static_cast<Cell*>(handle); }
    ObjectHandle asObject() { return reinterpret_cast<ObjectHandle>(this); }
    StringHandle asString() { return reinterpret_cast<StringHandle>(this); }
};

// What a running native can store a value in, and have it rooted: its arguments and its result slot.
struct Frame {
    classic::jsval result = classic::JSVAL_VOID;
    const classic::jsval* values = nullptr; // from argv[-2]
    std::size_t count = 0;
    const Frame* outer = nullptr;
};

// The cells of all open scopes. A cell never moves, and is used again once its scope has ended.
class CellStack {
public:
    std::size_t size() const { return m_used; }

    Cell& push(ClassicRuntime& runtime, const JS::Value& value)
    {
        if (m_used == m_cells.size()) [[unlikely]]
            grow(runtime);
        Cell& cell = *m_cells[m_used++];
        cell.value = value;
        return cell;
    }

    void popTo(std::size_t mark)
    {
        while (m_used > mark) {
            Cell& cell = *m_cells[--m_used];
            cell.chars.reset();
            cell.bytes.reset();
            cell.unrooted = false;
        }
    }

    // A cell that lives as long as the stack.
    Cell& keep(ClassicRuntime& runtime);

    void trace(JSTracer* tracer);

    // Garbles each unrooted string that none of these frames holds, as a classic engine's collector would.
    void takeUnrooted(JSContext* cx, const Frame* frames);

private:
    void grow(ClassicRuntime& runtime);

    std::vector<std::unique_ptr<Cell>> m_cells;
    std::size_t m_used = 0;
    std::vector<std::unique_ptr<Cell>> m_kept;
};

// A classic runtime: SpiderMonkey's context, whose heap the runtime's contexts share, the classes, and the
// collector's schedule. It lives as long as its last context. SpiderMonkey 102 gives each thread one at most,
// and binds it to that thread.
class ClassicRuntime : public std::enable_shared_from_this<ClassicRuntime> {
public:
    ClassicRuntime();
    ~ClassicRuntime();
    ClassicRuntime(const ClassicRuntime&) = delete;
    ClassicRuntime& operator=(const ClassicRuntime&) = delete;

    static ClassicRuntime& owning(JSContext* cx)
    {
        return *static_cast<ClassicRuntime*>(JS_GetContextPrivate(cx));
    }
    RuntimeHandle handle() { return reinterpret_cast<RuntimeHandle>(this); }
    static ClassicRuntime& behind(RuntimeHandle handle) { return *reinterpret_cast<ClassicRuntime*>(handle); }
    JSContext* cx() const { return m_cx.get(); }

    // The context that runs, in whose global's realm the engine is. A host's call on another context makes
    // that one current, which it may not do while a script runs.
    Context& current() { return *m_current; }
    void makeCurrent(Context& context)
    {
        if (m_current != &context) [[unlikely]]
            switchTo(context);
    }
    void add(Context& context) { m_contexts.push_back(&context); }
    void remove(Context& context) { std::erase(m_contexts, &context); }
    // Leaves the context's realm if it is current.
    void leave(Context& context);
    bool onThisThread() const;
    bool isLast(const Context& context) const { return m_contexts.size() == 1 && m_contexts[0] == &context; }
    // A global of the runtime, for the compartment that all of them share. Null for the first.
    JSObject* anyGlobal() const;
    // What a finalizer is given.
    Context& finalizing() const { return m_current ? *m_current : *m_contexts.front(); }

    // A cell that lives as long as the runtime.
    Cell& keep() { return m_kept.get().keep(*this); }

    void collect(JS::GCOptions options);
    void noteMallocBytes(std::size_t bytes);

    // The place, before and after each native call, for the collections that the engine layer starts itself.
    void collectIfDue()
    {
        if (gcStress || m_collectionDue) [[unlikely]]
            collect(gcStress ? JS::GCOptions::Shrink : JS::GCOptions::Normal);
    }

    unsigned evaluating = 0; // scripts that run, on any of the contexts
    bool gcStress = false;
    std::minstd_rand finalizationOrder;
    bool collectingAll = false; // between the start and the end of a collection of the whole heap

    // Declared before m_cx: the last finalizers run, and need these, while that is destroyed.
    std::vector<std::unique_ptr<ClassAdapter>> classes;
    std::vector<Remains> youngObjects;
    std::vector<Remains> dyingObjects; // what the collection of the whole heap has found so far

private:
    // What a promise job throws has nobody to catch it. SpiderMonkey insists on somewhere to drop it.
    struct DropJobErrors final : js::ScriptEnvironmentPreparer {
        void invoke(JS::HandleObject, Closure&) override {}
    };

    void switchTo(Context& context);

    // Before m_cx, for the last finalizers.
    std::vector<Context*> m_contexts;
    Context* m_current = nullptr;

    DropJobErrors m_dropJobErrors;
    std::unique_ptr<JSContext, decltype(&JS_DestroyContext)> m_cx;
    JS::PersistentRooted<CellStack> m_kept;
    std::size_t m_mallocBytes = 0;
    bool m_collectionDue = false;
};

// A classic context: a global object of its own, and the cells of its scopes, in a runtime's heap.
class Context {
public:
    explicit Context(std::shared_ptr<ClassicRuntime> runtime);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Makes the context current, as any call on it does.
    static Context& behind(ContextHandle handle)
    {
        Context& context = *reinterpret_cast<Context*>(handle);
        context.runtime().makeCurrent(context);
        return context;
    }
    ContextHandle handle() { return reinterpret_cast<ContextHandle>(this); }
    ClassicRuntime& runtime() const { return *m_runtime; }
    JSContext* cx() const { return m_runtime->cx(); }

    CellStack& cells() { return m_cells.get(); }
    Cell& hold(const JS::Value& value) { return cells().push(runtime(), value); }
    ObjectHandle hold(JSObject* object)
    {
        return object ? hold(JS::ObjectValue(*object)).asObject() : nullptr;
    }
    StringHandle hold(JSString* string)
    {
        return string ? hold(JS::StringValue(string)).asString() : nullptr;
    }
    ObjectHandle global() const { return m_global; }

    void* hostData = nullptr;
    const Frame* frames = nullptr; // the innermost native's
    unsigned requestDepth = 0;

private:
    std::shared_ptr<ClassicRuntime> m_runtime;
    JS::PersistentRooted<CellStack> m_cells;
    ObjectHandle m_global = nullptr;
};

inline JSObject* objectOf(ObjectHandle handle)
{
    return handle && Cell::of(handle).value.isObject() ? &Cell::of(handle).value.toObject() : nullptr;
}

// Makes a cell, in the innermost scope, for a value that needs one.
jsval toClassic(Context& context, const JS::Value& value);

inline JS::Value fromClassic(jsval v)
{
    if (v == classic::JSVAL_VOID)
        return JS::UndefinedValue();
    if (classic::JSVAL_IS_INT(v))
        return JS::Int32Value(classic::JSVAL_TO_INT(v));
    if (classic::JSVAL_IS_BOOLEAN(v))
        return JS::BooleanValue(classic::JSVAL_TO_BOOLEAN(v));
    if (v == classic::JSVAL_NULL)
        return JS::NullValue();
    return Cell::of(classic::JSVAL_TO_GCTHING(v)).value;
}

} // namespace engine
