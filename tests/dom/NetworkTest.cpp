// The net accessor against a server of the test's own on the loopback, with a short patience.
#include "Server.h"

#include "dom/Network.h"
#include "dom/SafeParser.h"

#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = 1000ms;
// libcurl hands over a body in writes of at most this many bytes.
constexpr std::uint64_t kOneWrite = 16 * 1024;

Answer Redirect(std::string_view location)
{
    return Whole("302 Found", "moved", "Location: " + std::string(location) + "\r\n");
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Bytes of every value, in no pattern that a lost or repeated piece would keep.
std::string Bytes(std::size_t size)
{
    std::mt19937 random(static_cast<unsigned>(size));
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// Judges every URL, refusing those that end with `refused`, and stops a response past `limit`.
struct Rules final : FetchRules {
    struct Stop {};

    const char* objectionTo(const XMLURL& url) const override
    {
        judged.push_back(Transcode(url.getURLText()));
        return !refused.empty() && judged.back().ends_with(refused) ? "lies elsewhere" : nullptr;
    }

    void noteInput(const std::string& url, std::uint64_t end) override
    {
        notes.emplace_back(url, end);
        if (end > limit)
            throw Stop();
    }

    std::string refused;
    std::uint64_t limit = UINT64_MAX;
    mutable std::vector<std::string> judged;
    std::vector<std::pair<std::string, std::uint64_t>> notes;
};

class Network : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        XMLPlatformUtils::Initialize();
        // The server is on the loopback, where no proxy is wanted.
        setenv("no_proxy", "127.0.0.1", 1);
    }

    std::unique_ptr<BinInputStream> open(const std::string& url)
    {
        return std::unique_ptr<BinInputStream>(m_accessor.makeNew(XMLURL(url.c_str())));
    }

    // The whole response, read in pieces of `piece` bytes. After each read, the bytes that have arrived and
    // not been read are at most one of libcurl's writes.
    std::string read(const std::string& url, std::size_t piece = 64 * 1024)
    {
        Rules rules;
        const FetchRulesScope scope(rules);
        return read(url, piece, rules);
    }

    std::string read(const std::string& url, std::size_t piece, Rules& rules)
    {
        const std::unique_ptr<BinInputStream> stream = open(url);
        std::string bytes;
        std::vector<XMLByte> buffer(piece);
        while (const XMLSize_t size = stream->readBytes(buffer.data(), piece)) {
            bytes.append(reinterpret_cast<const char*>(buffer.data()), size);
            const std::uint64_t arrived = rules.notes.empty() ? 0 : rules.notes.back().second;
            EXPECT_LE(arrived - static_cast<std::uint64_t>(stream->curPos()), kOneWrite);
        }
        EXPECT_EQ(stream->curPos(), bytes.size());
        return bytes;
    }

    NetAccessor m_accessor{kPatience};
};

TEST_F(Network, BodiesArriveWholeAndExact)
{
    const std::string large = Bytes(1 << 20);
    const std::string small = Bytes(100'000);
    const std::string empty;
    Answer inPieces{{Head("200 OK", small.size())}};
    for (std::size_t at = 0; at < small.size(); at += 7)
        inPieces.writes.push_back(small.substr(at, 7));
    // Longer than the patience, headers too, but never silent for so long.
    const std::string steady = "<a/>";
    const std::string response = Head("200 OK", steady.size()) + steady;
    Answer slowly{{}, false, kPatience * 2 / 5};
    for (std::size_t at = 0; at < response.size(); at += response.size() / 4)
        slowly.writes.push_back(response.substr(at, response.size() / 4));
    Server server({
        {"/large", Whole("200 OK", large, "Content-Type: application/xml\r\n")},
        {"/pieces", inPieces},
        {"/steady", slowly},
        {"/empty", Whole("200 OK", "")},
    });

    const struct {
        const char* path;
        std::size_t piece;
        const std::string& body;
    } cases[] = {
        {"/large", 64 * 1024, large},  {"/large", 1 << 20, large}, {"/large", 3, large},
        {"/pieces", 64 * 1024, small}, {"/pieces", 5, small},      {"/steady", 64, steady},
        {"/empty", 16, empty},
    };
    for (const auto& [path, piece, body] : cases) {
        const std::string got = read(server.url(path), piece);
        EXPECT_EQ(got.size(), body.size()) << path << " in pieces of " << piece;
        EXPECT_TRUE(got == body) << path << " in pieces of " << piece;
    }
    EXPECT_EQ(Transcode(open(server.url("/large"))->getContentType()), "application/xml");
}

// A port of the loopback on which nothing listens.
std::uint16_t ClosedPort()
{
    const int unused = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* named = reinterpret_cast<sockaddr*>(&address);
    const bool isBound = bind(unused, named, length) == 0 && getsockname(unused, named, &length) == 0;
    close(unused);
    return isBound ? ntohs(address.sin_port) : 0;
}

TEST_F(Network, FailuresSayWhyWithoutWaitingLongerThanThePatience)
{
    const std::string body = Bytes(100);
    const std::string head = Head("200 OK", body.size());
    const struct {
        const char* name;
        std::optional<Answer> answer; // none: nothing listens
        XMLExcepts::Codes code;
        std::string why;
        bool waits; // for the patience
    } cases[] = {
        {"status", Whole("404 Not Found", "absent"), XMLExcepts::NetAcc_ReadSocket,
         "the server answered with HTTP status 404", false},
        {"server error", Whole("503 Service Unavailable", ""), XMLExcepts::NetAcc_ReadSocket,
         "the server answered with HTTP status 503", false},
        {"silence", Answer{{}, true}, XMLExcepts::NetAcc_ReadSocket, "nothing arrived for 1000 ms", true},
        {"headers alone", Answer{{head}, true}, XMLExcepts::NetAcc_ReadSocket, "nothing arrived for 1000 ms",
         true},
        {"half a body", Answer{{head, body.substr(0, 50)}, true}, XMLExcepts::NetAcc_ReadSocket,
         "nothing arrived for 1000 ms", true},
        {"cut short", Answer{{head, body.substr(0, 50)}}, XMLExcepts::NetAcc_ReadSocket,
         "transfer closed with 50 bytes remaining to read", false},
        {"redirect loop", Redirect("/case"), XMLExcepts::NetAcc_ReadSocket, "more than 5 redirects", false},
        {"refused connection", std::nullopt, XMLExcepts::NetAcc_ConnSocket,
         "cannot connect: Connection refused", false},
    };
    for (const auto& [name, answer, code, why, waits] : cases) {
        Server server(answer ? std::map<std::string, Answer>{{"/case", *answer}}
                             : std::map<std::string, Answer>{});
        const std::string url =
            answer ? server.url("/case") : "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/case";

        const auto start = Clock::now();
        try {
            read(url);
            ADD_FAILURE() << name << " was read";
        } catch (const NetAccessorException& exception) {
            EXPECT_EQ(exception.getCode(), code) << name;
            EXPECT_PRED2(Contains, Transcode(exception.getMessage()), "'" + url + ": " + why + "'") << name;
        }
        const auto took = Clock::now() - start;
        EXPECT_GE(took, waits ? kPatience : 0ms) << name;
        EXPECT_LT(took, waits ? kPatience + 2s : kPatience) << name;
    }
}

// Never silent for the patience, but too slow: such a server fails once it has sent less than 1 KB for each
// patience over two of them. One that sends enough, however long it takes, is read whole.
TEST_F(Network, ServersThatSendTooLittleFail)
{
    const std::string body = Bytes(6 * 1200);
    Answer drip{{Head("200 OK", 100)}, false, kPatience * 2 / 5};
    drip.writes.resize(101, "x");
    Answer enough{{Head("200 OK", body.size())}, false, kPatience / 2};
    for (std::size_t at = 0; at < body.size(); at += 1200)
        enough.writes.push_back(body.substr(at, 1200));
    Server server({{"/drip", drip}, {"/enough", enough}});

    const auto start = Clock::now();
    try {
        read(server.url("/drip"));
        ADD_FAILURE() << "the drip was read";
    } catch (const NetAccessorException& exception) {
        EXPECT_EQ(exception.getCode(), XMLExcepts::NetAcc_ReadSocket);
        EXPECT_PRED2(Contains, Transcode(exception.getMessage()),
                     "'" + server.url("/drip") + ": fewer than 2048 bytes arrived in 2000 ms'");
    }
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 2 * kPatience);
    EXPECT_LT(took, 2 * kPatience + 1s);

    EXPECT_TRUE(read(server.url("/enough"), 512) == body);
}

// A message names the URL as Xerces asked for it, cut short if it is long, and what a server sent, whatever
// their bytes: what is not printable ASCII is escaped.
TEST_F(Network, MessagesHoldAnyBytes)
{
    Server server({
        {"/away", Redirect("ftp://\xff/x")},
        {"/typed", Whole("200 OK", "<a/>", "Content-Type: text/\xe9\r\n")},
    });
    // Its 1,000th byte is the first of the two of an é.
    const std::string cut = "/" + std::string(1000 - server.url("").size() - 2, 'a');
    const struct {
        std::string url;
        std::string why; // in the message, after the URL as it is cut
    } cases[] = {
        {server.url(cut + "\xc3\xa9"), server.url(cut) + "%C3...: the server answered with HTTP status 404"},
        {server.url("/away"), server.url("/away") + ": the redirect to ftp://%FF/x is not to http or https"},
    };
    for (const auto& [url, why] : cases) {
        try {
            read(url);
            ADD_FAILURE() << url << " was read";
        } catch (const XMLException& exception) {
            EXPECT_EQ(Transcode(exception.getType()), "NetAccessorException") << url;
            EXPECT_PRED2(Contains, Transcode(exception.getMessage()), "'" + why + "'");
        }
    }
    EXPECT_EQ(read(server.url("/typed")), "<a/>");
    EXPECT_EQ(Transcode(open(server.url("/typed"))->getContentType()), "text/%E9");
}

// Each hop is judged by its resolved URL before it is asked for. The body is heard of as the URL that Xerces
// asked for.
TEST_F(Network, RulesJudgeEveryHop)
{
    const struct {
        const char* refused;
        std::vector<std::string> judged; // "{}" stands for the server
        std::vector<std::string> asked;
        const char* outcome; // the body, or the exception's message
        std::uint64_t heard; // bytes of the body
    } cases[] = {
        {"", {"{}/hop", "{}/next"}, {"/hop", "/next"}, "<a/>", 4},
        {"/next",
         {"{}/hop", "{}/next"},
         {"/hop"},
         "unable to connect socket for URL '{}/hop: redirected to {}/next: refused: lies elsewhere'",
         0},
        {"/hop", {"{}/hop"}, {}, "unable to connect socket for URL '{}/hop: refused: lies elsewhere'", 0},
    };
    for (const auto& [refused, judged, asked, outcome, heard] : cases) {
        Server server({{"/hop", Redirect("next")}, {"/next", Whole("200 OK", "<a/>")}});
        const auto atServer = [&](std::string text) {
            for (std::size_t at; (at = text.find("{}")) != std::string::npos;)
                text.replace(at, 2, server.url(""));
            return text;
        };
        Rules rules;
        rules.refused = refused;
        const FetchRulesScope scope(rules);
        std::string got;
        try {
            got = read(server.url("/hop"), 16, rules);
        } catch (const NetAccessorException& exception) {
            got = Transcode(exception.getMessage());
        }
        EXPECT_EQ(got, atServer(outcome)) << refused;
        std::vector<std::string> expected;
        std::ranges::transform(judged, std::back_inserter(expected), atServer);
        EXPECT_EQ(rules.judged, expected) << refused;
        EXPECT_EQ(server.paths(), asked) << refused;
        EXPECT_EQ(rules.notes.empty() ? 0 : rules.notes.back().second, heard) << refused;
        for (const auto& [url, end] : rules.notes) {
            EXPECT_EQ(url, server.url("/hop"));
        }
    }
}

TEST_F(Network, RulesThatThrowStopTheRead)
{
    const std::string body = Bytes(1 << 20);
    Server server({{"/large", Whole("200 OK", body)}});
    Rules rules;
    rules.limit = 100'000;
    const FetchRulesScope scope(rules);
    const std::unique_ptr<BinInputStream> stream = open(server.url("/large"));
    XMLByte buffer[1024];
    std::uint64_t read = 0;
    const auto readAll = [&] {
        while (const XMLSize_t size = stream->readBytes(buffer, sizeof buffer))
            read += size;
    };
    EXPECT_THROW(readAll(), Rules::Stop);
    EXPECT_LE(read, rules.limit);
    EXPECT_LE(rules.notes.back().second, rules.limit + sizeof buffer + kOneWrite);
}

TEST_F(Network, PostAndPutSendTheirHeadersAndPayload)
{
    for (const auto method : {XMLNetHTTPInfo::POST, XMLNetHTTPInfo::PUT}) {
        Server server({{"/form", Whole("200 OK", "<a/>")}});
        const std::string headers = "X-One: 1\r\nX-Two: 2\r\n";
        const std::string payload("k=v\0w", 5);
        XMLNetHTTPInfo info;
        info.fHTTPMethod = method;
        info.fHeaders = headers.data();
        info.fHeadersLen = headers.size();
        info.fPayload = payload.data();
        info.fPayloadLen = payload.size();
        const std::unique_ptr<BinInputStream> stream(
            m_accessor.makeNew(XMLURL(server.url("/form").c_str()), &info));
        XMLByte buffer[16];
        EXPECT_EQ(stream->readBytes(buffer, sizeof buffer), 4);

        const std::vector<std::string> requests = server.requests();
        ASSERT_EQ(requests.size(), 1);
        const std::string& request = requests.front();
        EXPECT_TRUE(request.starts_with(method == XMLNetHTTPInfo::POST ? "POST /form " : "PUT /form "))
            << request;
        EXPECT_PRED2(Contains, request, "\r\nX-One: 1\r\nX-Two: 2\r\n");
        EXPECT_PRED2(Contains, request, "\r\nContent-Length: 5\r\n");
        EXPECT_TRUE(request.ends_with(payload)) << request;
    }
}

TEST_F(Network, ScopesNest)
{
    Server server({{"/a", Whole("200 OK", "a")}});
    Rules outer, inner;
    {
        const FetchRulesScope outerScope(outer);
        {
            const FetchRulesScope innerScope(inner);
            open(server.url("/a"));
        }
        open(server.url("/a"));
    }
    open(server.url("/a"));
    EXPECT_EQ(inner.judged.size(), 1);
    EXPECT_EQ(outer.judged.size(), 1);
}

// A parse asks the server for each URL once, whoever reads it: the parse, the trial of an included document,
// or Xerces's own parser for that document, which reads its DTD. A URL that failed fails every inclusion of
// it, each of which then falls back.
TEST_F(Network, AParseAsksForEachUrlOnce)
{
    InitializeXerces();
    const std::string include = "<include xmlns='http://www.w3.org/2001/XInclude' href=";
    Server server({
        {"/dtd.xml", Whole("200 OK", "<r>" + include + "'with-dtd.xml'/></r>")},
        {"/with-dtd.xml", Whole("200 OK", "<!DOCTYPE b SYSTEM 'b.dtd'><b k='&e;'/>")},
        {"/b.dtd", Whole("200 OK", "<!ENTITY e 'from the dtd'>")},
        {"/absent.xml", Whole("200 OK", "<r>" + include + "'gone.xml'><fallback>one</fallback></include>"
                                            + include + "'gone.xml'><fallback>two</fallback></include></r>")},
        {"/self.xml", Whole("200 OK", "<r>" + include + "'self.xml' parse='text'/></r>")},
        {"/back.xml", Whole("200 OK", "<r>" + include + "'forth.xml'/></r>")},
        {"/forth.xml", Whole("200 OK", "<f>" + include + "'back.xml' parse='text'/></f>")},
    });
    const struct {
        const char* path;
        std::vector<std::string> asked;
        std::string holds; // the root's text, or its first child's attribute
    } cases[] = {
        {"/dtd.xml", {"/dtd.xml", "/with-dtd.xml", "/b.dtd"}, "from the dtd"},
        {"/absent.xml", {"/absent.xml", "/gone.xml"}, "onetwo"},
        {"/self.xml", {"/self.xml"}, "<r>" + include + "'self.xml' parse='text'/></r>"},
        {"/back.xml", {"/back.xml", "/forth.xml"}, "<r>" + include + "'forth.xml'/></r>"},
    };
    for (const auto& [path, asked, holds] : cases) {
        SCOPED_TRACE(path);
        const std::size_t before = server.paths().size();
        struct : DOMErrorHandler {
            bool handleError(const DOMError&) override { return true; }
        } quiet;
        SafeParser parser(quiet);
        parser.getDomConfig()->setParameter(XMLUni::fgXercesDoXInclude, true);
        const SafeParser::Outcome outcome = parser.readURI(server.url(path));
        ASSERT_FALSE(outcome.failure) << *outcome.failure;
        const DOMElement* root = outcome.document->getDocumentElement();
        const auto* first = dynamic_cast<const DOMElement*>(root->getFirstChild());
        EXPECT_EQ(Transcode(first && first->hasAttribute(u"k") ? first->getAttribute(u"k")
                                                               : root->getTextContent()),
                  holds);
        const std::vector<std::string> paths = server.paths();
        EXPECT_EQ(std::vector(paths.begin() + static_cast<std::ptrdiff_t>(before), paths.end()), asked);
    }
}

// What a parse by URL gives, a failure saying what happened or the root's text. A redirect that the folder
// rule refuses fails the parse, as the same target named directly does, whoever reads it: an included
// document's parser too.
TEST_F(Network, AParseSaysWhatHappened)
{
    InitializeXerces();
    const std::string include = "<r><include xmlns='http://www.w3.org/2001/XInclude' href=";
    const std::string fallback = "><fallback>fallback</fallback></include></r>";
    Server server({
        {"/docs/redirected.xml", Whole("200 OK", include + "'away.xml'" + fallback)},
        {"/docs/away.xml", Redirect("/outside.xml")},
        {"/docs/direct.xml", Whole("200 OK", include + "'../outside.xml'" + fallback)},
        {"/outside.xml", Whole("200 OK", "<o>outside</o>")},
        {"/docs/away-dtd.xml", Whole("200 OK", "<!DOCTYPE r SYSTEM 'away.dtd'><r/>")},
        {"/docs/away.dtd", Redirect("/outside.dtd")},
        {"/docs/empty.xml", Whole("200 OK", include + "'' parse='text'/></r>")},
        {"/docs/ipv6-dtd.xml", Whole("200 OK", "<!DOCTYPE r SYSTEM 'ipv6.dtd'><r/>")},
        {"/docs/ipv6.dtd", Redirect("http://[::1]:1/x.dtd")},
        {"/docs/port-dtd.xml", Whole("200 OK", "<!DOCTYPE r SYSTEM 'port.dtd'><r/>")},
        {"/docs/port.dtd", Redirect("http://127.0.0.1:99999/x.dtd")},
        {"/docs/ipv6-entity.xml",
         Whole("200 OK", "<!DOCTYPE r [<!ENTITY e SYSTEM 'http://[::1]:1/e'>]><r>&e;</r>")},
        {"/docs/ipv6-include.xml", Whole("200 OK", include + "'http://[::1]:1/i.xml'" + fallback)},
    });
    const auto atServer = [&](std::string text) {
        for (std::size_t at; (at = text.find("{}")) != std::string::npos;)
            text.replace(at, 2, server.url(""));
        return text;
    };
    const struct {
        std::string url;
        std::string outcome; // the failure begins so; else the root's text
        bool fails = true;
    } cases[] = {
        {"{}/docs/redirected.xml",
         "{}/docs/away.xml: redirected to {}/outside.xml: refused: lies outside the document's folder"},
        {"{}/docs/direct.xml", "'../outside.xml' lies outside the document's folder"},
        {"{}/docs/away-dtd.xml",
         "{}/docs/away.dtd: redirected to {}/outside.dtd: refused: lies outside the document's folder"},
        {"{}/docs/empty.xml", "'' names nothing to open"},
        {"{}/docs/ipv6-dtd.xml", "unable to connect socket for URL '{}/docs/ipv6.dtd: the redirect to "
                                 "http://[::1]:1/x.dtd is a URL that Xerces cannot read'"},
        {"{}/docs/port-dtd.xml", "unable to connect socket for URL '{}/docs/port.dtd: the redirect to "
                                 "http://127.0.0.1:99999/x.dtd leads nowhere: "},
        {"http://[::1]:1/docs/a.xml", "'http://[::1]:1/docs/a.xml' is a URL that Xerces cannot read"},
        {"{}/docs/ipv6-entity.xml", "'http://[::1]:1/e' is a URL that Xerces cannot read"},
        {"{}/docs/ipv6-include.xml", "fallback", false},
    };
    struct : DOMErrorHandler {
        bool handleError(const DOMError&) override { return true; }
    } quiet;
    SafeParser parser(quiet);
    parser.getDomConfig()->setParameter(XMLUni::fgXercesDoXInclude, true);
    for (const auto& [url, outcome, fails] : cases) {
        SCOPED_TRACE(url);
        const SafeParser::Outcome got = parser.readURI(atServer(url));
        EXPECT_EQ(got.failure.has_value(), fails) << got.failure.value_or("");
        if (got.failure)
            EXPECT_TRUE(got.failure->starts_with(atServer(outcome))) << *got.failure;
        else
            EXPECT_EQ(Transcode(got.document->getDocumentElement()->getTextContent()), outcome);
    }
}

// Xerces opens every URL through the accessor of the process.
TEST_F(Network, XercesFetchesThroughTheInstalledAccessor)
{
    InstallNetAccessor();
    XMLNetAccessor* installed = XMLPlatformUtils::fgNetAccessor;
    InstallNetAccessor();
    EXPECT_EQ(XMLPlatformUtils::fgNetAccessor, installed);
    EXPECT_EQ(std::u16string_view(installed->getId()), m_accessor.getId());

    const std::string body = Bytes(1 << 20);
    Server server({{"/large", Whole("200 OK", body)}});
    const std::unique_ptr<BinInputStream> stream(XMLURL(server.url("/large").c_str()).makeNewStream());
    std::string got(body.size() + 1, '\0');
    std::size_t size = 0;
    while (const XMLSize_t more =
               stream->readBytes(reinterpret_cast<XMLByte*>(got.data() + size), got.size() - size))
        size += more;
    got.resize(size);
    EXPECT_TRUE(got == body) << size << " bytes";
}

} // namespace
