// The Xerces DOM, and the few words that the module adds to it.
#pragma once

#include <xercesc/dom/DOM.hpp>

#include <memory>
#include <string>

using namespace xercesc;

// NUL-terminated UTF-16, as both Xerces and the engine hold it.
using Text = const XMLCh*;

// Xerces recurses once for each level of a tree, on up to 128 bytes of stack. It is never given more levels
// than this.
inline constexpr std::size_t kMaxDepth = 4096;

// Holds a Xerces object that is given back with release().
struct CallRelease {
    void operator()(auto* object) const { object->release(); }
};
template <class T>
using Released = std::unique_ptr<T, CallRelease>;

// The text in the local code page, for the log and for file names.
inline std::string Transcode(Text text)
{
    const auto release = [](char* bytes) { XMLString::release(&bytes, XMLPlatformUtils::fgMemoryManager); };
    const std::unique_ptr<char, decltype(release)> bytes(
        XMLString::transcode(text, XMLPlatformUtils::fgMemoryManager));
    return bytes ? bytes.get() : "";
}
