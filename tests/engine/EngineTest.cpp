// The classic API, driven through a real context.
#include "engine/Host.h"
#include "support/Script.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

JSBool giveText(JSContext* cx, const std::string& text, jsval* rval)
{
    *rval = STRING_TO_JSVAL(JS_NewStringCopyN(cx, text.data(), text.size()));
    return JS_TRUE;
}

std::string describe(jsval v)
{
    if (v == JSVAL_VOID)
        return "void";
    if (JSVAL_IS_INT(v))
        return "int " + std::to_string(JSVAL_TO_INT(v));
    if (JSVAL_IS_DOUBLE(v))
        return "double " + std::to_string(*JSVAL_TO_DOUBLE(v));
    if (JSVAL_IS_BOOLEAN(v))
        return JSVAL_TO_BOOLEAN(v) ? "true" : "false";
    if (JSVAL_IS_STRING(v))
        return std::string("string ") + JS_GetStringBytes(JSVAL_TO_STRING(v));
    return v == JSVAL_NULL ? "null" : "object";
}

JSBool tagOf(JSContext* cx, JSObject*, uintN, jsval* argv, jsval* rval)
{
    return giveText(cx, describe(argv[0]), rval);
}

JSBool giveThis(JSContext*, JSObject* obj, uintN, jsval*, jsval* rval)
{
    *rval = OBJECT_TO_JSVAL(obj);
    return JS_TRUE;
}

TEST(Engine, ValuesArriveWithTheirClassicTags)
{
    static_assert(static_cast<std::uint32_t>(JSVAL_VOID) == 0x80000001 && JSVAL_TRUE == 0xe
                  && JSVAL_FALSE == 6);
    const Script script;
    script.define("tagOf", tagOf, 1);
    script.define("giveThis", giveThis);
    script.define("last", [](JSContext*, JSObject*, uintN argc, jsval* argv, jsval* rval) {
        *rval = argv[argc - 1];
        return JS_TRUE;
    });
    script.expect({
        {"tagOf()", "void"},
        {"tagOf(null)", "null"},
        {"tagOf(true)", "true"},
        {"tagOf('é😀')", "string é😀"},
        // As on a classic engine built for UTF-8.
        {"['a\\ud800', '\\udc00', 'a\\ud83d'].map(tagOf).join()", "string ,string ,string "},
        {"tagOf(Math.sqrt(2.25) * 2)", "int 3"},
        {"tagOf(2**30 - 1)", "int 1073741823"},
        {"tagOf(1 - 2**30)", "int -1073741823"},
        {"tagOf(2**30)", "double 1073741824.000000"},
        {"tagOf(-(2**30))", "double -1073741824.000000"},
        {"tagOf(-0)", "double -0.000000"},
        {"tagOf(Symbol())", "object"},
        {"[-0, NaN, 0.5, 5n, Symbol(), {}, 'x', null, undefined, false].every(v => Object.is(last(v), v))",
         "true"},
        {"last(...Array.from({length: 1000}, (_, i) => 'n' + i))", "n999"},
        {"giveThis.call(null) === globalThis", "true"},
        {"giveThis.call(5) instanceof Number", "true"},
    });
}

TEST(Engine, HandlesSurviveAMovingCollection)
{
    const Script script;
    script.define("hold", [](JSContext* cx, JSObject*, uintN, jsval* argv, jsval* rval) {
        JSString* made = JS_NewUCStringCopyZ(cx, reinterpret_cast<const jschar*>(u"made here"));
        const jschar* chars = JS_GetStringChars(JS_ValueToString(cx, argv[0]));
        JS_GC(cx);
        JS_ValueToString(cx, argv[1]);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(chars)), u"first");
        jsval all[] = {STRING_TO_JSVAL(made), argv[0], argv[2]};
        *rval = OBJECT_TO_JSVAL(JS_NewArrayObject(cx, 3, all));
        return JS_TRUE;
    });
    script.expect(
        {{"var churn = {toString() { for (var i = 0, a; i < 1e6; i++) a = [i, 'x' + i]; return ''; }};"
          "JSON.stringify(hold(['fi', 'rst'].join(''), churn, {young: 1}))",
          R"(["made here","first",{"young":1}])"}});
}

JSBool collect(JSContext* cx, JSObject*, uintN, jsval*, jsval*)
{
    JS_GC(cx);
    return JS_TRUE;
}

// Converts its first argument and keeps it where the third says, converts the second, and gives the
// characters that it got for the first.
JSBool convertTwo(JSContext* cx, JSObject*, uintN, jsval* argv, jsval* rval)
{
    JSString* first = JS_ValueToString(cx, argv[0]);
    const jschar* chars = JS_GetStringChars(first);
    const std::string keep = describe(argv[2]);
    if (keep == "string argv")
        argv[0] = STRING_TO_JSVAL(first);
    if (keep == "string rval")
        *rval = STRING_TO_JSVAL(first);
    if (!JS_ValueToString(cx, argv[1]))
        return JS_FALSE;
    *rval = STRING_TO_JSVAL(JS_NewUCStringCopyZ(cx, chars));
    return JS_TRUE;
}

TEST(Engine, ANewStringLastsOnlyWhereANativeStoresIt)
{
    const Script script;
    script.define("gc", collect);
    script.define("convertTwo", convertTwo, 3);
    script.evaluate("var collecting = {toString() { gc(); return ''; }}");
    script.expect({
        {"convertTwo(12, collecting) === '\uFFFD'.repeat(2)", "true"},
        {"convertTwo({toString: () => 'made'}, collecting, 'nowhere') === '\uFFFD'.repeat(4)", "true"},
        {"convertTwo(12, collecting, 'argv')", "12"},
        {"convertTwo(12, collecting, 'rval')", "12"},
        {"convertTwo(12, 'not collecting')", "12"},
        {"convertTwo('given', collecting)", "given"},
    });
}

TEST(EngineDeathTest, NoCallTakesANullObject)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Script script;
    EXPECT_DEATH(JS_GetClass(script.cx, nullptr), "JS_GetClass: the object is null");
    EXPECT_DEATH(JS_GetPrivate(script.cx, nullptr), "JS_GetPrivate: the object is null");
    EXPECT_DEATH(JS_SetPrivate(script.cx, nullptr, nullptr), "JS_SetPrivate: the object is null");
}

TEST(Engine, EveryKindOfFailureEndsTheCall)
{
    const Script script;
    script.define("report", [](JSContext* cx, JSObject*, uintN argc, jsval*, jsval*) -> JSBool {
        JS_ReportError(cx, "%s", "100% wrong");
        return argc > 0;
    });
    script.define("silent", [](JSContext*, JSObject*, uintN, jsval*, jsval*) { return JS_FALSE; });
    script.define("unwind", [](JSContext*, JSObject*, uintN, jsval*, jsval*) -> JSBool { throw 1; });
    script.expect({
        {"\nreport()", "throws test.js:2: 100% wrong"},
        {"try { report() } catch (e) { e instanceof Error && e.message }", "100% wrong"},
        {"report('and answer true')", "throws test.js:1: 100% wrong"},
        {"try { silent() } catch (e) { 'caught' }", "ended"},
        {"try { unwind() } catch (e) { e.message }", "a native function ended with an exception"},
        {"(async () => { await 0; report() })()", "throws test.js:1: 100% wrong"},
        {"(async () => report())().catch(() => {}); 'handled'", "handled"},
        {"(function f() { f() })()", "throws test.js:1: InternalError: too much recursion"},
    });
}

// A class whose private data is a number, and which tells of each that it finalizes.

std::vector<std::uintptr_t> gFinalized;

void noteFinalized(JSContext* cx, JSObject* obj)
{
    if (void* data = JS_GetPrivate(cx, obj))
        gFinalized.push_back(reinterpret_cast<std::uintptr_t>(data));
}

JSBool getIndex(JSContext* cx, JSObject*, jsval id, jsval* vp)
{
    return giveText(cx, describe(id) + ' ' + describe(*vp), vp);
}

JSBool giveCallee(JSContext*, JSObject*, uintN, jsval* argv, jsval* rval)
{
    *rval = argv[-2];
    return JS_TRUE;
}

JSClass kThing = [] {
    JSClass clasp = StubClass("Thing", JSCLASS_HAS_PRIVATE);
    clasp.getProperty = getIndex;
    clasp.finalize = noteFinalized;
    clasp.call = giveCallee;
    return clasp;
}();

JSBool makeThing(JSContext* cx, JSObject*, uintN, jsval* argv, jsval* rval)
{
    JSObject* thing = JS_NewObject(cx, &kThing, nullptr, nullptr);
    *rval = OBJECT_TO_JSVAL(thing);
    return JS_SetPrivate(cx, thing, reinterpret_cast<void*>(std::intptr_t{JSVAL_TO_INT(argv[0])}));
}

// Stores nothing unless the number is odd.
JSBool getOdd(JSContext* cx, JSObject* obj, jsval id, jsval* vp)
{
    if (reinterpret_cast<std::uintptr_t>(JS_GetPrivate(cx, obj)) % 2 == 1)
        *vp = id;
    return JS_TRUE;
}

JSBool throwValue(JSContext* cx, JSObject*, jsval, jsval* vp)
{
    JS_SetPendingException(cx, *vp);
    return JS_FALSE;
}

// As the plug-in's setters once did.
JSBool storeText(JSContext* cx, JSObject*, jsval, jsval* vp)
{
    JSString* text = JS_ValueToString(cx, *vp);
    *vp = STRING_TO_JSVAL(text);
    return text != nullptr;
}

JSObject* addThing(const Script& script, JSNative constructor = makeThing)
{
    JSPropertySpec properties[] = {{"odd", 0, JSPROP_ENUMERATE | JSPROP_READONLY, getOdd, throwValue},
                                   {"fussy", 0, JSPROP_ENUMERATE, JS_PropertyStub, throwValue},
                                   {"changing", 0, 0, JS_PropertyStub, storeText},
                                   {}};
    JSFunctionSpec methods[] = {{"tagOf", tagOf, 3, 0, 0}, {}};
    gFinalized.clear();
    return JS_InitClass(script.cx, script.global, nullptr, &kThing, constructor, 1, properties, methods,
                        nullptr, nullptr);
}

TEST(Engine, ClassesLookToAScriptAsTheyAlwaysDid)
{
    const Script script;
    ASSERT_TRUE(addThing(script));
    script.expect({
        {"var t = new Thing(1); [t instanceof Thing, Thing(1) instanceof Thing, String(t), typeof t]",
         "true,true,[object Thing],function"},
        // A getter's slot holds what the getter last gave, on any object of the class.
        {"[Thing(2).odd, t.odd, Thing(2).odd, t.tagOf.length]", ",odd,odd,3"},
        {"var keys = []; for (var k in t) keys.push(k); keys", "odd,fussy"},
        {"'use strict'; t.odd = 1; t[0] = 1; [t.odd, t[0]]", "odd,int 0 void"},
        {"try { t.fussy = 7 } catch (e) { e }", "7"},
        // There, the value of an assignment is what the setter leaves.
        {"try { t.changing = 'same' } catch (e) { e }", "same"},
        {"try { t.changing = 8 } catch (e) { e.message.slice(0, 16) }", "a setter changed"},
        {"[t['12'], t[-1]]", "int 12 void,int -1 void"},
        {"[1.5, '01', '-0', '-01', '-', 2**30, -(2**30), 'x'].every(key => t[key] === undefined)", "true"},
        {"t() === t && t.hasOwnProperty('odd')", "false"},
    });

    // Registered again, without a constructor. An object made without a prototype takes what the class's
    // name gives, as on a classic engine.
    ASSERT_TRUE(addThing(script, nullptr));
    script.define("make", makeThing, 1);
    script.expect({
        {"var first = t.constructor, second = Thing; Object.getPrototypeOf(make(1)) === second", "true"},
        {"Thing = 5; [Thing, Object.keys(globalThis).includes('Thing')]", "5,false"},
        {"Object.getPrototypeOf(make(1)) === Object.prototype", "true"},
        {"Thing = function () {}; Thing.prototype = first.prototype; make(1) instanceof first", "true"},
        {"Thing = {odd: 'named'}; make(1).odd", "named"},
        {"delete Thing; Object.getPrototypeOf(make(1)) === Object.prototype", "true"},
        {"try { new second } catch (e) { e.name }", "TypeError"},
    });

    // With a constructor that keeps `this`, which has the prototype of what `new` calls.
    ASSERT_TRUE(addThing(script, giveThis));
    script.expect({{"var third = Thing; Thing = 5; new third(1) instanceof third", "true"}});
}

// A classic engine would crash on a missing hook, and this one would never call some others.
TEST(Engine, RefusesAClassWithAHookMissingOrOneThatItWouldNotCall)
{
    const Script script;
    const std::function<void(JSClass&)> faults[] = {
        [](JSClass& c) { c.addProperty = nullptr; },    [](JSClass& c) { c.delProperty = nullptr; },
        [](JSClass& c) { c.getProperty = nullptr; },    [](JSClass& c) { c.setProperty = nullptr; },
        [](JSClass& c) { c.enumerate = nullptr; },      [](JSClass& c) { c.resolve = nullptr; },
        [](JSClass& c) { c.convert = nullptr; },        [](JSClass& c) { c.finalize = nullptr; },
        [](JSClass& c) { c.setProperty = throwValue; }, [](JSClass& c) { c.construct = giveThis; },
    };
    for (const auto& fault : faults) {
        auto faulty = std::make_unique<JSClass>(StubClass("Faulty"));
        fault(*faulty);
        EXPECT_FALSE(JS_InitClass(script.cx, script.global, nullptr, faulty.get(), nullptr, 0, nullptr,
                                  nullptr, nullptr, nullptr));
        EXPECT_NE(JS_TakePendingError(script.cx), "");
        EXPECT_FALSE(JS_NewObject(script.cx, faulty.get(), nullptr, nullptr));
        EXPECT_NE(JS_TakePendingError(script.cx), "");
    }
}

TEST(Engine, EachObjectIsFinalizedOnceAndNotBeforeItDies)
{
    constexpr std::size_t kCount = 200'000;
    {
        const Script script;
        ASSERT_TRUE(addThing(script));
        script.evaluate("var kept = []; for (var i = 1; i <= 200000; i++) { var t = Thing(i); if (i % 100 == "
                        "0) kept.push(t); }");
        EXPECT_GT(gFinalized.size(), 0U) << "the nursery finalizes its own";
        JS_GC(script.cx);
        EXPECT_EQ(gFinalized.size(), kCount - kCount / 100);
        EXPECT_TRUE(std::ranges::none_of(gFinalized, [](std::uintptr_t n) { return n % 100 == 0; }));
        script.evaluate("var young = Thing(200001)");
    }
    EXPECT_EQ(gFinalized.size(), kCount + 1);
    EXPECT_EQ(std::set(gFinalized.begin(), gFinalized.end()).size(), kCount + 1);
}

// A classic engine finalizes what one collection finds dead in no set order, so neither does this one: not in
// the order of making, not the young apart from the old, and under stress in the order that a seed shuffles.
TEST(Engine, ACollectionFinalizesInNoSetOrder)
{
    const auto finalized = [](std::optional<unsigned> seed) {
        const Script script;
        EXPECT_TRUE(addThing(script));
        script.evaluate("var old = [1, 2, 3].map(n => Thing(n))");
        JS_GC(script.cx);
        if (seed)
            JS_SetGCStress(script.cx, true, *seed);
        script.evaluate("var young = [4, 5, 6].map(n => Thing(n)); old = young = null; Thing(0); 0");
        JS_GC(script.cx);
        return gFinalized;
    };
    const std::vector<std::uintptr_t> made{1, 2, 3, 4, 5, 6};

    const std::vector<std::uintptr_t> plain = finalized(std::nullopt);
    EXPECT_TRUE(std::ranges::is_permutation(plain, made));
    EXPECT_LE(plain.front(), 3U) << "an old object goes first";

    std::set<std::vector<std::uintptr_t>> shuffled;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        const std::vector<std::uintptr_t> order = finalized(seed);
        EXPECT_TRUE(std::ranges::is_permutation(order, made));
        EXPECT_EQ(finalized(seed), order);
        shuffled.insert(order);
    }
    EXPECT_GT(shuffled.size(), 2U);
}

TEST(Engine, CollectsUnderPressureOrStressButNotInsideARequest)
{
    const Script script;
    ASSERT_TRUE(addThing(script));
    const auto finalizedAfter = [&](const char* source) {
        script.evaluate(source);
        return gFinalized.size();
    };

    script.evaluate("Thing(1); 0");
    JS_BeginRequest(script.cx);
    JS_GC(script.cx);
    EXPECT_EQ(gFinalized.size(), 0U);
    JS_EndRequest(script.cx);
    EXPECT_EQ(finalizedAfter("Thing(2); 0"), 1U);

    engine::NoteExternalMemory(script.cx, std::size_t{1} << 30);
    EXPECT_EQ(finalizedAfter("Thing(3); 0"), 2U);
    EXPECT_EQ(finalizedAfter("Thing(4); 0"), 2U);

    JS_SetGCStress(script.cx, true);
    EXPECT_EQ(finalizedAfter("Thing(5); 0"), 4U);
}

JSBool giveObject(JSObject* object, jsval* rval)
{
    *rval = object ? OBJECT_TO_JSVAL(object) : JSVAL_NULL;
    return JS_TRUE;
}

JSBool parentOf(JSContext* cx, JSObject*, uintN, jsval* argv, jsval* rval)
{
    return giveObject(JS_GetParent(cx, JSVAL_TO_OBJECT(argv[0])), rval);
}

JSBool prototypeOf(JSContext* cx, JSObject*, uintN, jsval* argv, jsval* rval)
{
    return giveObject(JS_GetPrototype(cx, JSVAL_TO_OBJECT(argv[0])), rval);
}

// The value that a name gives in the script's global object, for the host.
jsval valueOf(const Script& script, const char* name)
{
    jsval value = JSVAL_VOID;
    EXPECT_TRUE(JS_LookupProperty(script.cx, script.global, name, &value));
    return value;
}

// As on a classic engine: the contexts of a runtime share its heap, each with a global object of its own, and
// an object keeps the global where it was made, its parent, whichever context uses it.
TEST(Engine, ContextsOfARuntimeShareItsObjectsEachWithAGlobalOfItsOwn)
{
    const Script first;
    ASSERT_TRUE(addThing(first));
    first.evaluate("var mine = Thing(1)");
    {
        const Script second(JS_GetRuntime(first.cx));
        ASSERT_TRUE(addThing(second));
        for (const Script* script : {&first, &second}) {
            script->define("parentOf", parentOf, 1);
            script->define("prototypeOf", prototypeOf, 1);
        }
        {
            const HandleScope scope(first.cx);
            second.set("theirs", valueOf(first, "mine"));
        }
        second.expect({
            {"var made = Thing(2); [typeof mine, theirs instanceof Thing, made instanceof Thing]",
             "undefined,false,true"},
            {"[parentOf(made) === globalThis, parentOf(globalThis), prototypeOf(made) === Thing.prototype]",
             "true,,true"},
            {"var firstGlobal = parentOf(theirs); firstGlobal !== globalThis && firstGlobal.mine === theirs",
             "true"},
            {"prototypeOf(theirs) === firstGlobal.Thing.prototype && theirs instanceof firstGlobal.Thing",
             "true"},
        });
        first.expect({{"[parentOf(mine) === globalThis, 'made' in globalThis]", "true,false"}});
        JS_GC(first.cx);
        EXPECT_EQ(gFinalized, std::vector<std::uintptr_t>{}) << "the second global holds its objects";
    }
    JS_GC(first.cx);
    EXPECT_EQ(gFinalized, std::vector<std::uintptr_t>{2}) << "they go with it";
    first.expect({{"mine.tagOf.length", "3"}});
}

// SpiderMonkey 102 would crash on either.
TEST(Engine, RefusesASecondRuntimeOnAThreadAndARuntimeOnAnotherThread)
{
    const Script script;
    JSRuntime* runtime = JS_GetRuntime(script.cx);
    EXPECT_THROW(JS_NewContext(), std::runtime_error);
    std::thread([runtime] { EXPECT_THROW(JS_NewContext(runtime), std::runtime_error); }).join();
    EXPECT_EQ(script.evaluate("1 + 1"), "2");
}

JSClass kHolder = StubClass("Holder", JSCLASS_HAS_RESERVED_SLOTS(2));

TEST(Engine, AReservedSlotKeepsWhatItHolds)
{
    const Script script;
    ASSERT_TRUE(addThing(script));
    const HandleScope scope(script.cx);
    JSObject* holder = JS_NewObject(script.cx, &kHolder, nullptr, nullptr);
    ASSERT_TRUE(holder);
    const auto slot = [&](std::uint32_t index) {
        const HandleScope inner(script.cx);
        jsval value = JSVAL_NULL;
        const bool found = JS_GetReservedSlot(script.cx, holder, index, &value);
        return found ? describe(value) : "refused: " + JS_TakePendingError(script.cx);
    };
    EXPECT_EQ(slot(1), "void");
    EXPECT_EQ(slot(2), "refused: :0: no reserved slot 2");
    EXPECT_FALSE(JS_SetReservedSlot(script.cx, holder, 2, JSVAL_TRUE));
    EXPECT_NE(JS_TakePendingError(script.cx), "");

    script.evaluate("var thing = Thing(7)");
    {
        const HandleScope inner(script.cx);
        ASSERT_TRUE(JS_SetReservedSlot(script.cx, holder, 0, valueOf(script, "thing")));
    }
    script.evaluate("thing = null");
    JS_GC(script.cx);
    EXPECT_EQ(gFinalized.size(), 0U);
    EXPECT_EQ(slot(0), "object");
    {
        const HandleScope inner(script.cx);
        jsval thing = JSVAL_VOID;
        ASSERT_TRUE(JS_GetReservedSlot(script.cx, holder, 0, &thing));
        script.set("back", thing);
    }
    EXPECT_EQ(script.evaluate("back instanceof Thing"), "true");
    ASSERT_TRUE(JS_SetReservedSlot(script.cx, holder, 0, JSVAL_NULL));
    script.evaluate("back = null");
    JS_GC(script.cx);
    EXPECT_EQ(gFinalized, std::vector<std::uintptr_t>{7});
}

TEST(Engine, ALookupRunsNoScriptAndADefinedValueStaysAsItIs)
{
    const Script script;
    script.evaluate("var plain = 'p'; Object.prototype.inherited = 'i';"
                    "Object.defineProperty(globalThis, 'computed', {get() { throw 1 }})");
    const HandleScope scope(script.cx);
    for (const auto& [name, expected] : {std::pair{"plain", "string p"},
                                         {"inherited", "string i"},
                                         {"computed", "true"},
                                         {"missing", "void"}})
        EXPECT_EQ(describe(valueOf(script, name)), expected) << name;

    ASSERT_TRUE(JS_DefineProperty(script.cx, script.global, "fixed", INT_TO_JSVAL(4), nullptr, nullptr,
                                  JSPROP_READONLY | JSPROP_PERMANENT));
    script.expect({
        {"fixed = 5; delete fixed; [fixed, Object.keys(globalThis).includes('fixed')]", "4,false"},
        {"'use strict'; try { delete globalThis.fixed } catch (e) { e.name }", "TypeError"},
    });
    EXPECT_FALSE(
        JS_DefineProperty(script.cx, script.global, "got", JSVAL_NULL, getIndex, nullptr, JSPROP_READONLY));
    EXPECT_NE(JS_TakePendingError(script.cx), "");
}

} // namespace
