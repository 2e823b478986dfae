// Several threads, each with its own context, register the classes and work at once; and several contexts of
// one runtime on one thread, each in a global object of its own.
#include "support/LogCapture.h"
#include "support/Script.h"
#include "vnxmlentry.h"

#include <latch>
#include <set>
#include <thread>

namespace {

constexpr const char* kWork = R"js(
    var parser = new XMLParserObject(), sum = 0;
    for (var round = 0; round < 40; round++) {
        var doc = parser.parse(`<!DOCTYPE r [<!ENTITY e "${id}">]><r>${"<i>&e;</i>".repeat(50)}</r>`);
        var root = doc.documentElement, items = doc.getElementsByTagName("i");
        for (var i = 0; i < items.length; i++)
            items[i].setAttribute("n", items[i].getTextContent());
        root.appendChild(doc.importNode(root.removeChild(root.firstChild), true));
        root.removeChild(root.firstChild).release();
        try { parser.parse("<broken>"); } catch (e) { sum += e.message.endsWith("(xmlparser 11)"); }
        sum += parser.parse(doc.xml).documentElement.childNodes[7].getAttribute("n") == id;
    }
    sum
)js";

TEST(Threads, ParseAndEditAtOnce)
{
    constexpr int kThreads = 6;
    LogCapture log{"trace"};
    std::latch ready(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int id = 0; id < kThreads; ++id) {
            threads.emplace_back([&ready, id] {
                const Script script;
                script.set("id", INT_TO_JSVAL(id));
                ready.arrive_and_wait();
                ASSERT_TRUE(VnAddXMLClasses(script.cx, script.global));
                EXPECT_EQ(script.evaluate(kWork), "80");
                EXPECT_TRUE(script.evaluate("(function f() { f() })()").ends_with("too much recursion"));
                JS_GC(script.cx);
            });
        }
    }

    std::set<long> logged;
    for (const auto& record : log.takeRecords()) {
        EXPECT_EQ(record.tag, "trace");
        logged.insert(record.thread);
    }
    EXPECT_EQ(logged.size(), std::size_t{kThreads});
    EXPECT_TRUE(log.takeCoreErrors().empty());
}

// Each global keeps the classes that were added to it, whichever context makes an object from one of its own.
TEST(Contexts, EachGlobalKeepsItsOwnClasses)
{
    constexpr const char* kOwn =
        "var p = new XMLParserObject(), e = p.parse('<a/>').documentElement;"
        "[p instanceof XMLParserObject, Object.getPrototypeOf(e) === XMLElementObject,"
        " XMLNodeObject.isPrototypeOf(e.ownerDocument)]";
    const Script first;
    ASSERT_TRUE(VnAddXMLClasses(first.cx, first.global));
    {
        const Script second(JS_GetRuntime(first.cx));
        ASSERT_TRUE(VnAddXMLClasses(second.cx, second.global));
        {
            const HandleScope scope(first.cx);
            second.set("firstGlobal", OBJECT_TO_JSVAL(first.global));
        }
        for (const Script* script : {&first, &second, &first})
            EXPECT_EQ(script->evaluate(kOwn), "true,true,true");
        second.expect({
            {"var doc = new firstGlobal.XMLParserObject().parse('<b><c/></b>');"
             "[XMLNodeObject.isPrototypeOf(doc), "
             "firstGlobal.XMLElementObject.isPrototypeOf(doc.documentElement)]",
             "false,true"},
            {"Object.getPrototypeOf(XMLNodeObject.getFirstChild.call(doc.documentElement))"
             " === firstGlobal.XMLNodeObject",
             "true"},
        });
    }
    JS_GC(first.cx);
    EXPECT_EQ(first.evaluate(kOwn), "true,true,true");
}

} // namespace
