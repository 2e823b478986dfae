// Where a document, a DTD, an entity or a schema lies, in a form that tells whether one lies beside another.
#pragma once

#include "Xerces.h"

#include <xercesc/sax/InputSource.hpp>

#include <filesystem>

// The source that Xerces is to open for `systemId`, seen from `baseURI`. It opens nothing yet. Xerces reads a
// file URL on this machine itself, as the local file that it is.
std::unique_ptr<InputSource> SourceFor(Text baseURI, Text systemId);

class Location {
public:
    explicit Location(const InputSource& source);

    // Why a document at `document` may not open this, or null if it may. It may open a regular file or a URL
    // that lies in its folder or below it, once ".." and links are resolved, and that no other reader could
    // take for another place.
    const char* objectionFrom(const Location& document) const;

    // 0 for what is not a local file.
    std::size_t fileSize() const;

    bool operator==(const Location&) const = default;

private:
    std::string m_origin; // scheme, host and port; empty for a local file
    std::filesystem::path m_folder;
    std::filesystem::path m_path;
    bool m_isAmbiguous = false;
};
