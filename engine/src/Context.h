// What stands behind the classic API's opaque pointers: a context, its cells and its classes.
//
// JSContext*, JSObject* and JSString* name SpiderMonkey's own things as well as the classic handles. In this
// folder a handle is always spelled ContextHandle, ObjectHandle or StringHandle.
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
using ContextHandle = JSContext*;
using ObjectHandle = JSObject*;
using StringHandle = JSString*;

// What a handle points at.
struct alignas(8) Cell {
    double number = 0; // first, so that the handle of a double can be dereferenced
    JS::Value value;
    Context* context = nullptr;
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

    Cell& push(Context& context, const JS::Value& value)
    {
        if (m_used == m_cells.size()) [[unlikely]]
            grow(context);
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

    // A cell that lives as long as the context.
    Cell& keep(Context& context);

    void trace(JSTracer* tracer);

    // Garbles each unrooted string that none of these frames holds, as a classic engine's collector would.
    void takeUnrooted(Context& context, const Frame* frames);

private:
    void grow(Context& context);

    std::vector<std::unique_ptr<Cell>> m_cells;
    std::size_t m_used = 0;
    std::vector<std::unique_ptr<Cell>> m_kept;
};

class Context {
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    static Context& behind(ContextHandle handle) { return *reinterpret_cast<Context*>(handle); }
    static Context& owning(JSContext* cx) { return *static_cast<Context*>(JS_GetContextPrivate(cx)); }
    ContextHandle handle() { return reinterpret_cast<ContextHandle>(this); }
    JSContext* cx() const { return m_cx.get(); }

    CellStack& cells() { return m_cells.get(); }
    Cell& hold(const JS::Value& value) { return cells().push(*this, value); }
    ObjectHandle hold(JSObject* object)
    {
        return object ? hold(JS::ObjectValue(*object)).asObject() : nullptr;
    }
    StringHandle hold(JSString* string)
    {
        return string ? hold(JS::StringValue(string)).asString() : nullptr;
    }
    ObjectHandle global() const { return m_global; }

    void collect(JS::GCOptions options);
    void noteMallocBytes(std::size_t bytes);

    // The place, before and after each native call, for the collections that the engine layer starts itself.
    void collectIfDue()
    {
        if (gcStress || m_collectionDue) [[unlikely]]
            collect(gcStress ? JS::GCOptions::Shrink : JS::GCOptions::Normal);
    }

    void* hostData = nullptr;
    const Frame* frames = nullptr; // the innermost native's
    unsigned requestDepth = 0;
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

    DropJobErrors m_dropJobErrors;
    std::unique_ptr<JSContext, decltype(&JS_DestroyContext)> m_cx;
    JS::PersistentRooted<CellStack> m_cells;
    ObjectHandle m_global = nullptr;
    std::size_t m_mallocBytes = 0;
    bool m_collectionDue = false;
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
