// Where a document, a DTD, an entity or a schema lies, in a form that tells whether one lies beside another.
#pragma once

#include "Xerces.h"

#include <xercesc/sax/InputSource.hpp>

#include <filesystem>

// The source that Xerces would open for `systemId`, seen from `baseURI`. It opens nothing yet.
std::unique_ptr<InputSource> SourceFor(Text baseURI, Text systemId);

class Location {
public:
    explicit Location(const InputSource& source);

    // Whether this lies in the folder of `document` or below it, once ".." and links are resolved.
    bool isWithinFolderOf(const Location& document) const;

    // 0 for what is not a local file.
    std::size_t fileSize() const;

    bool operator==(const Location&) const = default;

private:
    std::string m_origin; // scheme, host and port; empty for a local file
    std::filesystem::path m_folder;
    std::filesystem::path m_path;
};
