// A parse may be refused at any of its allocations, as memory that runs out refuses it. Each such parse must
// end in a failure with nothing of it left in memory, and the same parser must then parse as before.
#include "dom/Memory.h"
#include "dom/SafeParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>

#include <valgrind/valgrind.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator, whose header GCC does not install.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace fs = std::filesystem;

namespace {

// What the allocator itself says is taken. Valgrind tells nothing, and sees every invalid access instead.
bool UnderValgrind()
{
    return RUNNING_ON_VALGRIND;
}

// Under valgrind or an emulator, a sweep may take only every so many points.
std::size_t Stride()
{
    const char* stride = std::getenv("REFUSALS_STRIDE");
    return stride ? std::max(1, std::atoi(stride)) : 1;
}

std::size_t AllocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

const std::map<std::string, std::string> kFiles = {
    {"doc.dtd", "<!ELEMENT r (a|b)*><!ATTLIST a x CDATA 'default' p:y CDATA #IMPLIED xmlns:p CDATA 'urn:p'>"
                "<!ELEMENT a (#PCDATA)><!ELEMENT b EMPTY><!ENTITY % more SYSTEM 'more.ent'>%more;"
                "<!ENTITY inner 'in &outer;'>"},
    {"more.ent", "<!ENTITY outer '<b/>text'><!ENTITY file SYSTEM 'text.ent'>"},
    {"text.ent", "from a file"},
    {"doc.xml", "<!DOCTYPE r SYSTEM 'doc.dtd'><r><a p:y='1'>&inner;&file;</a><b/></r>"},
    {"part.xml", "<!DOCTYPE part [<!ENTITY e 'included'><!ATTLIST part d CDATA 'x'>]><part>&e;</part>"},
    {"include.xml", "<r xmlns:xi='http://www.w3.org/2001/XInclude'><xi:include href='part.xml'/></r>"},
    {"doc.xsd",
     "<schema xmlns='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:s' xmlns:s='urn:s'>"
     "<element name='r'><complexType><sequence><element name='a' type='s:t' maxOccurs='9'/>"
     "</sequence><attribute name='v' type='int' default='7'/></complexType></element>"
     "<complexType name='t'><simpleContent><extension base='string'/></simpleContent></complexType>"
     "</schema>"},
    {"schema.xml", "<s:r xmlns:s='urn:s' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                   "xsi:schemaLocation='urn:s doc.xsd'><s:a>one</s:a><s:a>two</s:a></s:r>"},
};

constexpr const char* kInternal = "<!DOCTYPE r [<!ENTITY e '<a x=\"&amp;\">t</a>'><!ATTLIST r d CDATA 'x'>]>"
                                  "<r xmlns='urn:d' xmlns:p='urn:p' p:q='v'>&e;&e;<![CDATA[c]]><!--c--></r>";

class Refusals : public testing::Test {
protected:
    static void SetUpTestSuite() { InitializeXerces(); }

    Refusals()
    {
        std::string name = (fs::temp_directory_path() / "refusals-XXXXXX").string();
        m_folder = mkdtemp(name.data());
        for (const auto& [file, text] : kFiles)
            std::ofstream(m_folder / file) << text;
    }

    ~Refusals() override { fs::remove_all(m_folder); }

    fs::path m_folder;
    struct : DOMErrorHandler {
        bool handleError(const DOMError&) override { return true; }
    } m_quiet;
};

TEST_F(Refusals, EndCleanlyAtEveryAllocation)
{
    struct Case {
        const char* document; // a file in the folder, or a text
        std::vector<const XMLCh*> features;
    };
    const Case cases[] = {
        {kInternal, {}},
        {kInternal, {XMLUni::fgXercesContinueAfterFatalError}},
        {"doc.xml", {XMLUni::fgDOMValidate}},
        {"include.xml", {XMLUni::fgXercesDoXInclude}},
        {"schema.xml", {XMLUni::fgDOMValidate, XMLUni::fgXercesSchema}},
    };
    for (const auto& [document, features] : cases) {
        SCOPED_TRACE(document);
        SafeParser parser(m_quiet);
        for (const XMLCh* feature : features)
            parser.getDomConfig()->setParameter(feature, true);
        const bool isFile = kFiles.contains(document);
        const auto parse = [&] {
            return isFile ? parser.readURI((m_folder / document).string()) : parser.readText(document);
        };
        const bool reportsFailure =
            !parser.getDomConfig()->getParameter(XMLUni::fgXercesContinueAfterFatalError);
        const SafeParser::Outcome whole = parse();
        ASSERT_TRUE(whole.document && !whole.failure) << whole.failure.value_or("");

        // The first round also fills what Xerces and the process keep for good.
        std::size_t growth = 0;
        std::size_t n = 0;
        for (int round = UnderValgrind() ? 1 : 0; round < 2; ++round) {
            const std::size_t before = AllocatedBytes();
            for (n = 1;; n += Stride()) {
                FailNthAllocation(n);
                const SafeParser::Outcome outcome = parse();
                if (outcome.document && !outcome.failure)
                    break;
                SCOPED_TRACE(n);
                EXPECT_FALSE(outcome.document);
                if (reportsFailure) {
                    EXPECT_EQ(outcome.failure.value_or("").substr(0, 13), "out of memory");
                }
                const SafeParser::Outcome next = parser.readText("<r x='1'/>");
                ASSERT_TRUE(next.document && !next.failure);
                EXPECT_EQ(Transcode(next.document->getDocumentElement()->getAttribute(u"x")), "1");
            }
            growth = AllocatedBytes() - before;
        }
        FailNthAllocation(0);
        EXPECT_GT(n, 100U);
        // A refusal that kept only a few bytes would keep more than this after all of them.
        if (!UnderValgrind()) {
            EXPECT_LT(static_cast<std::ptrdiff_t>(growth), 16 * 1024) << n << " refusals";
        }
    }
}

} // namespace
