// Xerces ignores a declaration that repeats one before it, also one that a parameter entity makes again. The
// internal subset holds only the first, and so does the document type.
#include "dom/InternalSubset.h"
#include "dom/SafeParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Quiet final : DOMErrorHandler {
    bool handleError(const DOMError&) override { return true; }
};

TEST(InternalSubset, KeepsTheFirstOfRepeatedDeclarations)
{
    InitializeXerces();
    struct Case {
        std::string subset;
        std::string written;
    };
    const Case cases[] = {
        {"<!ENTITY e SYSTEM 'x'><!ENTITY e SYSTEM 'y'>", "<!ENTITY e SYSTEM \"x\">"},
        {"<!ENTITY % p \"<!ENTITY e 'v'>\">%p;%p;<!ENTITY e 'w'><!ENTITY % p 'q'>",
         // Xerces puts a space on each side of a parameter entity's text.
         "<!ENTITY % p \"<!ENTITY e 'v'>\"> <!ENTITY e \"v\">   "},
        {"<!NOTATION n SYSTEM 'x'><!NOTATION n SYSTEM 'y'>", "<!NOTATION n SYSTEM \"x\">"},
        // A list whose attributes are all declared already is left out.
        {"<!ATTLIST a b CDATA '1'><!ATTLIST a b CDATA '2' c CDATA '3'><!ATTLIST a c CDATA '4'>",
         "<!ATTLIST a b CDATA \"1\"><!ATTLIST a  c CDATA \"3\">"},
    };
    Quiet quiet;
    SafeParser parser(quiet);
    for (const auto& [subset, written] : cases) {
        SCOPED_TRACE(subset);
        const SafeParser::Outcome outcome = parser.readText(("<!DOCTYPE a [" + subset + "]><a/>").c_str());
        ASSERT_TRUE(outcome.document) << outcome.failure.value_or("");
        EXPECT_EQ(Transcode(outcome.document->getDoctype()->getInternalSubset()), written);
    }

    // Xerces would give the entity the identifiers of the last declaration.
    const SafeParser::Outcome outcome =
        parser.readText(("<!DOCTYPE a [" + cases[0].subset + "]><a/>").c_str());
    DOMNamedNodeMap* entities = outcome.document->getDoctype()->getEntities();
    ASSERT_EQ(entities->getLength(), 1U);
    EXPECT_EQ(Transcode(static_cast<DOMEntity*>(entities->item(0))->getSystemId()), "x");
}

// Xerces's own record of an element's defaults keeps one of two prefixed names that share a local name, and
// each list of attributes for an element makes that record again.
TEST(InternalSubset, KeepsEveryDefaultOfAnElement)
{
    InitializeXerces();
    Quiet quiet;
    SafeParser parser(quiet);
    const SafeParser::Outcome outcome =
        parser.readText("<!DOCTYPE a [<!ATTLIST e ns1:a CDATA 'n1' p:a CDATA 'pa' i CDATA #IMPLIED><!ATTLIST "
                        "e b CDATA #FIXED 'f' "
                        "ns1:a CDATA 'again'><!ATTLIST o i CDATA #IMPLIED>]><a/>");
    ASSERT_TRUE(outcome.document) << outcome.failure.value_or("");
    std::vector<std::string> kept;
    for (const auto& [name, value] : DeclaredDefaults(*outcome.document, u"e"))
        kept.push_back(Transcode(std::u16string(name).c_str()) + "="
                       + Transcode(std::u16string(value).c_str()));
    std::ranges::sort(kept);
    EXPECT_EQ(kept, (std::vector<std::string>{"b=f", "ns1:a=n1", "p:a=pa"}));
    EXPECT_TRUE(DeclaredDefaults(*outcome.document, u"o").empty());
    EXPECT_TRUE(DeclaredDefaults(*outcome.document, u"a").empty());
}

} // namespace
