// Xerces frees a DTD's parameter entities along with the scanner of that DTD. None may be read after that,
// which only valgrind sees: Debian's Xerces is not instrumented.
#include "dom/SafeParser.h"

#include <gtest/gtest.h>

namespace {

std::string Repeated(const std::string& text, std::size_t times)
{
    std::string all;
    while (times-- > 0)
        all += text;
    return all;
}

TEST(ParameterEntities, CloseWithTheirDTD)
{
    InitializeXerces();
    const std::string longContent = "<!DOCTYPE a [<!ENTITY % p '>><a>" + Repeated("x", 200'000) + "</a>'>%p;";
    const std::string longModel =
        "<!DOCTYPE a [<!ENTITY % p '<!ELEMENT a (b" + Repeated(",b", 5000) + ")>'>%p;]><a/>";
    // Entities l1 to l9, each of ten references to the one before.
    std::string nested;
    for (char level = '1'; level <= '9'; ++level) {
        const char previous[] = {'&', '#', '3', '7', ';', 'l', static_cast<char>(level - 1), ';', '\0'};
        nested.append("<!ENTITY % l")
            .append(1, level)
            .append(" '")
            .append(Repeated(previous, 10))
            .append("'>");
    }
    struct Case {
        std::string text;
        const XMLCh* feature; // set to true, or null
        bool fails;
    };
    const Case cases[] = {
        // The rest of the entity would be read as the document.
        {longContent, u"http://apache.org/xml/features/continue-after-fatal-error", false},
        // A refusal from inside an entity.
        {"<!DOCTYPE a [<!ENTITY % x SYSTEM 'x'><!ENTITY % p '&#37;x;'>%p;]><a/>", nullptr, true},
        {longModel, u"validate", true},
        // Too many expansions, refused from inside the last of them.
        {"<!DOCTYPE a [<!ENTITY % l0 ''>" + nested + "%l9;]><a/>", nullptr, true},
        // An entity that ends the internal subset, which leaves the rest of it open.
        {"<!DOCTYPE a [<!ENTITY % p ']'>%p;><a/>", nullptr, true},
        {"<!DOCTYPE a [<!ENTITY % p ']>'>%p;<a/>", nullptr, true},
    };
    struct : DOMErrorHandler {
        bool handleError(const DOMError&) override { return true; }
    } quiet;
    for (const auto& [text, feature, fails] : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        SafeParser parser(quiet);
        if (feature)
            parser.getDomConfig()->setParameter(feature, true);
        const SafeParser::Outcome outcome = parser.readText(text.c_str());
        EXPECT_EQ(outcome.failure.has_value(), fails) << outcome.failure.value_or("");
        EXPECT_FALSE(outcome.document && outcome.document->getDocumentElement());
        EXPECT_TRUE(parser.readText("<a/>").document);
    }
}

} // namespace
