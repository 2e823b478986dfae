#include "Location.h"

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/URLInputSource.hpp>
#include <xercesc/framework/XMLBuffer.hpp>
#include <xercesc/util/XMLURL.hpp>
#include <xercesc/util/XMLUri.hpp>

#include <algorithm>
#include <limits>

namespace fs = std::filesystem;

namespace {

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

bool IsLocalFile(const XMLURL& url)
{
    return url.getProtocol() == XMLURL::File
           && (!url.getHost()
               || XMLString::compareIStringASCII(url.getHost(), XMLUni::fgLocalHostString) == 0);
}

std::string OriginOf(const XMLURL& url)
{
    std::string origin = Transcode(url.getProtocolName()).append("://").append(Transcode(url.getHost()));
    std::ranges::transform(origin, origin.begin(), [](unsigned char c) { return std::tolower(c); });
    return origin.append(":").append(std::to_string(url.getPortNum()));
}

} // namespace

std::unique_ptr<InputSource> SourceFor(Text baseURI, Text systemId)
{
    if (XMLURL url; url.setURL(baseURI, systemId, url) && !url.isRelative())
        return std::make_unique<URLInputSource>(url);
    if (!baseURI)
        return std::make_unique<LocalFileInputSource>(systemId);
    XMLBuffer unescaped;
    XMLUri::normalizeURI(systemId, unescaped);
    return std::make_unique<LocalFileInputSource>(baseURI, unescaped.getRawBuffer());
}

Location::Location(const InputSource& source)
{
    const auto* urlSource = dynamic_cast<const URLInputSource*>(&source);
    fs::path path = urlSource ? DecodedPath(urlSource->urlSrc()) : Transcode(source.getSystemId());
    if (urlSource && !IsLocalFile(urlSource->urlSrc())) {
        m_origin = OriginOf(urlSource->urlSrc());
        // Some servers take a backslash for a slash.
        std::string text = "/" / path;
        std::ranges::replace(text, '\\', '/');
        m_path = fs::path(text).lexically_normal();
        m_folder = m_path.parent_path();
        return;
    }
    // A path that cannot be resolved stays empty, and is within nothing.
    std::error_code ignored;
    m_path = fs::weakly_canonical(path, ignored);
    m_folder = fs::weakly_canonical(path.parent_path(), ignored);
}

bool Location::isWithinFolderOf(const Location& document) const
{
    const fs::path& folder = document.m_folder;
    return m_origin == document.m_origin && !folder.empty()
           && std::ranges::mismatch(folder, m_path).in1 == folder.end();
}

std::size_t Location::fileSize() const
{
    std::error_code error;
    const std::uintmax_t size = m_origin.empty() ? fs::file_size(m_path, error) : 0;
    return error ? 0
                 : static_cast<std::size_t>(
                     std::min<std::uintmax_t>(size, std::numeric_limits<std::size_t>::max()));
}
