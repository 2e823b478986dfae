// A parse may be refused at any of its allocations, as memory that runs out refuses it. Each such parse must
// end in a failure with nothing of it left in memory, and the same parser must then parse as before.
#include "Sweep.h"

#include "dom/Memory.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>

namespace {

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
    // Xerces throws an exception for the second byte, with a message that it makes of the byte.
    {"byte.xml", "<r>\xC3(</r>"},
    // Xerces leaks what it has made of the content model, or of the entity's reader, when these fail.
    {"children.xml", "<!DOCTYPE doc [<!ELEMENT doc ((#PCDATA))>]><doc></doc>"},
    {"folder-entity.xml", "<!DOCTYPE r [<!ENTITY e SYSTEM '.'>]><r>&e;</r>"},
};

constexpr const char* kInternal = "<!DOCTYPE r [<!ENTITY e '<a x=\"&amp;\">t</a>'><!ATTLIST r d CDATA 'x'>]>"
                                  "<r xmlns='urn:d' xmlns:p='urn:p' p:q='v'>&e;&e;<![CDATA[c]]><!--c--></r>";

class Refusals : public testing::Test {
protected:
    static void SetUpTestSuite() { InitializeXerces(); }

    Folder m_folder{kFiles};
    QuietHandler m_quiet;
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
        const SafeParser::Outcome whole = parse();
        ASSERT_TRUE(whole.document && !whole.failure) << whole.failure.value_or("");

        // The first round also fills what Xerces and the process keep for good.
        std::size_t growth = 0;
        std::size_t n = 0;
        for (int round = UnderValgrind() ? 1 : 0; round < 2; ++round) {
            const std::size_t before = AllocatedBytes();
            for (n = 1; RefusedAt(parser, parse, n); n += Stride()) {}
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

// A refusal that leaves anything behind, on the parser's memory or the process's, leaves it again each time:
// the same refusals, many times over, must not add up. Nor must a parse that fails of itself, such as one of
// a folder.
TEST_F(Refusals, RepeatedLeaveNothingBehind)
{
    if (UnderValgrind())
        GTEST_SKIP() << "valgrind tells no allocated bytes";
    struct Case {
        const char* document; // a file in the folder, or the folder itself
        std::vector<const XMLCh*> features;
        int parses = 100;          // at each point
        bool isEveryPoint = false; // or early, halfway and late
        bool isTrusted = false;
    };
    const Case cases[] = {
        {"doc.xml", {XMLUni::fgDOMValidate}},
        {"include.xml", {XMLUni::fgXercesDoXInclude}},
        {"schema.xml", {XMLUni::fgDOMValidate, XMLUni::fgXercesSchema}},
        {".", {}},
        {"byte.xml", {}, 10, true},
        {"children.xml", {}},
        {"folder-entity.xml", {}, 100, false, true},
    };
    // A round fills what Xerces and the process keep for good; then the least that one of three rounds adds
    // is what a parse leaves, and not a cache that grew once.
    for (const auto& [document, features, parses, isEveryPoint, isTrusted] : cases) {
        SCOPED_TRACE(document);
        SafeParser parser(m_quiet);
        for (const XMLCh* feature : features)
            parser.getDomConfig()->setParameter(feature, true);
        parser.getDomConfig()->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, !isTrusted);
        const Parse parse = [&] { return parser.readURI((m_folder / document).string()); };
        const Unrefused unrefused = parse().failure;
        const std::size_t allocations = AllocationsOf(parser, parse, unrefused);
        // Early, halfway and late in the parse, or at every point.
        std::vector<std::size_t> points = {allocations / 8 + 1, allocations / 2 + 1, allocations - 1};
        if (isEveryPoint) {
            points.resize(allocations);
            std::iota(points.begin(), points.end(), 1);
        } else if (unrefused) {
            // A parse that fails unrefused is repeated as it is.
            points = {std::size_t(-1)};
        }
        auto least = std::numeric_limits<std::ptrdiff_t>::max();
        for (int round = 0; round < 4; ++round) {
            const std::size_t before = AllocatedBytes();
            for (int i = 0; i < parses; ++i) {
                for (const std::size_t n : points)
                    RefusedAt(parser, parse, n, unrefused);
            }
            if (round > 0)
                least = std::min(least, static_cast<std::ptrdiff_t>(AllocatedBytes() - before));
        }
        EXPECT_LT(least, 1024) << parses * points.size() << " parses from " << points.front();
    }
}

} // namespace
