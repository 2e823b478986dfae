// Xerces ignores a declaration that repeats one before it, also one that a parameter entity makes again. The
// internal subset holds only the first, and so does the document type.
#include "dom/SafeParser.h"

#include <gtest/gtest.h>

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

} // namespace
