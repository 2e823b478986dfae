#include "Location.h"

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/URLInputSource.hpp>
#include <xercesc/framework/XMLBuffer.hpp>
#include <xercesc/util/XMLURL.hpp>
#include <xercesc/util/XMLUri.hpp>

#include <algorithm>
#include <fcntl.h>
#include <limits>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace std::literals;

constexpr std::size_t npos = std::u16string_view::npos;

// As Xerces decodes the path of a file URL: each escape is one character.
std::string DecodedPath(const XMLURL& url)
{
    std::u16string path;
    for (Text at = url.getPath(); at && *at; ++at) {
        if (*at == u'%' && XMLString::isHex(at[1]) && XMLString::isHex(at[2])) {
            path += static_cast<XMLCh>(std::stoi(std::string(at + 1, at + 3), nullptr, 16));
            at += 2;
        } else {
            path += *at;
        }
    }
    return Transcode(path.c_str());
}

std::u16string_view PathOf(const XMLURL& url)
{
    return url.getPath() ? url.getPath() : u"";
}

// A file URL without a host, or with one that Xerces or its HTTP library takes for this machine.
bool IsLocalFile(const XMLURL& url)
{
    Text host = url.getHost();
    return url.getProtocol() == XMLURL::File
           && (!host || XMLString::compareIStringASCII(host, XMLUni::fgLocalHostString) == 0
               || host == u"127.0.0.1"sv);
}

bool IsHostCharacter(XMLCh c)
{
    return (c < 0x80 && std::isalnum(c)) || c == u'-' || c == u'.' || c == u'_';
}

// Whether another reader of the URL, such as the library that fetches it or the server that answers, could
// take it for another place than Xerces does. Xerces reads user information up to the last '@', and leaves an
// absolute path as it stands. Others end the host at the first '?' or '#', take a backslash for a slash,
// resolve the dot segments that Xerces has kept, or decode an escape before they resolve them.
bool IsAmbiguous(const XMLURL& url)
{
    if (url.getUser() || url.getPassword() || std::u16string_view(url.getURLText()).find(u'\\') != npos)
        return true;
    if (Text host = url.getHost(); host && !std::ranges::all_of(std::u16string_view(host), IsHostCharacter))
        return true;

    // The escapes, and the segments between slashes.
    constexpr std::u16string_view parts[] = {u"%2f", u"%5c", u"%2e", u"%00", u"/./", u"/../"};
    std::u16string path = std::u16string(u"/").append(PathOf(url)).append(u"/");
    std::ranges::transform(path, path.begin(), [](XMLCh c) { return c < 0x80 ? std::tolower(c) : c; });
    return std::ranges::any_of(parts, [&](std::u16string_view part) { return path.find(part) != npos; });
}

std::string OriginOf(const XMLURL& url)
{
    std::string origin = Transcode(url.getProtocolName()).append("://").append(Transcode(url.getHost()));
    std::ranges::transform(origin, origin.begin(), [](unsigned char c) { return std::tolower(c); });
    return origin.append(":").append(std::to_string(url.getPortNum()));
}

// A name for the file that a descriptor holds: opening it opens that file, and as a link it gives the file's
// path, with every link resolved.
std::string OpenedPath(const Descriptor& file)
{
    return "/proc/self/fd/" + std::to_string(file.get());
}

} // namespace

std::unique_ptr<InputSource> SourceFor(Text baseURI, Text systemId)
{
    if (XMLURL url(ParserMemory()); url.setURL(baseURI, systemId, url) && !url.isRelative()) {
        // Xerces would hand 127.0.0.1 to its HTTP library, which reads the path in its own way. (What is
        // ambiguous keeps its host, to be judged as it stands.)
        if (IsLocalFile(url) && !IsAmbiguous(url))
            url.setURL(std::u16string(u"file://").append(PathOf(url)).c_str());
        return MakeSource<URLInputSource>(url);
    }
    if (!baseURI)
        return MakeSource<LocalFileInputSource>(systemId);
    XMLBuffer unescaped(1023, ParserMemory());
    XMLUri::normalizeURI(systemId, unescaped);
    return MakeSource<LocalFileInputSource>(baseURI, unescaped.getRawBuffer());
}

// A scheme is a letter, then letters, digits, '+', '-' and '.'.
bool IsUnreadableURL(Text name)
{
    const std::u16string_view text(name);
    const std::u16string_view scheme = text.substr(0, text.find(u"://"));
    const auto isSchemeCharacter = [](XMLCh c) {
        return c < 0x80 && (std::isalnum(c) || c == u'+' || c == u'-' || c == u'.');
    };
    const bool isScheme = !scheme.empty() && scheme.size() < text.size() && scheme[0] < 0x80
                          && std::isalpha(scheme[0]) && std::ranges::all_of(scheme, isSchemeCharacter);
    XMLURL url(ParserMemory());
    return isScheme && !XMLURL::parse(name, url);
}

Descriptor::~Descriptor()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

std::string NameOf(const InputSource& source)
{
    const auto* urlSource = dynamic_cast<const URLInputSource*>(&source);
    return urlSource && IsLocalFile(urlSource->urlSrc()) ? DecodedPath(urlSource->urlSrc())
                                                         : Transcode(source.getSystemId());
}

Location::Location(const InputSource& source)
{
    const auto* urlSource = dynamic_cast<const URLInputSource*>(&source);
    m_isAmbiguous = urlSource && IsAmbiguous(urlSource->urlSrc());
    if (urlSource && !IsLocalFile(urlSource->urlSrc())) {
        m_origin = OriginOf(urlSource->urlSrc());
        m_path = ("/" / fs::path(DecodedPath(urlSource->urlSrc()))).lexically_normal();
        m_folder = m_path.parent_path();
        m_identity = NameOf(source);
        return;
    }
    // A folder that cannot be resolved stays empty, and holds nothing.
    const fs::path path = NameOf(source);
    std::error_code ignored;
    m_folder = fs::weakly_canonical(path.parent_path(), ignored);
    m_path = m_folder / path.filename();
    m_file = Descriptor(open(path.c_str(), O_PATH | O_CLOEXEC));
    struct stat status {};
    if (!m_file || fstat(m_file.get(), &status) != 0) {
        m_file = Descriptor();
        return;
    }
    m_path = fs::read_symlink(OpenedPath(m_file), ignored);
    m_identity = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    m_isRegular = S_ISREG(status.st_mode);
    m_fileSize = static_cast<std::size_t>(
        std::min<std::uintmax_t>(status.st_size, std::numeric_limits<std::size_t>::max()));
}

const char* Location::objectionFrom(const Location& document) const
{
    const fs::path& folder = document.m_folder;
    constexpr const char* outside = "lies outside the document's folder";
    if (m_isAmbiguous)
        return "could be read in more than one way";
    if (m_origin != document.m_origin)
        return outside;
    if (folder.empty() || std::ranges::mismatch(folder, m_path).in1 != folder.end())
        return outside;
    if (!isFound())
        return kNotThere;
    // Reading a named pipe or a device could block for ever.
    if (!isRemote() && !m_isRegular)
        return "is not a regular file";
    return nullptr;
}

// The kernel opens the file that the descriptor holds, whatever its name is now.
Descriptor Location::openForReading() const
{
    return m_file ? Descriptor(open(OpenedPath(m_file).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY))
                  : Descriptor();
}
