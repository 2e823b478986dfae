// Private records, creators and result setters, in the cases that no native leads to.
#include "support/LogCapture.h"
#include "support/Script.h"
#include "vnxmlentry.h"
#include "vnxmlfuncs.h"
#include "vnxmlprivate.h"

#include <algorithm>

using Record = CVnXmlParserPrivate;
using Texts = std::vector<std::string>;

namespace {

class Records : public testing::Test {
protected:
    Records() { VnAddXMLClasses(cx, script.global); }

    JSObject* object(const std::string& source) const
    {
        jsval result = JSVAL_VOID;
        EXPECT_TRUE(JS_EvaluateScript(cx, source.data(), source.size(), "test.js", &result));
        return JSVAL_TO_OBJECT(result);
    }

    Script script;
    JSContext* cx = script.cx;
};

TEST_F(Records, OwnersDisposeByKind)
{
    struct List final : DOMNodeList {
        DOMNode* item(XMLSize_t) const override { return nullptr; }
        XMLSize_t getLength() const override { return 0; }
        ~List() override { *deleted = true; }
        bool* deleted = nullptr;
    };

    LogCapture log{"trace"};
    bool deleted = false;
    auto* list = new List;
    list->deleted = &deleted;
    Record(list, Record::eNodeList, false);
    Record(list, Record::eUndefined, true);
    Record(list, static_cast<Record::eClass>(18), true);
    EXPECT_FALSE(deleted);
    Record(static_cast<DOMNodeList*>(list), Record::eNodeList, true);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(log.takeTexts(), (Texts{"***Default\t", "***Default\t"}));
}

TEST_F(Records, OwnedNodeGoesBackToXercesOnlyOnceNothingReachesIt)
{
    script.evaluate(
        "var d = new XMLParserObject().parse('<a i=\"1\"><b/><c><k/></c></a>'), a = d.documentElement");
    const auto addressOf = [&](const char* source) {
        const HandleScope scope(cx);
        return Record::GetThisObject(cx, object(source));
    };

    const void* b = addressOf("a.firstChild");
    const void* c = addressOf("var k = a.lastChild.firstChild; a.lastChild");
    const void* i = addressOf("a.getAttributeNode('i')");
    JS_GC(cx);
    // Each removed node has two objects, which go in one collection, in whatever order.
    script.evaluate("a.removeChild(a.firstChild); a.removeChild(a.firstChild); 0");
    script.evaluate("a.removeAttributeNode(a.getAttributeNode('i')); 0");
    JS_GC(cx);

    // Xerces makes its next node of a kind in the memory of the last one that it got back.
    EXPECT_EQ(addressOf("d.createElementNS('u', 'x')"), b);
    EXPECT_NE(addressOf("d.createElementNS('u', 'y')"), c);
    EXPECT_EQ(addressOf("d.createAttributeNS('u', 'j')"), i);
    script.expect({{"k.parentNode.xml", "<c><k/></c>"}});
}

TEST_F(Records, OnlyOurObjectsHaveRecords)
{
    static JSClass foreignClass = StubClass("Foreign", JSCLASS_HAS_PRIVATE);
    JSObject* foreign = JS_NewObject(cx, &foreignClass, object("XMLNodeObject"), nullptr);
    char notARecord = 0;
    JS_SetPrivate(cx, foreign, &notARecord);
    script.set("foreign", OBJECT_TO_JSVAL(foreign));

    EXPECT_EQ(GetObjectEClass(cx, foreign), Record::eUndefined);
    EXPECT_STREQ(Record::GetObjectEClassStr(cx, foreign), "UndefinedObject");
    script.expect({
        {"foreign.nodeName", "undefined"},
        {"new XMLParserObject().parse('<a/>').appendChild(foreign)",
         "throws test.js:1: node_appendChild: argument 1 must be a DOMNode (xmlparser 26)"},
    });
}

TEST_F(Records, CreatorsAndOwnershipBeyondTheNatives)
{
    LogCapture log{"trace"};
    {
        const HandleScope scope(cx);
        JSObject* text = object("var d = new XMLParserObject().parse('<a/>'); d.createTextNode('abc')");
        auto* node = static_cast<DOMNode*>(Record::GetThisObject(cx, text));

        script.set("data", OBJECT_TO_JSVAL(VnCreateCharacterDataObject(cx, text, node, false)));
        jsval document = JSVAL_VOID;
        EXPECT_TRUE(CreateNodeByType(cx, text, node->getOwnerDocument(), &document, false));
        script.set("document", document);
        script.expect({{"[data, data.length, document.documentElement.tagName]",
                        "[object XMLCharacterDataObject],3,a"}});

        Record::setPrivateToDelete(cx, text, true);
    }
    JS_GC(cx);
    EXPECT_EQ(std::ranges::count(log.takeTexts(), "**Delete Node, Type: %d\t10\t"), 1);
    script.expect({{"data.data", "abc"}});
}

TEST_F(Records, ResultSetters)
{
    jsval slot = JSVAL_VOID;
    EXPECT_TRUE(VnXmlSetStringValue(cx, nullptr, nullptr, &slot, 3));
    EXPECT_FALSE(CreateNodeByType(cx, nullptr, nullptr, &slot, false));
    EXPECT_EQ(slot, JSVAL_VOID);

    EXPECT_TRUE(VnXmlSetStringValue(cx, nullptr, "abcdef", &slot, 3));
    script.set("bytes", slot);
    EXPECT_TRUE(VnXmlSetDoubleValue(cx, nullptr, 2.5, &slot));
    script.set("number", slot);
    EXPECT_TRUE(VnXmlSetIntValue(cx, nullptr, JSVAL_INT_LIMIT, &slot));
    script.set("largest", slot);
    script.expect({{"[bytes, number, largest]", "abc,2.5,1073741823"}});
}

} // namespace
