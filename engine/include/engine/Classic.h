// SpiderMonkey's classic embedding API, offered on SpiderMonkey 102.
//
// A JSObject*, a JSString* and a jsdouble* are handles: each is the address of a cell that the collector
// traces, so it stays good across anything that can collect. A cell lives until its scope ends. The engine
// opens a scope around every native call, and a host opens a HandleScope around calls of its own. Two
// handles to one object need not be equal.
//
// A call that answers null or false has left an error pending, unless its comment says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#pragma GCC visibility push(default)

struct JSRuntime;
struct JSContext;
class JSObject;
class JSString;

namespace classic {

using JSBool = int;
using uintN = unsigned;
using jsint = std::int32_t;
using jsdouble = double;
using jschar = unsigned short;

inline constexpr JSBool JS_FALSE = 0;
inline constexpr JSBool JS_TRUE = 1;

// Values ----------------------------------------------------------------------------------------------

// One word. An odd word is an integer; otherwise the low three bits are the tag. Symbols and BigInts, for
// which there is no tag, arrive as objects of no class.
using jsval = std::intptr_t;

inline constexpr jsval JSVAL_OBJECT = 0;
inline constexpr jsval JSVAL_INT = 1;
inline constexpr jsval JSVAL_DOUBLE = 2;
inline constexpr jsval JSVAL_STRING = 4;
inline constexpr jsval JSVAL_BOOLEAN = 6;
inline constexpr jsval JSVAL_TAGMASK = 7;
inline constexpr jsint JSVAL_INT_LIMIT = (1 << 30) - 1;

// clang-format off
constexpr jsval INT_TO_JSVAL(jsint i) { return jsval{i} * 2 + JSVAL_INT; }
constexpr jsval BOOLEAN_TO_JSVAL(bool b) { return (b ? 8 : 0) | JSVAL_BOOLEAN; }
inline jsval OBJECT_TO_JSVAL(JSObject* obj) { return reinterpret_cast<jsval>(obj); }
inline jsval STRING_TO_JSVAL(JSString* str) { return reinterpret_cast<jsval>(str) | JSVAL_STRING; }
inline jsval DOUBLE_TO_JSVAL(jsdouble* d) { return reinterpret_cast<jsval>(d) | JSVAL_DOUBLE; }

inline constexpr jsval JSVAL_NULL = 0;
inline constexpr jsval JSVAL_VOID = INT_TO_JSVAL(-JSVAL_INT_LIMIT - 1);
inline constexpr jsval JSVAL_FALSE = BOOLEAN_TO_JSVAL(false);
inline constexpr jsval JSVAL_TRUE = BOOLEAN_TO_JSVAL(true);

constexpr bool INT_FITS_IN_JSVAL(jsint i) { return i >= -JSVAL_INT_LIMIT && i <= JSVAL_INT_LIMIT; }
constexpr bool JSVAL_IS_INT(jsval v) { return (v & JSVAL_INT) != 0 && v != JSVAL_VOID; }
constexpr bool JSVAL_IS_OBJECT(jsval v) { return (v & JSVAL_TAGMASK) == JSVAL_OBJECT; } // null too
constexpr bool JSVAL_IS_DOUBLE(jsval v) { return (v & JSVAL_TAGMASK) == JSVAL_DOUBLE; }
constexpr bool JSVAL_IS_STRING(jsval v) { return (v & JSVAL_TAGMASK) == JSVAL_STRING; }
constexpr bool JSVAL_IS_BOOLEAN(jsval v) { return (v & JSVAL_TAGMASK) == JSVAL_BOOLEAN; }

constexpr jsint JSVAL_TO_INT(jsval v) { return static_cast<jsint>(v >> 1); }
constexpr bool JSVAL_TO_BOOLEAN(jsval v) { return v == JSVAL_TRUE; }
inline void* JSVAL_TO_GCTHING(jsval v) { return reinterpret_cast<void*>(v & ~JSVAL_TAGMASK); }
inline JSObject* JSVAL_TO_OBJECT(jsval v) { return static_cast<JSObject*>(JSVAL_TO_GCTHING(v)); }
inline JSString* JSVAL_TO_STRING(jsval v) { return static_cast<JSString*>(JSVAL_TO_GCTHING(v)); }
inline jsdouble* JSVAL_TO_DOUBLE(jsval v) { return static_cast<jsdouble*>(JSVAL_TO_GCTHING(v)); }
// clang-format on

jsdouble* JS_NewDouble(JSContext* cx, jsdouble d);

// Byte texts are UTF-8, in both directions.
JSString* JS_NewStringCopyN(JSContext* cx, const char* bytes, std::size_t length);
JSString* JS_NewUCStringCopyZ(JSContext* cx, const jschar* chars);

// May run script. As on a classic engine, a string that this makes is not rooted: unless it is stored in
// argv or in the result slot of a native that is running, the next collection that the engine layer makes
// takes it, and garbles its text, even the copy that JS_GetStringChars has given.
JSString* JS_ValueToString(JSContext* cx, jsval v);

// NUL-terminated copies that live as long as the handle. The string itself may hold NULs too. The bytes are
// what a classic engine built for UTF-8 gives: nothing for a string that holds a lone surrogate.
jschar* JS_GetStringChars(JSString* str);
char* JS_GetStringBytes(JSString* str);
std::size_t JS_GetStringLength(JSString* str);

// Classes and objects ---------------------------------------------------------------------------------

// argv[-2] is the callee and argv[-1] is `this`; missing arguments up to the declared count are undefined.
// A native that answers false with no error pending ends the script, uncatchably. One that answers true
// with an error pending, or throws, has failed.
using JSNative = JSBool (*)(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);

// A getter's slot holds, as on a classic engine, what the same getter last gave, whichever object it was read
// on (undefined at first). A setter's holds the assigned value, and must hold it again at the end: there,
// what the setter leaves is the value of the assignment. One that leaves another has failed.
using JSPropertyOp = JSBool (*)(JSContext* cx, JSObject* obj, jsval id, jsval* vp);

using JSEnumerateOp = JSBool (*)(JSContext* cx, JSObject* obj);
using JSResolveOp = JSBool (*)(JSContext* cx, JSObject* obj, jsval id);
using JSConvertOp = JSBool (*)(JSContext* cx, JSObject* obj, int type, jsval* vp);

// Runs inside the collector, on the context's thread, and may use only the object's class and private data.
using JSFinalizeOp = void (*)(JSContext* cx, JSObject* obj);

JSBool JS_PropertyStub(JSContext* cx, JSObject* obj, jsval id, jsval* vp);
JSBool JS_EnumerateStub(JSContext* cx, JSObject* obj);
JSBool JS_ResolveStub(JSContext* cx, JSObject* obj, jsval id);
JSBool JS_ConvertStub(JSContext* cx, JSObject* obj, int type, jsval* vp);
void JS_FinalizeStub(JSContext* cx, JSObject* obj);

// The optional hooks that the engine layer never calls.
using JSUncalledOp = void (*)();

inline constexpr std::uint32_t JSCLASS_HAS_PRIVATE = 1;
constexpr std::uint32_t JSCLASS_HAS_RESERVED_SLOTS(unsigned n)
{
    return (n & 0xff) << 8;
}

// Every hook from addProperty to finalize is required, as a classic engine calls each without looking; of
// the optional ones only call is supported. getProperty hears of integer ids only. The first call that is
// given a class refuses it if a required hook is null, if addProperty, delProperty, setProperty, resolve or
// convert is not the stub, or if an optional hook other than call is set.
struct JSClass {
    const char* name;
    std::uint32_t flags;
    JSPropertyOp addProperty;
    JSPropertyOp delProperty;
    JSPropertyOp getProperty;
    JSPropertyOp setProperty;
    JSEnumerateOp enumerate;
    JSResolveOp resolve;
    JSConvertOp convert;
    JSFinalizeOp finalize;
    JSUncalledOp getObjectOps;
    JSUncalledOp checkAccess;
    JSNative call;
    JSNative construct;
    JSUncalledOp xdrObject;
    JSUncalledOp hasInstance;
    JSUncalledOp mark;
    JSUncalledOp reserveSlots;
};

constexpr unsigned JSCLASS_RESERVED_SLOTS(const JSClass* clasp)
{
    return (clasp->flags >> 8) & 0xff;
}

inline constexpr std::uint8_t JSPROP_ENUMERATE = 0x01;
inline constexpr std::uint8_t JSPROP_READONLY = 0x02;
inline constexpr std::uint8_t JSPROP_PERMANENT = 0x04;
inline constexpr std::uint8_t JSPROP_EXPORTED = 0x08; // means nothing to today's language

// Tables of both kinds of row end with an all-zero row.
struct JSFunctionSpec {
    const char* name;
    JSNative call;
    std::uint16_t nargs;
    std::uint16_t flags;
    std::uint32_t extra;
};

// The getter and the setter get the property's name as their id.
struct JSPropertySpec {
    const char* name;
    std::int8_t tinyid;
    std::uint8_t flags;
    JSPropertyOp getter;
    JSPropertyOp setter;
};

// Makes and returns the class's prototype, and binds the class's name in `obj`: to the constructor, or to
// the prototype if there is none. `clasp` must outlive the context.
JSObject* JS_InitClass(JSContext* cx, JSObject* obj, JSObject* parentProto, JSClass* clasp,
                       JSNative constructor, uintN nargs, JSPropertySpec* properties, JSFunctionSpec* methods,
                       JSPropertySpec* staticProperties, JSFunctionSpec* staticMethods);

// Without `proto`, as on a classic engine, the object takes what the class's name gives in the global object,
// read without a getter: a function's `prototype`, or the object that it names; else Object's prototype.
// `parent` is not used: an object's parent is the global object where it was made.
JSObject* JS_NewObject(JSContext* cx, JSClass* clasp, JSObject* proto, JSObject* parent);
JSObject* JS_NewArrayObject(JSContext* cx, jsint length, jsval* elements);

// For an object that no JSClass describes, these answer null or false and report nothing. A null object
// ends the process, where a classic engine would crash.
const JSClass* JS_GetClass(JSContext* cx, JSObject* obj);
void* JS_GetPrivate(JSContext* cx, JSObject* obj);
JSBool JS_SetPrivate(JSContext* cx, JSObject* obj, void* data);

// Null for a global object. Any other object's parent is, here, the global object where it was made; on a
// classic engine that is at the end of its chain of parents.
JSObject* JS_GetParent(JSContext* cx, JSObject* obj);
// May run script: a proxy's trap.
JSObject* JS_GetPrototype(JSContext* cx, JSObject* obj);

// The slots that JSCLASS_HAS_RESERVED_SLOTS gives each object of a class, void at first, which the collector
// traces. An index past them is refused.
JSBool JS_GetReservedSlot(JSContext* cx, JSObject* obj, std::uint32_t index, jsval* vp);
JSBool JS_SetReservedSlot(JSContext* cx, JSObject* obj, std::uint32_t index, jsval v);

// A value property; a getter or a setter is refused.
JSBool JS_DefineProperty(JSContext* cx, JSObject* obj, const char* name, jsval value, JSPropertyOp getter,
                         JSPropertyOp setter, uintN attrs);
// What the name gives in the object or along its prototypes, read without a getter: void if it is not there,
// true for an accessor. Runs no script but a proxy's trap.
JSBool JS_LookupProperty(JSContext* cx, JSObject* obj, const char* name, jsval* vp);

JSBool JS_DefineFunctions(JSContext* cx, JSObject* obj, JSFunctionSpec* methods);
JSBool JS_SetProperty(JSContext* cx, JSObject* obj, const char* name, jsval* vp);

// Scripts and errors ----------------------------------------------------------------------------------

// Runs UTF-8 source text in the global scope, and then the promise jobs that it has queued. A
// rejected promise that nothing has handled by then is an uncaught error. Not to be called from a native.
// While it runs, a call on another context of the runtime ends the process.
JSBool JS_EvaluateScript(JSContext* cx, const char* bytes, std::size_t length, const char* filename,
                         jsval* rval);

// Leaves a catchable Error pending, with the running script's file and line.
[[gnu::format(printf, 2, 3)]] void JS_ReportError(JSContext* cx, const char* format, ...);
void JS_SetPendingException(JSContext* cx, jsval v);

// Clears the pending error and describes it as "file:line: message". Empty if none is pending.
std::string JS_TakePendingError(JSContext* cx);

// The collector ---------------------------------------------------------------------------------------

// A full, shrinking collection.
void JS_GC(JSContext* cx);

// A collection takes the whole runtime. Requests nest. A collection that is asked for inside one, on any of
// the runtime's contexts, waits for the first native call after it.
// (Making an object or a string may collect all the same, which no handle notices.)
void JS_BeginRequest(JSContext* cx);
void JS_EndRequest(JSContext* cx);

// A collection finalizes the objects that it finds dead in no set order, as a classic engine does: last
// found first, or while stress is on, shuffled by `seed`. Stress also puts a JS_GC before and after every
// native call.
void JS_SetGCStress(JSContext* cx, bool on, unsigned seed = 1);

// Contexts --------------------------------------------------------------------------------------------

// The engine itself: one per process, made before the first context and destroyed after the last.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
};

// A context has a global object of its own, in the heap of its runtime, which its other contexts share: each
// may use the objects of the others. A runtime lives as long as its last context, whose end finalizes every
// object. SpiderMonkey 102 binds a runtime to the thread that made it, and gives a thread one at most: no
// other thread may touch it, its contexts or their handles. Throws if the engine fails, or refuses that.
struct DestroyContext {
    void operator()(JSContext* cx) const;
};
using UniqueContext = std::unique_ptr<JSContext, DestroyContext>;
// With a runtime of its own.
UniqueContext JS_NewContext();
UniqueContext JS_NewContext(JSRuntime* rt);
JSRuntime* JS_GetRuntime(JSContext* cx);

// This handle lives as long as the context.
JSObject* JS_GetGlobalObject(JSContext* cx);

void* JS_GetContextPrivate(JSContext* cx);
void JS_SetContextPrivate(JSContext* cx, void* data);

// Ends the life of every handle that is made while it lives.
class HandleScope {
public:
    explicit HandleScope(JSContext* cx);
    ~HandleScope();
    HandleScope(const HandleScope&) = delete;
    HandleScope& operator=(const HandleScope&) = delete;

private:
    JSContext* m_cx;
    std::size_t m_mark;
};

} // namespace classic

#pragma GCC visibility pop
