// How the process fetches the URLs that Xerces opens: with libcurl, handing Xerces the bytes as they arrive,
// giving up on a server that keeps silent, and following a redirect only where the parse allows it.
#pragma once

#include "Xerces.h"

#include <xercesc/util/XMLNetAccessor.hpp>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// What the parse that runs on this thread asks of each URL that Xerces fetches, redirects included.
class FetchRules {
public:
    virtual ~FetchRules() = default;
    // Why this URL may not be fetched, or null.
    virtual const char* objectionTo(const XMLURL& url) const = 0;
    // A fetch has failed for an objection, as `failure` tells. May throw, to end more than the fetch.
    virtual void noteRefusal(const std::string& failure);
    // `end` bytes of the response to `url` have arrived. May throw, to stop the fetch.
    virtual void noteInput(const std::string& url, std::uint64_t end) = 0;
    // What Xerces is to read for `url` in place of a fetch of its own, or null.
    virtual BinInputStream* heldFor(const XMLURL& url);
};

// Sets the rules of this thread while it lives; they nest. Without rules every URL is fetched. The fetches
// that are still open when it goes end with it: Xerces leaves behind the streams of a parse that it did not
// finish.
class FetchRulesScope {
public:
    explicit FetchRulesScope(FetchRules& rules);
    ~FetchRulesScope();
    FetchRulesScope(const FetchRulesScope&) = delete;
    FetchRulesScope& operator=(const FetchRulesScope&) = delete;

    FetchRules& rules() const { return m_rules; }
    // A stream of the scope's, as it begins and as it ends.
    void open(BinInputStream& stream) { m_open.push_back(&stream); }
    void close(BinInputStream& stream) { std::erase(m_open, &stream); }

private:
    FetchRules& m_rules;
    FetchRulesScope* m_outer;
    std::vector<BinInputStream*> m_open;
};

// Fetches by http and https. Its streams throw a NetAccessorException that says why a fetch failed: a server
// that cannot be reached, that is silent for `patience`, that sends fewer than 1 KB for each `patience` over
// two of them, that answers with a status of 400 or more, or a redirect that the rules refuse. `url` in the
// rules is the URL as Xerces asked for it, in UTF-8, whichever hop answers.
class NetAccessor final : public XMLNetAccessor {
public:
    explicit NetAccessor(std::chrono::milliseconds patience = std::chrono::seconds(60));

    const XMLCh* getId() const override;
    // What the rules of this thread hold for a GET of the URL, or else a fetch.
    BinInputStream* makeNew(const XMLURL& url, const XMLNetHTTPInfo* httpInfo = nullptr) override;
    // A fetch under the rules of this thread, whatever they hold.
    BinInputStream* fetch(const XMLURL& url, const XMLNetHTTPInfo* httpInfo = nullptr) const;

private:
    std::chrono::milliseconds m_patience;
};

// A fetch by the process's NetAccessor, which InstallNetAccessor gave it.
BinInputStream* Fetch(const XMLURL& url);

// Gives the process a NetAccessor in place of the one that XMLPlatformUtils::Initialize made. Call it after
// each Initialize, under the same lock.
void InstallNetAccessor();
