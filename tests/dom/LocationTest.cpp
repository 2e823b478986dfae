// What a document may open, each location as Xerces is to open it or why it may not, and what it reads.
#include "Server.h"

#include "dom/Location.h"
#include "dom/Resources.h"
#include "dom/SafeParser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Locations : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitializeXerces();
        // The server is on the loopback, where no proxy is wanted.
        setenv("no_proxy", "127.0.0.1", 1);
    }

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

    std::unique_ptr<SafeParser> parserWith(const std::vector<const XMLCh*>& features)
    {
        auto parser = std::make_unique<SafeParser>(m_quiet);
        for (const XMLCh* feature : features)
            parser->getDomConfig()->setParameter(feature, true);
        return parser;
    }

    // A document in the folder, read by the parser.
    SafeParser::Outcome read(SafeParser& parser, std::string_view text) const
    {
        std::ofstream(m_folder / "docs/doc.xml") << text;
        return parser.readURI((m_folder / "docs/doc.xml").c_str());
    }

    // The text with each {} replaced by the folder.
    std::string inFolder(std::string text) const
    {
        for (std::size_t at; (at = text.find("{}")) != std::string::npos;)
            text.replace(at, 2, m_folder.string());
        return text;
    }

    fs::path m_folder;
    struct : DOMErrorHandler {
        bool handleError(const DOMError&) override { return true; }
    } m_quiet;
};

// A schema that gives the element a a default text.
std::string Schema(const std::string& text)
{
    return "<schema xmlns='http://www.w3.org/2001/XMLSchema'><element name='a' type='string' default='" + text
           + "'/></schema>";
}

// The features that a schema and an inclusion need.
const std::vector<const XMLCh*> kSchema = {XMLUni::fgDOMValidate, XMLUni::fgXercesSchema};
const std::vector<const XMLCh*> kInclude = {XMLUni::fgXercesDoXInclude};

constexpr const char* kWithSchema =
    "<a xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:noNamespaceSchemaLocation='swapped'/>";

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
    constexpr const char* absent = "cannot be opened";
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
        {"file://{}/docs/doc.xml", "absent.dtd", absent},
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
        {"<!DOCTYPE a [<!ENTITY % x SYSTEM 'absent'><!ENTITY % p '&#37;x;'>%p;]><a/>",
         "'absent' cannot be opened"},
    };
    SafeParser parser(m_quiet);
    for (const auto& [text, failure] : documents) {
        SCOPED_TRACE(text);
        const SafeParser::Outcome outcome = read(parser, text);
        ASSERT_TRUE(outcome.failure);
        EXPECT_TRUE(outcome.failure->starts_with(failure)) << *outcome.failure;
    }
    EXPECT_FALSE(read(parser, "<!DOCTYPE a SYSTEM 'beside.dtd'><a>&e;</a>").failure);
}

// A link that another thread swaps between a file inside the folder and one outside it, while the parser
// opens it as an entity, a schema and an included text. What the parse reads is what was judged: never the
// file outside.
TEST_F(Locations, ReadWhatWasJudged)
{
    std::ofstream(m_folder / "docs/inside.txt") << "inside";
    std::ofstream(m_folder / "private/outside.txt") << "outside";
    std::ofstream(m_folder / "docs/inside.xsd") << Schema("inside");
    std::ofstream(m_folder / "private/outside.xsd") << Schema("outside");

    struct Case {
        const char* extension;
        const char* document;
        std::vector<const XMLCh*> features; // set to true
    };
    const Case cases[] = {
        {".txt", "<!DOCTYPE a [<!ENTITY e SYSTEM 'swapped'>]><a>&e;</a>", {}},
        {".xsd", kWithSchema, kSchema},
        {".txt", "<a><include xmlns='http://www.w3.org/2001/XInclude' href='swapped' parse='text'/></a>",
         kInclude},
    };
    for (const auto& [extension, text, features] : cases) {
        SCOPED_TRACE(text);
        const std::unique_ptr<SafeParser> parser = parserWith(features);
        std::atomic<bool> isDone = false;
        std::thread swapper([&] {
            for (int i = 0; !isDone; ++i) {
                fs::create_symlink(i % 2 ? "inside" + std::string(extension)
                                         : "../private/outside" + std::string(extension),
                                   m_folder / "docs/next");
                fs::rename(m_folder / "docs/next", m_folder / "docs/swapped");
            }
        });
        std::map<std::u16string, int> reads;
        for (int i = 0; i < 2000; ++i) {
            const SafeParser::Outcome outcome = read(*parser, text);
            if (!outcome.failure)
                ++reads[outcome.document->getDocumentElement()->getTextContent()];
        }
        isDone = true;
        swapper.join();
        EXPECT_GT(reads[u"inside"], 0);
        EXPECT_EQ(reads[u"outside"], 0);
    }
}

// What a parse opens of each file, as the kernel tells: each once, also a schema or an included document,
// which a trial parse reads before Xerces does, the DTD of an included document, which Xerces opens by name,
// an entity that is read many times, under two names, and the document, that an inclusion reads again. A
// text is not tried out, so the file that it names is not opened.
TEST_F(Locations, OpenEachFileOnce)
{
    std::ofstream(m_folder / "docs/text.txt") << "text";
    fs::create_symlink("text.txt", m_folder / "docs/text.link");
    std::ofstream(m_folder / "docs/swapped") << Schema("text");
    std::ofstream(m_folder / "docs/included.xml") << "<!DOCTYPE b [<!ENTITY e 'text'>]><b>&e;</b>";
    std::ofstream(m_folder / "docs/with-dtd.xml") << "<!DOCTYPE b SYSTEM 'beside.dtd'><b/>";
    std::ofstream(m_folder / "docs/back.xml")
        << "<b><include xmlns='http://www.w3.org/2001/XInclude' href='doc.xml' parse='text'/></b>";
    std::ofstream(m_folder / "docs/doctype.txt") << "<!DOCTYPE t SYSTEM 'beside.dtd'><t>&e;</t>";
    struct Case {
        const char* document;
        std::vector<std::string> files; // besides the document
        std::vector<const XMLCh*> features;
    };
    const Case cases[] = {
        {"<!DOCTYPE a [<!ENTITY e SYSTEM 'text.txt'><!ENTITY f SYSTEM 'text.link'>]><a>&e;&f;&e;&f;</a>",
         {"text.txt"},
         {}},
        {"<!DOCTYPE a SYSTEM 'beside.dtd'><a>&e;</a>", {"beside.dtd"}, {}},
        {kWithSchema, {"swapped"}, kSchema},
        {"<a><include xmlns='http://www.w3.org/2001/XInclude' href='included.xml'/></a>",
         {"included.xml"},
         kInclude},
        {"<a><include xmlns='http://www.w3.org/2001/XInclude' href='with-dtd.xml'/></a>",
         {"with-dtd.xml", "beside.dtd"},
         kInclude},
        {"<a><include xmlns='http://www.w3.org/2001/XInclude' href='text.txt' parse='text'/></a>",
         {"text.txt"},
         kInclude},
        {"<a><include xmlns='http://www.w3.org/2001/XInclude' href='doc.xml' parse='text'/></a>",
         {},
         kInclude},
        {"<a><include xmlns='http://www.w3.org/2001/XInclude' href='back.xml'/></a>", {"back.xml"}, kInclude},
        {"<a><include xmlns='http://www.w3.org/2001/XInclude' href='doctype.txt' parse='text'/></a>",
         {"doctype.txt"},
         kInclude},
    };
    for (const auto& [text, files, features] : cases) {
        SCOPED_TRACE(text);
        const std::unique_ptr<SafeParser> parser = parserWith(features);
        std::ofstream(m_folder / "docs/doc.xml") << text;
        const Descriptor watcher(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        // The kernel merges an event into the one before if they are alike: the reads and closes come between
        // the opens.
        ASSERT_GE(
            inotify_add_watch(watcher.get(), (m_folder / "docs").c_str(), IN_OPEN | IN_ACCESS | IN_CLOSE), 0);
        const SafeParser::Outcome outcome = parser->readURI((m_folder / "docs/doc.xml").c_str());
        EXPECT_FALSE(outcome.failure) << outcome.failure.value_or("");

        std::map<std::string, int> opens;
        alignas(inotify_event) char events[4096];
        for (ssize_t size; (size = ::read(watcher.get(), events, sizeof events)) > 0;) {
            for (const char* at = events; at < events + size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                opens[event->len > 0 ? event->name : ""] += (event->mask & IN_OPEN) != 0;
                at += sizeof(inotify_event) + event->len;
            }
        }
        std::map<std::string, int> once{{"doc.xml", 1}};
        for (const std::string& file : files)
            once[file] = 1;
        EXPECT_EQ(opens, once);
    }
}

// UTF-16 in the byte order asked for, with no byte order mark unless the text has one.
std::string Utf16(const std::u16string& text, bool isBigEndian = false)
{
    std::string bytes;
    for (const char16_t unit : text) {
        const auto high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xff);
        bytes += isBigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

std::u16string Repeated(std::u16string_view text, std::size_t times)
{
    std::u16string repeated;
    for (std::size_t i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// Xerces's loop for an included text reads 16 KB at a time, and a server hands its bytes over in pieces of
// any size: a text comes whole, whatever character a read ends in, from a file and from a URL, and when an
// included document includes it. One that does not decode whole falls back, and fails the parse without a
// fallback; included by an included document, it fails the parse.
TEST_F(Locations, IncludeATextWhole)
{
    const std::u16string euros = Repeated(u"\u20ac", 5462); // 16,386 bytes of UTF-8
    const std::u16string many = Repeated(u"\u20ac", 40000);
    const std::u16string ending = u"ab" + Repeated(u"\u20ac", 5461) + u"END";
    const std::u16string wide = Repeated(u"\u20ac\U0001d11ea", 9000) + u"END";
    const std::string eurosInUtf8 = Transcode(euros.c_str());
    struct Case {
        const char* name;
        std::string bytes;
        const char* encoding;               // the attribute, if any
        std::optional<std::u16string> text; // none: it cannot be read
    };
    const Case cases[] = {
        {"5,462 euros", eurosInUtf8, nullptr, euros},
        {"40,000 euros", Transcode(many.c_str()), nullptr, many},
        {"text ending END", Transcode(ending.c_str()), "UTF-8", ending},
        {"UTF-16", Utf16(wide), "UTF-16", wide},
        // Xerces's decoder of UTF-16 keeps a byte order mark as a character.
        {"UTF-16 with a byte order mark", Utf16(u"\ufeff" + wide), "UTF-16", u"\ufeff" + wide},
        {"UTF-16BE", Utf16(wide, true), "UTF-16BE", wide},
        {"Latin-1", std::string(20000, '\xe9'), "ISO-8859-1", Repeated(u"\u00e9", 20000)},
        {"UTF-16 of an odd length", Utf16(wide) + "x", "UTF-16", std::nullopt},
        {"a character cut at the end", eurosInUtf8.substr(0, eurosInUtf8.size() - 1), nullptr, std::nullopt},
        {"bytes that are no UTF-8", eurosInUtf8.substr(0, 16383) + "\xff\xfe" + eurosInUtf8.substr(16385),
         nullptr, std::nullopt},
    };
    // The text of each case, and documents that include it with a fallback and without, and that include
    // those.
    const auto included = [](std::size_t index) { return "text" + std::to_string(index); };
    const auto including = [](std::size_t index, bool hasFallback) {
        return "doc" + std::to_string(index) + (hasFallback ? "-fallback.xml" : ".xml");
    };
    const auto outer = [&](std::size_t index, bool hasFallback) {
        return "outer-" + including(index, hasFallback);
    };
    std::map<std::string, Answer> answers;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& test = cases[i];
        std::ofstream(m_folder / "docs" / included(i)) << test.bytes;
        Answer inPieces{{Head("200 OK", test.bytes.size())}};
        for (std::size_t at = 0; at < test.bytes.size(); at += 4093)
            inPieces.writes.push_back(test.bytes.substr(at, 4093));
        answers["/docs/" + included(i)] = inPieces;
        const std::string include = "<include xmlns='http://www.w3.org/2001/XInclude' href='" + included(i)
                                    + "' parse='text'"
                                    + (test.encoding ? " encoding='" + std::string(test.encoding) + "'" : "");
        for (const bool hasFallback : {true, false}) {
            const std::string document =
                "<a>" + include + (hasFallback ? "><fallback>fallback</fallback></include>" : "/>") + "</a>";
            const std::string nesting = "<a><include xmlns='http://www.w3.org/2001/XInclude' href='"
                                        + including(i, hasFallback) + "'/></a>";
            for (const auto& [name, text] : {std::pair(including(i, hasFallback), document),
                                             std::pair(outer(i, hasFallback), nesting)}) {
                std::ofstream(m_folder / "docs" / name) << text;
                answers["/docs/" + name] = Whole("200 OK", text);
            }
        }
    }
    Server server(std::move(answers));
    const std::unique_ptr<SafeParser> parser = parserWith(kInclude);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        for (const auto& [hasFallback, isNested] : {std::pair(true, false), std::pair(false, false),
                                                    std::pair(true, true), std::pair(false, true)}) {
            const std::string name = isNested ? outer(i, hasFallback) : including(i, hasFallback);
            for (const std::string& url :
                 {(m_folder / "docs" / name).string(), server.url("/docs/" + name)}) {
                SCOPED_TRACE(std::string(cases[i].name) + " from " + url);
                const SafeParser::Outcome outcome = parser->readURI(url);
                const bool fails = !cases[i].text && (!hasFallback || isNested);
                EXPECT_EQ(outcome.failure.has_value(), fails) << outcome.failure.value_or("");
                if (outcome.failure || fails)
                    continue;
                const std::u16string got = outcome.document->getDocumentElement()->getTextContent();
                const std::u16string expected = cases[i].text.value_or(u"fallback");
                EXPECT_EQ(got.size(), expected.size());
                EXPECT_TRUE(got == expected);
            }
        }
    }
}

// The DTD of an included document gets another file under its name as soon as the trial parse has opened
// it, as a hard link renamed over it would, which the folder rule allows. Xerces's own parser for the
// inclusion then reads the DTD that the trial read.
TEST_F(Locations, ReadEachNameOnceThoughItChanges)
{
    std::ofstream(m_folder / "docs/first.dtd") << "<!ENTITY e 'first'>";
    std::ofstream(m_folder / "docs/second.dtd") << "<!ENTITY e 'second'>";
    // Long enough that the trial still reads it once the name has changed.
    std::ofstream(m_folder / "docs/included.xml")
        << "<!DOCTYPE b SYSTEM 'swapped.dtd'><b k='&e;'>" << std::string(std::size_t{1} << 20, ' ') << "</b>";
    const std::unique_ptr<SafeParser> parser = parserWith(kInclude);
    for (int round = 0; round < 3; ++round) {
        fs::remove(m_folder / "docs/swapped.dtd");
        fs::create_hard_link(m_folder / "docs/first.dtd", m_folder / "docs/swapped.dtd");
        fs::create_hard_link(m_folder / "docs/second.dtd", m_folder / "docs/next.dtd");
        const Descriptor watcher(inotify_init1(IN_CLOEXEC));
        ASSERT_GE(inotify_add_watch(watcher.get(), (m_folder / "docs").c_str(), IN_OPEN), 0);
        std::thread renamer([&] {
            alignas(inotify_event) char events[4096];
            for (ssize_t size; (size = ::read(watcher.get(), events, sizeof events)) > 0;) {
                for (const char* at = events; at < events + size;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(at);
                    if (event->len > 0 && std::string_view(event->name) == "swapped.dtd") {
                        fs::rename(m_folder / "docs/next.dtd", m_folder / "docs/swapped.dtd");
                        return;
                    }
                    at += sizeof(inotify_event) + event->len;
                }
            }
        });
        const SafeParser::Outcome outcome =
            read(*parser, "<a><include xmlns='http://www.w3.org/2001/XInclude' href='included.xml'/></a>");
        renamer.join();
        ASSERT_FALSE(outcome.failure) << *outcome.failure;
        const auto* included =
            static_cast<const DOMElement*>(outcome.document->getDocumentElement()->getFirstChild());
        EXPECT_EQ(Transcode(included->getAttribute(u"k")), "first");
    }
}

// A read that failed fails again, at every position past what was read, and leaves nothing in its place.
TEST_F(Locations, FailAReadThatFailedAgain)
{
    struct Failure {};
    struct Failing final : BinInputStream {
        XMLFilePos curPos() const override { return 0; }
        const XMLCh* getContentType() const override { return nullptr; }
        XMLSize_t readBytes(XMLByte* toFill, XMLSize_t maxToRead) override
        {
            if (reads++ > 0)
                throw Failure();
            std::fill_n(toFill, std::min<XMLSize_t>(maxToRead, 50), 'x');
            return std::min<XMLSize_t>(maxToRead, 50);
        }
        int reads = 0;
    };
    Resources::Held held;
    held.stream = std::make_unique<Failing>();
    XMLByte buffer[100];
    EXPECT_EQ(held.readAt(0, buffer, sizeof buffer), 50);
    for (const XMLSize_t position : {50, 50, 60, 10000}) {
        EXPECT_THROW(held.readAt(position, buffer, sizeof buffer), Failure) << position;
    }
    EXPECT_EQ(held.bytes.size(), 50);
    EXPECT_EQ(held.readAt(10, buffer, sizeof buffer), 40);
}

// Xerces takes a NUL after the root element for the end of a file, as of a text.
TEST_F(Locations, ReadAFileToItsEnd)
{
    SafeParser parser(m_quiet);
    using namespace std::literals;
    for (const std::string_view text : {"<a/>\0"sv, "<a/>\0<b/>"sv, "<a/><!---->\0<!---->"sv}) {
        SCOPED_TRACE(text.size());
        EXPECT_TRUE(read(parser, text).failure);
    }
    EXPECT_FALSE(read(parser, "<a/><!---->").failure);
}

} // namespace
