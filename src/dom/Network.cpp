#include "Network.h"

#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLExceptMsgs.hpp>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A chain of redirects longer than this is a loop, or as good as one.
constexpr int kMaxRedirects = 5;
// A server that sends less for each patience, over this many of them, is too slow to wait for.
constexpr std::uint64_t kLeastPerPatience = 1024;
constexpr int kPatiencesMeasured = 2;
// Xerces builds a message in 4 KB.
constexpr std::size_t kMaxUrlInMessage = 1000;

thread_local FetchRulesScope* tScope = nullptr;

std::string Utf8(Text text)
{
    const TranscodeToStr bytes(text, "UTF-8");
    return reinterpret_cast<const char*>(bytes.str());
}

// With every byte that may not stand in a URL escaped, and a space too unless `lowestKept` is one.
std::string Escaped(std::string_view text, char lowestKept = '!')
{
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= static_cast<unsigned char>(lowestKept) && byte < 0x7f) {
            escaped += c;
            continue;
        }
        constexpr std::string_view kHex = "0123456789ABCDEF";
        escaped += {'%', kHex[byte >> 4], kHex[byte & 0xf]};
    }
    return escaped;
}

// Text made of bytes that need not be UTF-8, such as a server's or a URL cut short: printable ASCII, and an
// escape for every other byte.
std::u16string Printable(std::string_view bytes)
{
    const std::string ascii = Escaped(bytes, ' ');
    return {ascii.begin(), ascii.end()};
}

// The URL as libcurl takes it.
std::string ForCurl(const XMLURL& url)
{
    return Escaped(Utf8(url.getURLText()));
}

[[noreturn]] void Fail(XMLExcepts::Codes code, std::string url, const std::string& why)
{
    if (url.size() > kMaxUrlInMessage)
        url.replace(kMaxUrlInMessage, std::string::npos, "...");
    const std::u16string text = Printable(url + ": " + why);
    ThrowXML1(NetAccessorException, code, text.c_str());
}

bool IsFetched(const XMLURL& url)
{
    return url.getProtocol() == XMLURL::HTTP || url.getProtocol() == XMLURL::HTTPS;
}

struct MultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
std::size_t Drop(char*, std::size_t size, std::size_t count, void*)
{
    return size * count;
}

struct EasyCleanup {
    // libcurl 7.88 frees what a paused transfer holds back only as it hands it over.
    void operator()(CURL* easy) const
    {
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, Drop);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Drop);
        curl_easy_pause(easy, CURLPAUSE_CONT);
        curl_easy_cleanup(easy);
    }
};
struct ListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlCleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Where a redirect from `from` to `location` leads, as libcurl reads the two, or why it leads nowhere.
struct Resolved {
    std::string url;
    std::string failure;
};

Resolved Resolve(const std::string& from, const std::string& location)
{
    const std::unique_ptr<CURLU, UrlCleanup> url(curl_url());
    if (!url)
        return {{}, curl_url_strerror(CURLUE_OUT_OF_MEMORY)};
    char* resolved = nullptr;
    CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, from.c_str(), 0);
    if (code == CURLUE_OK)
        code = curl_url_set(url.get(), CURLUPART_URL, Escaped(location).c_str(), 0);
    if (code == CURLUE_OK)
        code = curl_url_get(url.get(), CURLUPART_URL, &resolved, 0);
    if (code != CURLUE_OK)
        return {{}, curl_url_strerror(code)};
    std::string text = resolved;
    curl_free(resolved);
    return {text, {}};
}

// The value of a header line if it has this name, which is ASCII and lower case.
std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view name)
{
    const std::size_t colon = line.find(':');
    if (colon != name.size())
        return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i])
            return std::nullopt;
    }
    constexpr std::string_view kSpace = " \t\r\n";
    line.remove_prefix(colon + 1);
    const std::size_t start = line.find_first_not_of(kSpace);
    return start == std::string_view::npos ? std::string_view()
                                           : line.substr(start, line.find_last_not_of(kSpace) + 1 - start);
}

// A response, handed to Xerces as it arrives. Between two reads it holds at most one of libcurl's writes, and
// libcurl, paused, one more.
class UrlStream final : public BinInputStream {
public:
    // Follows redirects until a response has its status, and throws if that is a failure.
    UrlStream(const XMLURL& url, const XMLNetHTTPInfo* httpInfo, milliseconds patience);
    ~UrlStream() override;
    UrlStream(const UrlStream&) = delete;
    UrlStream& operator=(const UrlStream&) = delete;

    XMLFilePos curPos() const override { return m_handedOut; }
    const XMLCh* getContentType() const override
    {
        return m_contentType.empty() ? nullptr : m_contentType.c_str();
    }
    XMLSize_t readBytes(XMLByte* toFill, XMLSize_t maxToRead) override;

private:
    // What the response to the URL asked for now turns out to be, at its first byte of body or at its end.
    enum class Response { Awaited, Body, Redirect, Failure };

    void ask(const XMLNetHTTPInfo& httpInfo);
    void request(const XMLURL& url);
    void judgeResponse();
    // Lets libcurl work until `isDone()` holds or the transfer has ended.
    template <class Predicate>
    void drive(const Predicate& isDone);
    void throwIfFailed() const;
    // Why, after the hop that the URL has been redirected to, if any.
    std::string afterHops(const std::string& why) const;
    [[noreturn]] void fail(XMLExcepts::Codes code, const std::string& why) const;
    void noteArrivals();

    static std::size_t onHeader(char* bytes, std::size_t size, std::size_t count, void* stream);
    static std::size_t onBody(char* bytes, std::size_t size, std::size_t count, void* stream);
    static std::size_t onUpload(char* buffer, std::size_t size, std::size_t count, void* stream);

    FetchRulesScope* const m_scope;
    const milliseconds m_patience;
    const std::string m_url; // as Xerces named it
    std::string m_hop;       // as it is asked for now
    std::unique_ptr<CURLM, MultiCleanup> m_multi;
    std::unique_ptr<CURL, EasyCleanup> m_easy; // goes first, and takes itself out of the multi handle
    std::unique_ptr<curl_slist, ListCleanup> m_headers;
    std::string m_payload;
    std::size_t m_uploaded = 0;
    bool m_isGet = true;
    char m_error[CURL_ERROR_SIZE] = {};

    bool m_isAdded = false;
    bool m_isPaused = false;
    bool m_isFinished = false;
    CURLcode m_result = CURLE_OK;
    Response m_response = Response::Awaited;
    long m_status = 0;
    std::string m_location; // of the response that is being heard
    std::u16string m_contentType;

    // Of every hop's headers and body: what shows that the server is there.
    std::uint64_t m_heard = 0;
    // How long this has waited for the server, over all calls, since it last measured what the server sent.
    Clock::duration m_waited{};
    std::uint64_t m_heardWhenMeasured = 0;
    // Of the body.
    std::uint64_t m_arrived = 0;
    std::uint64_t m_noted = 0;
    XMLFilePos m_handedOut = 0;

    // Where the body goes: into the reader's buffer, and what does not fit there into the pending bytes.
    XMLByte* m_target = nullptr;
    std::size_t m_room = 0;
    std::size_t m_filled = 0;
    std::vector<char> m_pending;
    std::size_t m_pendingAt = 0;
};

UrlStream::UrlStream(const XMLURL& url, const XMLNetHTTPInfo* httpInfo, milliseconds patience)
    : m_scope(tScope)
    , m_patience(patience)
    , m_url(Utf8(url.getURLText()))
    , m_multi(curl_multi_init())
    , m_easy(curl_easy_init())
{
    if (!IsFetched(url))
        ThrowXML1(MalformedURLException, XMLExcepts::URL_UnsupportedProto1, url.getProtocolName());
    if (!m_multi || !m_easy)
        ThrowXML(NetAccessorException, XMLExcepts::NetAcc_InitFailed);
    m_pending.reserve(CURL_MAX_WRITE_SIZE);

    CURL* easy = m_easy.get();
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_error);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(patience.count()));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    if (httpInfo)
        ask(*httpInfo);

    request(url);
    for (int redirects = 0; m_response == Response::Redirect; ++redirects) {
        if (redirects == kMaxRedirects) {
            const std::string most = std::to_string(kMaxRedirects);
            fail(XMLExcepts::NetAcc_ReadSocket, "more than " + most + " redirects");
        }
        if (!m_isGet)
            fail(XMLExcepts::NetAcc_ReadSocket, "a redirect of a POST or PUT is not followed");
        const auto [target, failure] = Resolve(m_hop, m_location);
        const std::string redirect = "the redirect to " + m_location;
        if (target.empty())
            fail(XMLExcepts::NetAcc_ConnSocket,
                 std::string(redirect).append(" leads nowhere: ").append(failure));
        XMLURL next;
        if (!XMLURL::parse(Printable(target).c_str(), next))
            fail(XMLExcepts::NetAcc_ConnSocket, redirect + " is a URL that Xerces cannot read");
        if (!IsFetched(next))
            fail(XMLExcepts::NetAcc_ConnSocket, redirect + " is not to http or https");
        request(next);
    }

    char* contentType = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        m_contentType = Printable(contentType);
    noteArrivals();
    if (m_scope)
        m_scope->open(*this);
}

UrlStream::~UrlStream()
{
    if (m_scope)
        m_scope->close(*this);
}

// The method, headers and payload of a request that is not a plain GET.
void UrlStream::ask(const XMLNetHTTPInfo& httpInfo)
{
    CURL* easy = m_easy.get();
    if (httpInfo.fPayload)
        m_payload.assign(httpInfo.fPayload, httpInfo.fPayloadLen);
    const auto size = static_cast<curl_off_t>(m_payload.size());
    switch (httpInfo.fHTTPMethod) {
    case XMLNetHTTPInfo::GET: break;
    case XMLNetHTTPInfo::POST:
        m_isGet = false;
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, size);
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, m_payload.c_str());
        break;
    case XMLNetHTTPInfo::PUT:
        m_isGet = false;
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, onUpload);
        curl_easy_setopt(easy, CURLOPT_READDATA, this);
        curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, size);
        break;
    }

    // Each header ends with CR LF. Without a header "Expect:", libcurl would hold a payload back for a
    // second, for a "100 Continue" that few servers send.
    const std::string headers = "Expect:\r\n"
                                + std::string(httpInfo.fHeaders ? httpInfo.fHeaders : "",
                                              httpInfo.fHeaders ? httpInfo.fHeadersLen : 0);
    for (std::size_t start = 0, end = 0; start < headers.size(); start = end + 2) {
        end = std::min(headers.find("\r\n", start), headers.size());
        if (end == start)
            continue;
        curl_slist* list = curl_slist_append(m_headers.get(), headers.substr(start, end - start).c_str());
        if (!list)
            ThrowXML(NetAccessorException, XMLExcepts::NetAcc_InitFailed);
        (void)m_headers.release();
        m_headers.reset(list);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headers.get());
}

// Asks for the URL, once the rules allow it, and waits for its status.
void UrlStream::request(const XMLURL& url)
{
    m_hop = ForCurl(url);
    if (const char* objection = m_scope ? m_scope->rules().objectionTo(url) : nullptr) {
        const std::string why = std::string("refused: ") + objection;
        m_scope->rules().noteRefusal(m_url + ": " + afterHops(why));
        fail(XMLExcepts::NetAcc_ConnSocket, why);
    }

    CURLM* multi = m_multi.get();
    CURL* easy = m_easy.get();
    if (std::exchange(m_isAdded, false))
        curl_multi_remove_handle(multi, easy);
    m_response = Response::Awaited;
    m_isFinished = false;
    m_result = CURLE_OK;
    m_error[0] = '\0';
    curl_easy_setopt(easy, CURLOPT_URL, m_hop.c_str());
    if (curl_multi_add_handle(multi, easy) != CURLM_OK)
        ThrowXML(NetAccessorException, XMLExcepts::NetAcc_InitFailed);
    m_isAdded = true;

    drive([this] { return m_response != Response::Awaited; });
    throwIfFailed();
}

void UrlStream::judgeResponse()
{
    curl_easy_getinfo(m_easy.get(), CURLINFO_RESPONSE_CODE, &m_status);
    if (m_status >= 300 && m_status < 400 && !m_location.empty())
        m_response = Response::Redirect;
    else
        m_response = m_status >= 400 ? Response::Failure : Response::Body;
}

template <class Predicate>
void UrlStream::drive(const Predicate& isDone)
{
    auto last = Clock::now();
    auto deadline = last + m_patience;
    const auto measured = kPatiencesMeasured * Clock::duration(m_patience);
    while (!isDone() && !m_isFinished) {
        const std::uint64_t heard = m_heard;
        int running = 0;
        if (curl_multi_perform(m_multi.get(), &running) != CURLM_OK)
            fail(XMLExcepts::NetAcc_InternalError, "libcurl failed");
        int left = 0;
        while (const CURLMsg* message = curl_multi_info_read(m_multi.get(), &left)) {
            if (message->msg == CURLMSG_DONE) {
                m_isFinished = true;
                m_result = message->data.result;
            }
        }
        const auto now = Clock::now();
        m_waited += now - std::exchange(last, now);
        if (m_isFinished && m_response == Response::Awaited)
            judgeResponse();
        if (isDone() || m_isFinished)
            break;

        if (m_heard != heard)
            deadline = now + m_patience;
        if (now >= deadline) {
            const std::string patience = std::to_string(m_patience.count()) + " ms";
            curl_off_t connected = 0;
            curl_easy_getinfo(m_easy.get(), CURLINFO_CONNECT_TIME_T, &connected);
            if (connected == 0)
                fail(XMLExcepts::NetAcc_ConnSocket, "no connection within " + patience);
            fail(XMLExcepts::NetAcc_ReadSocket, "nothing arrived for " + patience);
        }
        if (m_waited >= measured) {
            const std::uint64_t least = kPatiencesMeasured * kLeastPerPatience;
            // Built from a string that is named, which GCC 12 reads without a false alarm for 32 bits.
            const std::string measure = std::to_string(least) + " bytes arrived in "
                                        + std::to_string(kPatiencesMeasured * m_patience.count()) + " ms";
            if (m_heard - m_heardWhenMeasured < least)
                fail(XMLExcepts::NetAcc_ReadSocket, "fewer than " + measure);
            m_waited = {};
            m_heardWhenMeasured = m_heard;
        }
        const auto wait =
            std::chrono::ceil<milliseconds>(std::min(deadline - now, measured - m_waited)).count();
        curl_multi_poll(m_multi.get(), nullptr, 0, static_cast<int>(std::min<decltype(wait)>(wait, INT_MAX)),
                        nullptr);
    }
}

void UrlStream::throwIfFailed() const
{
    if (m_response == Response::Failure)
        fail(XMLExcepts::NetAcc_ReadSocket,
             "the server answered with HTTP status " + std::to_string(m_status));
    if (m_response == Response::Redirect || !m_isFinished || m_result == CURLE_OK)
        return;
    const std::string said = m_error[0] ? m_error : curl_easy_strerror(m_result);
    long error = 0;
    curl_easy_getinfo(m_easy.get(), CURLINFO_OS_ERRNO, &error);
    switch (m_result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: fail(XMLExcepts::NetAcc_TargetResolution, said);
    case CURLE_COULDNT_CONNECT:
        fail(XMLExcepts::NetAcc_ConnSocket,
             "cannot connect: " + (error != 0 ? std::string(std::strerror(static_cast<int>(error))) : said));
    case CURLE_OPERATION_TIMEDOUT:
        fail(XMLExcepts::NetAcc_ConnSocket,
             "no connection within " + std::to_string(m_patience.count()) + " ms");
    default: fail(XMLExcepts::NetAcc_ReadSocket, said);
    }
}

std::string UrlStream::afterHops(const std::string& why) const
{
    return m_hop.empty() || m_hop == Escaped(m_url) ? why : "redirected to " + m_hop + ": " + why;
}

void UrlStream::fail(XMLExcepts::Codes code, const std::string& why) const
{
    Fail(code, m_url, afterHops(why));
}

void UrlStream::noteArrivals()
{
    if (m_arrived == m_noted)
        return;
    m_noted = m_arrived;
    if (m_scope)
        m_scope->rules().noteInput(m_url, m_arrived);
}

XMLSize_t UrlStream::readBytes(XMLByte* toFill, XMLSize_t maxToRead)
{
    std::size_t size = std::min(maxToRead, m_pending.size() - m_pendingAt);
    std::memcpy(toFill, m_pending.data() + m_pendingAt, size);
    m_pendingAt += size;

    if (size == 0 && maxToRead > 0 && !m_isFinished) {
        // The reader's buffer is this stream's only during this call.
        const auto forget = [](UrlStream* stream) { stream->m_target = nullptr; };
        const std::unique_ptr<UrlStream, decltype(forget)> forgetter(this, forget);
        m_target = toFill;
        m_room = maxToRead;
        m_filled = 0;
        if (std::exchange(m_isPaused, false))
            curl_easy_pause(m_easy.get(), CURLPAUSE_CONT);
        drive([this] { return m_filled > 0; });
        size = m_filled;
    }
    if (size == 0)
        throwIfFailed();
    m_handedOut += size;
    noteArrivals();
    return size;
}

// Each line of the headers of each response: of a redirect, of a 100 Continue, of a proxy.
std::size_t UrlStream::onHeader(char* bytes, std::size_t size, std::size_t count, void* stream)
{
    auto& self = *static_cast<UrlStream*>(stream);
    const std::string_view line(bytes, size * count);
    self.m_heard += line.size();
    if (line.starts_with("HTTP/"))
        self.m_location.clear();
    else if (const auto location = HeaderValue(line, "location"))
        self.m_location = *location;
    return line.size();
}

std::size_t UrlStream::onBody(char* bytes, std::size_t size, std::size_t count, void* stream)
{
    auto& self = *static_cast<UrlStream*>(stream);
    const std::size_t length = size * count;
    if (self.m_response == Response::Awaited)
        self.judgeResponse();
    // Stops the transfer: no byte of a redirect or a failure is wanted.
    if (self.m_response != Response::Body)
        return 0;
    if (self.m_pendingAt < self.m_pending.size()) {
        self.m_isPaused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    self.m_heard += length;
    self.m_arrived += length;
    const std::size_t taken = std::min(length, self.m_target ? self.m_room - self.m_filled : 0);
    if (taken > 0)
        std::memcpy(self.m_target + self.m_filled, bytes, taken);
    self.m_filled += taken;
    self.m_pending.assign(bytes + taken, bytes + length);
    self.m_pendingAt = 0;
    return length;
}

std::size_t UrlStream::onUpload(char* buffer, std::size_t size, std::size_t count, void* stream)
{
    auto& self = *static_cast<UrlStream*>(stream);
    const std::size_t length = self.m_payload.copy(buffer, size * count, self.m_uploaded);
    self.m_uploaded += length;
    return length;
}

} // namespace

FetchRulesScope::FetchRulesScope(FetchRules& rules)
    : m_rules(rules)
    , m_outer(std::exchange(tScope, this))
{
}

FetchRulesScope::~FetchRulesScope()
{
    tScope = m_outer;
    for (BinInputStream* stream : std::exchange(m_open, {}))
        delete stream;
}

NetAccessor::NetAccessor(std::chrono::milliseconds patience)
    : m_patience(patience)
{
    // Once for the process, and never undone: a thread may still fetch while the process exits.
    [[maybe_unused]] static const CURLcode initialized = curl_global_init(CURL_GLOBAL_ALL);
}

const XMLCh* NetAccessor::getId() const
{
    return u"xmlparser's NetAccessor";
}

void FetchRules::noteRefusal(const std::string&) {}

BinInputStream* FetchRules::heldFor(const XMLURL&)
{
    return nullptr;
}

BinInputStream* NetAccessor::makeNew(const XMLURL& url, const XMLNetHTTPInfo* httpInfo)
{
    if (BinInputStream* held = tScope && !httpInfo ? tScope->rules().heldFor(url) : nullptr)
        return held;
    return fetch(url, httpInfo);
}

BinInputStream* NetAccessor::fetch(const XMLURL& url, const XMLNetHTTPInfo* httpInfo) const
{
    return new UrlStream(url, httpInfo, m_patience);
}

BinInputStream* Fetch(const XMLURL& url)
{
    return dynamic_cast<const NetAccessor&>(*XMLPlatformUtils::fgNetAccessor).fetch(url);
}

void InstallNetAccessor()
{
    if (dynamic_cast<NetAccessor*>(XMLPlatformUtils::fgNetAccessor))
        return;
    // Xerces deletes it in Terminate.
    delete XMLPlatformUtils::fgNetAccessor;
    XMLPlatformUtils::fgNetAccessor = new NetAccessor;
}
