// The refusal at every allocation, over many documents: each standalone valid document of the W3C's XML
// conformance suite, with and without validation, those that declare a name twice, schemas whose patterns and
// types Xerces builds on first use, identity constraints, and an inclusion. Each row runs in a child of its
// own, so that one that crashes hides no other.
//
// The suite lies where the environment's CONFORMANCE_SUITE says: scripts/test fetches it. REFUSALS_POINTS
// bounds the points of each of its documents, which are spread over the parse; without it, every point.
#include "Sweep.h"
#include "Forked.h"

#include "dom/Memory.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;

// Xerces frees the old name before it copies the new one, in each of these declared again.
constexpr const char* kAttributesTwice = "<!DOCTYPE r [<!ATTLIST r a CDATA #IMPLIED b CDATA "
                                         "#IMPLIED><!ATTLIST r a CDATA #IMPLIED b CDATA #IMPLIED>]>"
                                         "<r/>";
constexpr const char* kEntityTwice = "<!DOCTYPE r [<!ENTITY e 'one'><!ENTITY e 'two'>]><r>&e;</r>";
constexpr const char* kNotationTwice =
    "<!DOCTYPE r [<!NOTATION n SYSTEM 'one'><!NOTATION n SYSTEM 'two'><!ATTLIST r n NOTATION (n) #IMPLIED>]>"
    "<r n='n'/>";

const std::string kSchemaInstance = "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' ";

std::string SchemaOf(const std::string& content)
{
    return "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>" + content + "</xs:schema>";
}

std::string NameOf(std::size_t pattern)
{
    std::string name(1, 'p');
    return name += std::to_string(pattern);
}

// A type of each pattern, one attribute of each type, and a document that gives each a value.
std::string PatternSchema(const std::vector<std::pair<std::string, std::string>>& patterns)
{
    std::string types;
    std::string attributes;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const std::string name = NameOf(i);
        types += "<xs:simpleType name='" + name + "'><xs:restriction base='xs:string'><xs:pattern value='"
                 + patterns[i].first + "'/></xs:restriction></xs:simpleType>";
        attributes += "<xs:attribute name='" + name + "' type='" + name + "'/>";
    }
    return SchemaOf("<xs:element name='r'><xs:complexType>" + attributes + "</xs:complexType></xs:element>"
                    + types);
}

std::string PatternDocument(const std::vector<std::pair<std::string, std::string>>& patterns)
{
    std::string values;
    for (std::size_t i = 0; i < patterns.size(); ++i)
        values += ' ' + NameOf(i) + "='" + patterns[i].second + "'";
    return "<r " + kSchemaInstance + "xsi:noNamespaceSchemaLocation='patterns.xsd'" + values + "/>";
}

// Escapes of categories and blocks, their complements, and classes that subtract or negate them, each with
// a value that it matches.
const std::vector<std::pair<std::string, std::string>> kPatterns = {
    {"\\p{L}+", "abc"},
    {"\\P{L}*", "123"},
    {"\\P{ALL}*", ""},
    {"\\p{IsBasicLatin}+", "a"},
    {"\\P{IsBasicLatin}+", "é"},
    {"[^\\p{N}]+", "x"},
    {"\\p{Lu}\\p{Ll}*", "Ab"},
    {"\\p{Nd}{2}", "12"},
    {"\\w+\\W\\s\\S", "ab. c"},
    {"\\i\\c*\\I?\\C?", "a1"},
    {"\\d\\D", "1x"},
    {"[\\p{L}-[a-z]]+", "ABC"},
    {"[a-z0-9]{3}", "a1b"},
    {"\\p{IsGreek}?", ""},
};

// A text of over 16 KB in UTF-8, with a character across each 16 KB.
std::string Euros()
{
    std::string text = "a";
    for (int i = 0; i < 11000; ++i)
        text += "\u20ac";
    return text;
}

const std::map<std::string, std::string> kFiles = {
    {"patterns.xsd", PatternSchema(kPatterns)},
    {"patterns.xml", PatternDocument(kPatterns)},
    {"builtin.xsd",
     SchemaOf("<xs:element name='r'><xs:complexType>"
              "<xs:attribute name='lang' type='xs:language'/><xs:attribute name='nc' type='xs:NCName'/>"
              "<xs:attribute name='name' type='xs:Name'/><xs:attribute name='token' type='xs:NMTOKEN'/>"
              "<xs:attribute name='q' type='xs:QName'/><xs:attribute name='uri' type='xs:anyURI'/>"
              "<xs:attribute name='when' type='xs:dateTime'/><xs:attribute name='d' type='xs:decimal'/>"
              "<xs:attribute name='b' type='xs:base64Binary'/><xs:attribute name='id' type='xs:ID'/>"
              "</xs:complexType></xs:element>")},
    {"builtin.xml",
     "<r " + kSchemaInstance
         + "xsi:noNamespaceSchemaLocation='builtin.xsd' lang='en-GB' nc='a' name='a:b' "
           "token='-1' q='xsi:x' uri='a/b' when='2001-01-01T00:00:00Z' d='1.5' b='AA==' id='i'/>"},
    {"keys.xsd",
     SchemaOf("<xs:element name='r'><xs:complexType><xs:sequence>"
              "<xs:element name='i' maxOccurs='unbounded'><xs:complexType>"
              "<xs:attribute name='id' type='xs:NCName'/><xs:attribute name='ref' type='xs:NCName'/>"
              "<xs:attribute name='n' type='xs:int'/></xs:complexType></xs:element>"
              "</xs:sequence></xs:complexType>"
              "<xs:key name='k'><xs:selector xpath='i'/><xs:field xpath='@id'/></xs:key>"
              "<xs:keyref name='kr' refer='k'><xs:selector xpath='i'/><xs:field xpath='@ref'/></xs:keyref>"
              "<xs:unique name='u'><xs:selector xpath='.//i'/><xs:field xpath='@n'/></xs:unique>"
              "</xs:element>")},
    {"keys.xml", "<r " + kSchemaInstance
                     + "xsi:noNamespaceSchemaLocation='keys.xsd'><i id='a' n='1'/><i id='b' ref='a' n='2'/>"
                       "<i id='c' ref='b' n='3'/></r>"},
    {"twice.dtd", "<!ENTITY e 'two'><!ENTITY % p 'two'><!NOTATION n SYSTEM 'two'>"},
    {"twice.xml",
     "<!DOCTYPE r SYSTEM 'twice.dtd' [<!ENTITY e 'one'><!ENTITY % p 'one'><!NOTATION n SYSTEM 'one'>]>"
     "<r>&e;</r>"},
    {"part.xml", "<!DOCTYPE part [<!ENTITY e 'one'><!ENTITY e 'two'><!ATTLIST part a CDATA 'x'>"
                 "<!ATTLIST part a CDATA 'y'>]><part>&e;</part>"},
    {"euros.txt", Euros()},
    {"include.xml", "<r xmlns:xi='http://www.w3.org/2001/XInclude'><xi:include href='part.xml'/>"
                    "<xi:include href='part.xml' parse='text'/>"
                    "<xi:include href='euros.txt' parse='text' encoding='UTF-8'/></r>"},
};

struct Feature {
    const XMLCh* name;
    bool value = true;
};

const std::vector<Feature> kSchema = {{XMLUni::fgDOMValidate}, {XMLUni::fgXercesSchema}};

struct Row {
    std::string name;
    std::string document; // a file's path, or a text
    bool isFile;
    std::vector<Feature> features;
    bool isFromSuite; // whose points REFUSALS_POINTS bounds
};

struct SuiteDocument {
    fs::path path;
    bool isWithoutNamespaces;
};

// Those of the suite's documents that need nothing but themselves and that the suite calls valid, and those
// that declare a name twice, read from its index.
std::vector<SuiteDocument> SuiteDocuments(const fs::path& suite)
{
    QuietHandler quiet;
    SafeParser parser(quiet);
    const SafeParser::Outcome index = parser.readURI((suite / "cleaned/xmlconf-flattened.xml").string());
    EXPECT_TRUE(index.document && !index.failure) << index.failure.value_or("");
    if (!index.document)
        return {};
    std::vector<SuiteDocument> documents{{suite / "xmlconf/sun/valid/sa03.xml", false}};
    const DOMNodeList& cases = *index.document->getElementsByTagName(u"TESTCASES");
    for (XMLSize_t i = 0; i < cases.getLength(); ++i) {
        const auto& group = *static_cast<DOMElement*>(cases.item(i));
        const std::string base = Transcode(group.getAttribute(u"xml:base"));
        const DOMNodeList& tests = *group.getElementsByTagName(u"TEST");
        for (XMLSize_t j = 0; j < tests.getLength() && !base.empty(); ++j) {
            const auto& test = *static_cast<DOMElement*>(tests.item(j));
            const bool isStandaloneValid = Transcode(test.getAttribute(u"TYPE")) == "valid"
                                           && Transcode(test.getAttribute(u"ENTITIES")) == "none";
            if (isStandaloneValid || base == "japanese/")
                documents.push_back({suite / "xmlconf" / base / Transcode(test.getAttribute(u"URI")),
                                     Transcode(test.getAttribute(u"NAMESPACE")) == "no"});
        }
    }
    return documents;
}

std::vector<Row> Rows(const Folder& folder, const fs::path& suite)
{
    std::vector<Row> rows = {
        {"attributes declared twice", kAttributesTwice, false, {}, false},
        {"attributes declared twice (validate)", kAttributesTwice, false, {{XMLUni::fgDOMValidate}}, false},
        {"an entity declared twice", kEntityTwice, false, {}, false},
        {"a notation declared twice", kNotationTwice, false, {}, false},
        {"entities and a notation declared in both subsets",
         (folder / "twice.xml").string(),
         true,
         {},
         false},
        {"patterns", (folder / "patterns.xml").string(), true, kSchema, false},
        {"built-in types", (folder / "builtin.xml").string(), true, kSchema, false},
        {"identity constraints", (folder / "keys.xml").string(), true, kSchema, false},
        {"an inclusion", (folder / "include.xml").string(), true, {{XMLUni::fgXercesDoXInclude}}, false},
    };
    for (const auto& [document, isWithoutNamespaces] : SuiteDocuments(suite)) {
        const std::string name = document.lexically_relative(suite / "xmlconf").string();
        std::vector<Feature> features;
        if (isWithoutNamespaces)
            features.push_back({XMLUni::fgDOMNamespaces, false});
        rows.push_back({name, document.string(), true, features, true});
        features.push_back({XMLUni::fgDOMValidate});
        rows.push_back({name + " (validate)", document.string(), true, features, true});
    }
    return rows;
}

// Every point of each row, unless the environment bounds them.
std::size_t MostPoints(const Row& row)
{
    const char* most = std::getenv("REFUSALS_POINTS");
    return row.isFromSuite && most ? std::strtoul(most, nullptr, 10) : std::size_t(-1);
}

TEST(Sweep, EachDocumentEndsCleanlyWhereverItIsRefused)
{
    const char* suite = std::getenv("CONFORMANCE_SUITE");
    ASSERT_TRUE(suite && fs::exists(fs::path(suite) / "cleaned/xmlconf-flattened.xml"))
        << "no conformance suite at CONFORMANCE_SUITE (" << (suite ? suite : "unset")
        << "): scripts/test fetches it";
    InitializeXerces();
    const Folder folder(kFiles);
    const std::vector<Row> rows = Rows(folder, suite);
    // All that the index calls standalone and valid, in its 1.2.0.
    ASSERT_GT(rows.size(), 1000U);

    std::vector<std::string> names;
    for (const Row& row : rows)
        names.push_back(row.name);
    CheckEachInChild(names, [&](std::size_t index) {
        const Row& row = rows[index];
        QuietHandler quiet;
        SafeParser parser(quiet);
        for (const auto& [feature, value] : row.features)
            parser.getDomConfig()->setParameter(feature, value);
        // What Xerces throws, the plug-in reports as the parse's failure.
        const Parse parse = [&]() -> SafeParser::Outcome {
            try {
                return row.isFile ? parser.readURI(row.document) : parser.readText(row.document);
            } catch (const XMLException& thrown) {
                return {nullptr, "thrown: " + Transcode(thrown.getMessage())};
            } catch (const DOMException& thrown) {
                return {nullptr, "thrown: " + Transcode(thrown.getMessage())};
            }
        };
        // The suite's verdict is not always Xerces's: what Xerces refuses, a refusal must end no differently.
        const Unrefused unrefused = parse().failure;
        if (!row.isFromSuite) {
            ASSERT_FALSE(unrefused) << *unrefused;
        }
        const std::size_t stride = StrideOver(AllocationsOf(parser, parse, unrefused), MostPoints(row));
        const std::size_t first = 1 + index % stride;
        std::size_t n = first;
        while (RefusedAt(parser, parse, n, unrefused))
            n += stride;
        EXPECT_GT(n, first) << "never refused";
    });
}

} // namespace
