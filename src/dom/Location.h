// Where a document, a DTD, an entity or a schema lies, in a form that tells whether one lies beside another.
#pragma once

#include "Memory.h"
#include "Xerces.h"

#include <xercesc/sax/InputSource.hpp>

#include <filesystem>
#include <utility>

// A source for Xerces to adopt. It lives in the parsers' memory, like all that the parse made, so that a
// refused parse frees what Xerces leaves of it.
template <class Source, class... Arguments>
std::unique_ptr<InputSource> MakeSource(const Arguments&... arguments)
{
    return std::unique_ptr<InputSource>(new (ParserMemory()) Source(arguments..., ParserMemory()));
}

// The source that Xerces is to open for `systemId`, seen from `baseURI`. It opens nothing yet. Xerces reads a
// file URL on this machine itself, as the local file that it is.
std::unique_ptr<InputSource> SourceFor(Text baseURI, Text systemId);

// Whether the name has the form of a URL that Xerces cannot read, such as one whose host is an IPv6 address,
// or whose scheme Xerces does not know. Xerces would take it for the name of a local file.
bool IsUnreadableURL(Text name);

// What is asked for to read `source`: a local file's path, as Xerces decodes a file URL, or a URL. Each name
// that leads Xerces to the same place gives the same, whether it opens the file or the parse does.
std::string NameOf(const InputSource& source);

// A file, held open by the kernel, and closed when this goes.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1)
        : m_descriptor(descriptor)
    {
    }
    Descriptor(Descriptor&& other) noexcept
        : m_descriptor(std::exchange(other.m_descriptor, -1))
    {
    }
    Descriptor& operator=(Descriptor other) noexcept
    {
        std::swap(m_descriptor, other.m_descriptor);
        return *this;
    }
    ~Descriptor();

    int get() const { return m_descriptor; }
    explicit operator bool() const { return m_descriptor >= 0; }

private:
    int m_descriptor;
};

// The objection to a file that is not there, where the document may open it.
inline constexpr char kNotThere[] = "cannot be opened";
// The objection to a name that IsUnreadableURL.
inline constexpr char kUnreadableURL[] = "is a URL that Xerces cannot read";

class Location {
public:
    // Where what `source` names lies. A local file is opened, but not for reading, which could block on a
    // pipe or act on a device, and it lies where the kernel found it: no later change to the name moves it.
    explicit Location(const InputSource& source);

    // Why a document at `document` may not open this, or null if it may. It may open a regular file or a URL
    // that lies in its folder or below it, once ".." and links are resolved, and that no other reader could
    // take for another place. A file that is not there is judged by the folder where it would lie.
    const char* objectionFrom(const Location& document) const;
    // False for a local file that is not there, or that the kernel would not find.
    bool isFound() const { return isRemote() || m_file; }

    // What it is, by whatever name it was found: a local file's device and inode, or a URL.
    const std::string& identity() const { return m_identity; }
    bool isRemote() const { return !m_origin.empty(); }
    // 0 for what is not a local file.
    std::size_t fileSize() const { return m_fileSize; }
    // The very file that was found, for reading; nothing if none was.
    Descriptor openForReading() const;

private:
    std::string m_origin; // scheme, host and port; empty for a local file
    std::filesystem::path m_folder;
    std::filesystem::path m_path;
    std::string m_identity;
    Descriptor m_file;
    std::size_t m_fileSize = 0;
    bool m_isRegular = false;
    bool m_isAmbiguous = false;
};
