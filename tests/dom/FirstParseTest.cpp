// The first parse of a process, refused: Xerces builds some of what it keeps for the process on first use,
// inside whatever parse needs it first. A refusal must leave all of it whole. So each point of each kind of
// parse runs in a new process, forked from this one, which never initialises Xerces itself: the child
// initialises it, has its first parse refused at that point, and then parses documents of the same kind,
// which must come out right. Valgrind, which follows each child, and the sanitizer see what is read after it
// was freed.
//
// REFUSALS_POINTS tells at how many points spread over a first parse it is refused, 40 unless it says
// otherwise, besides every point near its end. Where freed memory is overwritten (glibc's perturbation, the
// sanitizer's fill), what Xerces then reads of it makes the later documents come out wrong.
#include "Forked.h"
#include "Server.h"
#include "Sweep.h"

#include "dom/Memory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <iconv.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One kind of parse: its files, and the features that it is parsed with. Each document's root has an
// attribute `a`.
struct Kind {
    std::string name;
    std::map<std::string, std::string>
        files;        // doc.xml, the valid document, and bad.xml, if any, an invalid one
    std::string a;    // the attribute's value, and
    std::string text; // the root's text, in the valid document
    std::vector<const XMLCh*> features{};
    std::string url{}; // of the valid document, if it is fetched
};

// The text in an encoding, by iconv.
std::string Encode(const std::string& utf8, const char* encoding)
{
    const iconv_t converter = iconv_open(encoding, "UTF-8");
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1)) << encoding;
    std::string in = utf8;
    std::string out(4 * utf8.size() + 4, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t left = in.size();
    std::size_t room = out.size();
    EXPECT_NE(iconv(converter, &from, &left, &to, &room), std::size_t(-1)) << encoding;
    iconv_close(converter);
    out.resize(out.size() - room);
    return out;
}

// A document in an encoding that Xerces decodes, `prefix` put before its bytes.
Kind Encoded(const char* declared, const char* encoding, const std::string& text, std::string prefix = "")
{
    const std::string declaration = *declared ? std::string(" encoding='") + declared + "'" : "";
    const std::string document =
        "<?xml version='1.0'" + declaration + "?><r a='" + text + "'>" + text + "</r>";
    const std::string name =
        std::string("in ") + encoding + (*declared ? ", declared " : ", undeclared") + declared;
    return {name, {{"doc.xml", prefix + Encode(document, encoding)}}, text, text};
}

const std::vector<const XMLCh*> kValidating = {XMLUni::fgDOMValidate};
const std::vector<const XMLCh*> kSchema = {XMLUni::fgDOMValidate, XMLUni::fgXercesSchema};

// Counts the errors that it hears of, warnings aside.
struct ErrorCounter final : DOMErrorHandler {
    bool handleError(const DOMError& error) override
    {
        errors += error.getSeverity() != DOMError::DOM_SEVERITY_WARNING;
        return true;
    }
    int errors = 0;
};

// A schema that declares `a`, a document whose value fits it and one whose value does not.
Kind Typed(const std::string& name, const std::string& attribute, const std::string& good,
           const std::string& bad)
{
    const auto document = [](const std::string& value) {
        return "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
               "xsi:noNamespaceSchemaLocation='s.xsd' "
               "a='"
               + value + "'/>";
    };
    const std::string schema = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element name='r'>"
                               "<xs:complexType>"
                               + attribute + "</xs:complexType></xs:element></xs:schema>";
    return {name,
            {{"s.xsd", schema}, {"doc.xml", document(good)}, {"bad.xml", document(bad)}},
            good,
            "",
            kSchema};
}

Kind Pattern(const std::string& pattern, const std::string& good, const std::string& bad)
{
    return Typed("pattern " + pattern,
                 "<xs:attribute name='a'><xs:simpleType><xs:restriction base='xs:string'><xs:pattern value='"
                     + pattern + "'/></xs:restriction></xs:simpleType></xs:attribute>",
                 good, bad);
}

// The built-in type itself, whose validator the process keeps.
Kind BuiltIn(const std::string& type, const std::string& good, const std::string& bad)
{
    return Typed(type, "<xs:attribute name='a' type='" + type + "'/>", good, bad);
}

std::vector<Kind> Kinds(const std::string& server)
{
    const std::string utf16 = "text \u00e9\u4e2d";
    return {
        Encoded("UTF-8", "UTF-8", "text \u00e9"),
        Encoded("UTF-16", "UTF-16LE", utf16, "\xff\xfe"),
        Encoded("UTF-16", "UTF-16BE", utf16, "\xfe\xff"),
        Encoded("", "UCS-4", utf16),
        Encoded("", "UCS-4LE", utf16),
        Encoded("ISO-10646-UCS-4", "UCS-4", utf16),
        Encoded("ISO-8859-1", "ISO-8859-1", "text \u00e9"),
        Encoded("US-ASCII", "ASCII", "text"),
        Encoded("windows-1252", "CP1252", "text \u00e9\u20ac"),
        Encoded("IBM037", "IBM037", "text \u00e9"),
        Encoded("IBM1047", "IBM1047", "text \u00e9"),
        Encoded("IBM01140", "IBM1140", "text \u00e9\u20ac"),
        Encoded("Shift_JIS", "SHIFT_JIS", "text \u4e2d"),
        {"a DTD",
         {{"d.dtd", "<!ELEMENT r (i*)><!ATTLIST r a (x|y) 'x'><!ELEMENT i EMPTY><!ATTLIST i id ID #REQUIRED "
                    "ref IDREF #IMPLIED><!ENTITY e 'entity'>"},
          {"doc.xml", "<!DOCTYPE r SYSTEM 'd.dtd'><r a='y'><i id='i1'/><i id='i2' ref='i1'/></r>"},
          {"bad.xml", "<!DOCTYPE r SYSTEM 'd.dtd'><r a='z'><i id='i1' ref='i9'/></r>"}},
         "y",
         "",
         kValidating},
        Pattern("\\p{L}+", "abc", "a1"),
        Pattern("\\P{L}+", "123", "a"),
        Pattern("\\P{ALL}*", "", "a"),
        Pattern("\\p{IsBasicLatin}+", "abc", "\u00e9"),
        Pattern("\\P{IsBasicLatin}+", "\u00e9", "a"),
        Pattern("\\p{IsGreek}\\P{IsGreekExtended}", "\u03b1a", "a\u03b1"),
        Pattern("[^\\p{N}]+", "abc", "a1"),
        Pattern("[\\p{L}-[a-z]]+", "ABC", "aB"),
        Pattern("\\p{Lu}\\p{Ll}\\P{Nd}", "Aba", "Ab1"),
        Pattern("\\w+\\W", "ab.", "a b"),
        Pattern("\\d\\D", "1x", "12"),
        Pattern("\\s\\S", " x", "  "),
        Pattern("\\i\\c*\\I\\C", "a1-!", "1a-!"),
        Pattern("[a-zA-Z0-9]{3}", "a1B", "a1-"),
        BuiltIn("xs:language", "en-GB", "en_GB"),
        BuiltIn("xs:NCName", "a", "a:b"),
        BuiltIn("xs:Name", "a:b", "1a"),
        BuiltIn("xs:NMTOKEN", "-1", "a b"),
        BuiltIn("xs:QName", "xsi:b", "a:b:c"),
        BuiltIn("xs:anyURI", "a/b", "%"),
        BuiltIn("xs:dateTime", "2001-01-01T00:00:00Z", "2001-13-01T00:00:00Z"),
        BuiltIn("xs:duration", "P1Y2M", "P1S"),
        BuiltIn("xs:decimal", "1.5", "1.5.1"),
        BuiltIn("xs:base64Binary", "AA==", "A"),
        BuiltIn("xs:hexBinary", "0a", "0"),
        {"an inclusion",
         {{"part.xml", "<!DOCTYPE part [<!ATTLIST part d CDATA 'x'>]><part>included</part>"},
          {"doc.xml", "<r xmlns:xi='http://www.w3.org/2001/XInclude' a='i'><xi:include href='part.xml'/>"
                      "<xi:include href='part.xml' parse='text'/></r>"}},
         "i",
         "included<!DOCTYPE part [<!ATTLIST part d CDATA 'x'>]><part>included</part>",
         {XMLUni::fgXercesDoXInclude}},
        {"a URL", {}, "u", "fetched", {}, server + "/doc.xml"},
    };
}

// The document that the kind's files name, by its path or its URL.
std::string Document(const Kind& kind, const Folder& folder, const std::string& name)
{
    return kind.url.empty() ? (folder / name).string() : kind.url;
}

SafeParser::Outcome ParseAs(const Kind& kind, SafeParser& parser, const std::string& document)
{
    for (const XMLCh* feature : kind.features)
        parser.getDomConfig()->setParameter(feature, true);
    return parser.readURI(document);
}

// The kind's documents, twice, each time by a new parser: the valid one as it is and without an error, the
// invalid one with an error.
void CheckDocuments(const Kind& kind, const Folder& folder)
{
    for (int round = 0; round < 2; ++round) {
        ErrorCounter counter;
        SafeParser parser(counter);
        const SafeParser::Outcome valid = ParseAs(kind, parser, Document(kind, folder, "doc.xml"));
        ASSERT_TRUE(valid.document && !valid.failure) << valid.failure.value_or("");
        EXPECT_EQ(counter.errors, 0);
        const DOMElement& root = *valid.document->getDocumentElement();
        EXPECT_EQ(Transcode(root.getAttribute(u"a")), kind.a);
        EXPECT_EQ(Transcode(root.getTextContent()), kind.text);
        if (kind.files.contains("bad.xml")) {
            ParseAs(kind, parser, Document(kind, folder, "bad.xml"));
            EXPECT_GT(counter.errors, 0) << "the invalid document is taken";
        }
    }
}

// The server, in a process of its own: a child forked from here would find its thread's memory unreachable,
// and the leak checker take it for lost.
class ServerProcess {
public:
    explicit ServerProcess(const std::map<std::string, Answer>& answers)
    {
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        m_pid = fork();
        if (m_pid == 0) {
            const Server server(answers);
            const std::string url = server.url("");
            EXPECT_EQ(write(ends[1], url.data(), url.size()), static_cast<ssize_t>(url.size()));
            close(ends[1]);
            while (true)
                pause();
        }
        close(ends[1]);
        char url[256];
        const ssize_t length = read(ends[0], url, sizeof url);
        close(ends[0]);
        m_url.assign(url, static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
    }

    ~ServerProcess()
    {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }

    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const std::string& url() const { return m_url; }

private:
    pid_t m_pid;
    std::string m_url;
};

// Where to refuse a first parse: at `most` points spread over it, and at every point near its end. What
// Xerces builds on first use lives from where it is built to the end of the parse, and the first parse ends a
// little past `allocations`, those of a new parser's parse once Xerces has built it all.
std::set<std::size_t> PointsOf(std::size_t allocations, std::size_t most)
{
    std::set<std::size_t> points;
    for (std::size_t i = 0; i < most; ++i)
        points.insert(1 + i * allocations / most);
    const std::size_t near = std::min(most, allocations / 8 + 1);
    for (std::size_t n = allocations - std::min(near, allocations - 1); n <= allocations + 2 * near; ++n)
        points.insert(n);
    return points;
}

std::size_t PointsPerKind()
{
    const char* points = std::getenv("REFUSALS_POINTS");
    return points ? std::strtoul(points, nullptr, 10) : 40;
}

TEST(FirstParse, RefusedAnywhereLeavesTheProcessWhole)
{
    const ServerProcess server(
        {{"/doc.xml", Whole("200 OK", "<!DOCTYPE r [<!ATTLIST r a CDATA 'u'>]><r>fetched</r>")}});
    // The server is on the loopback, where no proxy is wanted.
    setenv("no_proxy", "127.0.0.1", 1);
    const std::vector<Kind> kinds = Kinds(server.url());
    std::vector<std::unique_ptr<Folder>> folders;
    std::vector<std::string> names;
    for (const Kind& kind : kinds) {
        folders.push_back(std::make_unique<Folder>(kind.files));
        names.push_back(kind.name);
    }

    // In a process of its own, each kind's documents come out right, and how many allocations the parse of
    // the valid one makes by a new parser, once Xerces has built what it builds on first use, becomes the
    // child's progress.
    const std::vector<std::size_t> allocations = CheckEachInChild(names, [&](std::size_t index) {
        InitializeXerces();
        CheckDocuments(kinds[index], *folders[index]);
        const std::string document = Document(kinds[index], *folders[index], "doc.xml");
        NoteProgress(AllocationsOf([&](std::size_t n) {
            QuietHandler quiet;
            SafeParser parser(quiet);
            return RefusedAt(
                parser, [&] { return ParseAs(kinds[index], parser, document); }, n);
        }));
    });
    ASSERT_FALSE(testing::Test::HasFailure());

    struct Point {
        std::size_t kind;
        std::size_t n;
    };
    std::vector<Point> points;
    for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
        for (const std::size_t n : PointsOf(allocations[kind], PointsPerKind()))
            points.push_back({kind, n});
    }
    names.clear();
    for (const auto& [kind, n] : points)
        names.push_back(kinds[kind].name + ", first parse refused at allocation " + std::to_string(n));
    CheckEachInChild(names, [&](std::size_t index) {
        const auto [kind, n] = points[index];
        InitializeXerces();
        QuietHandler quiet;
        SafeParser parser(quiet);
        const std::string document = Document(kinds[kind], *folders[kind], "doc.xml");
        RefusedAt(
            parser, [&] { return ParseAs(kinds[kind], parser, document); }, n);
        CheckDocuments(kinds[kind], *folders[kind]);
    });
}

} // namespace
