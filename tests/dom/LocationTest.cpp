// What a document may open: each location as Xerces is to open it, or why it may not.
#include "dom/Location.h"
#include "dom/SafeParser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class Locations : public testing::Test {
protected:
    static void SetUpTestSuite() { XMLPlatformUtils::Initialize(); }

    Locations()
    {
        std::string name = (fs::temp_directory_path() / "locations-XXXXXX").string();
        m_folder = mkdtemp(name.data());
        fs::create_directories(m_folder / "docs/sub");
        fs::create_directories(m_folder / "private");
        for (const char* file : {"docs/beside.dtd", "docs/a b.dtd", "docs/sub/below.dtd", "private/secret"})
            std::ofstream(m_folder / file) << "<!ENTITY e 'x'>";
        fs::create_directory_symlink("../private", m_folder / "docs/out.link");
        mkfifo((m_folder / "docs/pipe").c_str(), 0600);
    }

    ~Locations() override { fs::remove_all(m_folder); }

    // The text with each {} replaced by the folder.
    std::string inFolder(std::string text) const
    {
        for (std::size_t at; (at = text.find("{}")) != std::string::npos;)
            text.replace(at, 2, m_folder.string());
        return text;
    }

    fs::path m_folder;
};

// A UTF-16 copy of the text.
std::u16string Wide(const std::string& text)
{
    return {text.begin(), text.end()};
}

TEST_F(Locations, OpenOnlyWhatLiesInTheDocumentsFolder)
{
    constexpr const char* outside = "lies outside the document's folder";
    constexpr const char* ambiguous = "could be read in more than one way";
    constexpr const char* notFile = "is not a regular file";
    struct Case {
        const char* base;
        const char* systemId;
        const char* expected; // the location opened, or the objection
    };
    const Case cases[] = {
        {"http://a/docs/doc.xml", "x.dtd", "http://a/docs/x.dtd"},
        {"http://a/docs/doc.xml", "sub/x.dtd", "http://a/docs/sub/x.dtd"},
        {"http://a/docs/doc.xml", "a%20b.dtd", "http://a/docs/a%20b.dtd"},
        {"http://a/docs/doc.xml", "sub/../x.dtd", "http://a/docs/x.dtd"},
        {"http://a/docs/doc.xml", "x.dtd?up=/../../y#/../z", "http://a/docs/x.dtd?up=/../../y#/../z"},
        {"http://a/docs/doc.xml", "//a/docs/x.dtd", "http://a/docs/x.dtd"},
        {"http://a/docs/doc.xml", "HTTP://A:80/docs/x.dtd", "http://A:80/docs/x.dtd"},

        {"http://a/docs/doc.xml", "../x.dtd", outside},
        {"http://a/docs/doc.xml", "/secret/x.dtd", outside},
        {"http://a/docs/doc.xml", "http://b/docs/x.dtd", outside},
        {"http://a/docs/doc.xml", "http://a:81/docs/x.dtd", outside},
        {"http://a/docs/doc.xml", "https://a/docs/x.dtd", outside},
        {"http://a/docs/doc.xml", "file:///docs/x.dtd", outside},

        // Xerces takes each of these for a place on a, in the folder; the library that fetches it, or the
        // server, for another.
        {"http://a/docs/doc.xml", "http://b?@a/docs/x", ambiguous},
        {"http://a/docs/doc.xml", "http://b#@a/docs/x", ambiguous},
        {"http://a/docs/doc.xml", "http://user:password@a/docs/x", ambiguous},
        {"http://a/docs/doc.xml", "http://a?/docs/x", ambiguous},
        {"http://a/docs/doc.xml", "/docs/x%00/../../secret", ambiguous},
        {"http://a/docs/doc.xml", "http://a/docs/a%2fb/../../secret", ambiguous},
        {"http://a/docs/doc.xml", "http://a/docs/a%2Fb", ambiguous},
        {"http://a/docs/doc.xml", "http://a/docs/a\\b/../../secret", ambiguous},
        {"http://a/docs/doc.xml", "sub\\x.dtd", ambiguous},
        {"http://a/docs/doc.xml", "a%5cb", ambiguous},
        {"http://a/docs/doc.xml", "/secret/..%2fdocs/x", ambiguous},
        {"http://a/docs/doc.xml", "%2e%2e/x", ambiguous},
        {"http://a/docs/doc.xml", "/docs/sub/../x.dtd", ambiguous},
        {"http://a/docs/doc.xml", "/docs/./x.dtd", ambiguous},
        {"http://a/docs/doc.xml", "../../../x.dtd", ambiguous},

        {"file://{}/docs/doc.xml", "beside.dtd", "file://{}/docs/beside.dtd"},
        {"file://{}/docs/doc.xml", "sub/below.dtd", "file://{}/docs/sub/below.dtd"},
        {"file://{}/docs/doc.xml", "a%20b.dtd", "file://{}/docs/a%20b.dtd"},
        {"file://{}/docs/doc.xml", "file://localhost{}/docs/beside.dtd", "file://{}/docs/beside.dtd"},
        {"file://{}/docs/doc.xml", "file://127.0.0.1{}/docs/beside.dtd", "file://{}/docs/beside.dtd"},
        {"file://{}/docs/doc.xml", "out.link/secret", outside},
        {"file://{}/docs/doc.xml", "file://127.0.0.1{}/docs/out.link/secret", outside},
        {"file://{}/docs/doc.xml", "file://b{}/docs/beside.dtd", outside},
        {"file://{}/docs/doc.xml", "%2e%2e/private/secret", ambiguous},
        {"file://{}/docs/doc.xml", "absent.dtd", notFile},
        {"file://{}/docs/doc.xml", "pipe", notFile},
        {"file://{}/docs/doc.xml", "sub", notFile},

        {"file://127.0.0.1{}/docs/doc.xml", "beside.dtd", "file://{}/docs/beside.dtd"},
        {"file://127.0.0.1{}/docs/doc.xml", "out.link/secret", outside},

        {"{}/docs/doc.xml", "beside.dtd", "{}/docs/beside.dtd"},
        {"{}/docs/doc.xml", "a%20b.dtd", "{}/docs/a b.dtd"},
        {"{}/docs/doc.xml", "sub/../beside.dtd", "{}/docs/beside.dtd"},
        {"{}/docs/doc.xml", "../private/secret", outside},
        {"{}/docs/doc.xml", "out.link/secret", outside},
        {"{}/docs/doc.xml", "pipe", notFile},
    };
    for (const auto& [base, systemId, expected] : cases) {
        SCOPED_TRACE(std::string(base) + " + " + systemId);
        const std::u16string baseURI = Wide(inFolder(base));
        const Location document(*SourceFor(nullptr, baseURI.c_str()));
        const std::unique_ptr<InputSource> source =
            SourceFor(baseURI.c_str(), Wide(inFolder(systemId)).c_str());
        const char* objection = Location(*source).objectionFrom(document);
        EXPECT_EQ(objection ? objection : Transcode(source->getSystemId()), inFolder(expected));
    }
}

// Each of these documents refers to what is no regular file, which is refused before Xerces opens it: a pipe
// would block the parse for ever.
TEST_F(Locations, RefuseWhatIsNoRegularFileBeforeOpeningIt)
{
    const std::pair<const char*, const char*> documents[] = {
        {"<!DOCTYPE a SYSTEM 'pipe'><a/>", "'pipe' is not a regular file"},
        {"<!DOCTYPE a [<!ENTITY e SYSTEM 'pipe'>]><a>&e;</a>", "'pipe' is not a regular file"},
        {"<!DOCTYPE a [<!ENTITY % x SYSTEM 'absent'><!ENTITY % p '&#37;x;'>%p;]><a/>", "'absent' is not"},
    };
    struct : DOMErrorHandler {
        bool handleError(const DOMError&) override { return true; }
    } quiet;
    SafeParser parser(quiet);
    for (const auto& [text, failure] : documents) {
        SCOPED_TRACE(text);
        std::ofstream(m_folder / "docs/doc.xml") << text;
        const SafeParser::Outcome outcome = parser.readURI((m_folder / "docs/doc.xml").c_str());
        ASSERT_TRUE(outcome.failure);
        EXPECT_TRUE(outcome.failure->starts_with(failure)) << *outcome.failure;
    }
    std::ofstream(m_folder / "docs/doc.xml") << "<!DOCTYPE a SYSTEM 'beside.dtd'><a>&e;</a>";
    EXPECT_FALSE(parser.readURI((m_folder / "docs/doc.xml").c_str()).failure);
}

// Xerces takes a NUL after the root element for the end of a file, as of a text.
TEST_F(Locations, ReadAFileToItsEnd)
{
    struct : DOMErrorHandler {
        bool handleError(const DOMError&) override { return true; }
    } quiet;
    SafeParser parser(quiet);
    const fs::path document = m_folder / "docs/doc.xml";
    using namespace std::literals;
    for (const std::string_view text : {"<a/>\0"sv, "<a/>\0<b/>"sv, "<a/><!---->\0<!---->"sv}) {
        std::ofstream(document) << text;
        EXPECT_TRUE(parser.readURI(document.c_str()).failure) << text.size();
    }
    std::ofstream(document) << "<a/><!---->";
    EXPECT_FALSE(parser.readURI(document.c_str()).failure);
}

} // namespace
