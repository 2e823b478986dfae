// What a parse reads of files and URLs: a file through the descriptor that was judged, and each resource
// once, so that every reader of it in the parse, a trial parse or Xerces, sees the same bytes.
#pragma once

#include "Location.h"

#include <map>

// The whole of a resource, as it was read.
struct HeldBytes;

// Reads the file as Xerces asks for it: for a document, which may be large.
std::unique_ptr<InputSource> FileSource(Text systemId, Descriptor file);

// The resources that one parse opens, and the document that opens them.
class Resources {
public:
    explicit Resources(Location document)
        : m_document(std::move(document))
    {
    }

    const Location& document() const { return m_document; }

    struct Resource {
        const char* objection; // why the document may not open it, or null
        std::string identity;  // as the location gives it
        std::size_t size;
        std::unique_ptr<InputSource> source; // null if there is an objection
    };

    // What `systemId` names, seen from `baseURI`, as it was when the parse first asked for that name: judged
    // and read then. A name that gives what another gave reads nothing again.
    Resource open(Text baseURI, Text systemId);

private:
    struct Read {
        const char* objection;
        std::string identity;
        std::shared_ptr<const HeldBytes> bytes; // null for what could not be read
    };

    Read read(const InputSource& named);

    Location m_document;
    std::map<std::u16string, Read> m_byName;
    std::map<std::string, std::shared_ptr<const HeldBytes>> m_byIdentity;
};
