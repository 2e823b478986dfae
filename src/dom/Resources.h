// What a parse reads of files and URLs. A file is read through the descriptor that was judged, and each
// resource once, as far as a reader has asked for it, so that every reader of it in the parse, the parse
// itself, a trial parse or a parser of Xerces's own, sees the same bytes: the document too.
//
// What Xerces holds of them, its sources and streams, owns nothing: a refused parse leaves it behind, for the
// budget to free. What they read from stays here, and is closed when this goes.
#pragma once

#include "Location.h"
#include "Memory.h"

#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/XMLURL.hpp>

#include <exception>
#include <map>
#include <vector>

// A source whose streams tell the budget on their thread of each byte that they read of the resource: a local
// file's device and inode, a URL, or nothing for a text. The name must outlive the streams.
class CountedSource final : public InputSource {
public:
    CountedSource(std::unique_ptr<InputSource> source, const std::string& resource);

    BinInputStream* makeStream() const override;

private:
    std::unique_ptr<InputSource> m_source;
    const std::string& m_resource;
};

// The resources that one parse opens, and the document that opens them.
class Resources {
public:
    explicit Resources(Location document);
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    const Location& document() const { return m_document; }

    // The document as Xerces is to read it, held as any other resource, by the name that `named` gives it.
    std::unique_ptr<InputSource> documentSource(std::unique_ptr<InputSource> named);

    struct Resource {
        const char* objection;               // why the document may not open it, or null
        std::unique_ptr<InputSource> source; // null if there is an objection, but to a file that is not
                                             // there: its source opens nothing
    };

    // What `systemId` names, seen from `baseURI`, as it was when the parse first asked for that name: judged
    // then, and read as far as any reader asks. A name that gives what another gave shares its bytes.
    Resource open(Text baseURI, Text systemId);

    // A resource as far as it has been read, in the watched memory, and what it is read from until its end:
    // a local file from the descriptor that was judged, and a URL fetched as the first stream of it is made.
    // A read that failed fails every later read that goes past what it held.
    struct Held {
        std::string identity;
        Descriptor file;
        std::unique_ptr<XMLURL> url; // until it is fetched
        std::unique_ptr<BinInputStream> stream;
        std::vector<XMLByte, ManagedAllocator<XMLByte>> bytes{ManagedAllocator<XMLByte>(ParserMemory())};
        bool hasEnded = false;
        std::exception_ptr failure;

        // Copies what lies at `position`, reading more if need be.
        XMLSize_t readAt(XMLSize_t position, XMLByte* toFill, XMLSize_t maxToRead);
        // A stream that reads it from its start. It owns nothing.
        BinInputStream* newStream();
    };

    // The same, for a file or a URL that Xerces opens by itself, by its full name.
    struct Opened {
        const char* objection;
        Held* held; // null for what could not be opened
    };
    Opened hold(const InputSource& named);
    Opened hold(Text path);

private:
    Held* held(const Location& location, const InputSource& named);

    Location m_document;
    std::map<std::string, Opened> m_byName;
    std::map<std::string, std::unique_ptr<Held>> m_byIdentity;
};
