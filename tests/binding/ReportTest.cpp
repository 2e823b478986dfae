// Reports under a host that lets the script go on, and the failures of the entry.
#include "support/LogCapture.h"
#include "support/Script.h"
#include "vnxmlentry.h"
#include "vnxmlnative.h"

#include <xercesc/util/RuntimeException.hpp>

#include <dlfcn.h>
#include <fstream>
#include <sstream>

using Texts = std::vector<std::string>;

namespace {

bool gXercesFails = false;

void loadCatalogue(const char* name, const char* text)
{
    std::istringstream lines(text);
    VnLoadCatalogue(name, lines);
}

TEST(Report, CatalogueFillsInArgumentsOnceAndSurvivesAMissingMessage)
{
    loadCatalogue("test.frm", "# comment\n1 warning {2}, {1}{3}\n");
    const VnErrorException found("test.frm", 1, "{2}%s", 5);
    EXPECT_STREQ(found.vGetErrorMsg_iVnException(), "5, {2}%s{3}");
    EXPECT_EQ(found.GetErrorSeverity(), eVnSeverityWarning);

    const VnErrorException missing("absent.frm", 2, "x");
    EXPECT_STREQ(missing.vGetErrorMsg_iVnException(), "message 2 is not in absent.frm, x");
    EXPECT_EQ(missing.GetErrorSeverity(), eVnSeverityError);
}

TEST(Report, AtALowerSeverityTheScriptGoesOnWithTheResultSlot)
{
    loadCatalogue("xmlparser.frm", "11 warning 11 {1} {3}\n22 warning 22 {1} {2}\n40 warning 40 {1}\n");
    LogCapture log{"warning"};
    const Script script;
    ASSERT_TRUE(VnAddXMLClasses(script.cx, script.global));
    script.expect({
        {"var p = new XMLParserObject(), d = p.parse('<a><b>1</b><b>2'); d.documentElement.firstChild.xml",
         "<b>1</b>"},
        {"p.parseURI('no such file')", "null"},
        {"d.createElement('1')", "undefined"},
        {"d.createElementNS('u')", "undefined"},
        {"d.cloneNode(true) === d", "true"},
    });
    EXPECT_EQ(log.takeTexts(),
              (Texts{"11 XMLException parse", "11 XMLException parseURI", "11 DOMException createElement",
                     "22 createElementNS 2", "40 cloneNode"}));

    std::ifstream original(CATALOGUE);
    VnLoadCatalogue("xmlparser.frm", original);
}

TEST(Report, AnyOtherExceptionIsUnexpected)
{
    LogCapture log{"trace"};
    const Script script;
    try {
        throw std::bad_alloc();
    } catch (...) {
        EXPECT_FALSE(
            ReportCurrentException({script.cx, script.global, 0, nullptr, nullptr}, "node", "normalize"));
    }
    EXPECT_TRUE(JS_TakePendingError(script.cx).ends_with(
        "node.normalize on UndefinedObject failed with Unexpected Exception (xmlparser 11)"));
    EXPECT_EQ(
        log.takeTexts(),
        Texts{"\"%s.%s\" on \"%s\" failed with ... Exception. xerces message: \"Unexpected Exception \"\t"
              "node\tnormalize\tUndefinedObject\t"});
}

TEST(Entry, FailsWhenTheEngineRefusesAClass)
{
    const Script script;
    script.evaluate("Object.defineProperty(globalThis, 'XMLTextObject', {value: 1})");
    EXPECT_FALSE(VnAddXMLClasses(script.cx, script.global));
    EXPECT_NE(JS_TakePendingError(script.cx).find("XMLTextObject"), std::string::npos);
}

TEST(Entry, ReportsThatXercesCannotStart)
{
    LogCapture log{"trace"};
    const Script script;
    ASSERT_TRUE(VnAddXMLClasses(script.cx, script.global));
    gXercesFails = true;
    EXPECT_FALSE(VnAddXMLClasses(script.cx, script.global));
    gXercesFails = false;
    EXPECT_TRUE(JS_TakePendingError(script.cx).ends_with("(xmlparser 10)"));

    const auto record = log.takeRecords().at(0);
    EXPECT_EQ(record.file, "../src/vnxmlfuncs");
    EXPECT_EQ(record.text,
              "XMLPlatformUtils::Initialize failed. xerces message: %s\tunexpected end of input\t");
}

} // namespace

// Stands in for Xerces's own, which nothing can make fail.
void XMLPlatformUtils::Initialize(const char* locale, const char* nlsHome, PanicHandler* panic,
                                  MemoryManager* memory)
{
    if (gXercesFails)
        ThrowXML(RuntimeException, XMLExcepts::Gen_UnexpectedEOF);
    using Real = void (*)(const char*, const char*, PanicHandler*, MemoryManager*);
    std::string name = std::string("_Z") + typeid(XMLPlatformUtils).name();
    name.replace(name.size() - 1, 1, "10InitializeEPKcS2_PNS_12PanicHandlerEPNS_13MemoryManagerE");
    reinterpret_cast<Real>(dlsym(RTLD_NEXT, name.c_str()))(locale, nlsHome, panic, memory);
}
