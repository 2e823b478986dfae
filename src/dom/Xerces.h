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

// Allocates from a Xerces memory manager, so that what the module keeps for a parse counts as the parse's.
template <class T>
struct ManagedAllocator {
    using value_type = T;

    explicit ManagedAllocator(MemoryManager* manager)
        : manager(manager)
    {
    }
    template <class U>
    ManagedAllocator(const ManagedAllocator<U>& other)
        : manager(other.manager)
    {
    }

    T* allocate(std::size_t count) { return static_cast<T*>(manager->allocate(count * sizeof(T))); }
    void deallocate(T* block, std::size_t) { manager->deallocate(block); }
    bool operator==(const ManagedAllocator&) const = default;

    MemoryManager* manager;
};
using ManagedString = std::basic_string<char16_t, std::char_traits<char16_t>, ManagedAllocator<char16_t>>;

// The text in the local code page, for the log and for file names.
inline std::string Transcode(Text text)
{
    const auto release = [](char* bytes) { XMLString::release(&bytes, XMLPlatformUtils::fgMemoryManager); };
    const std::unique_ptr<char, decltype(release)> bytes(
        XMLString::transcode(text, XMLPlatformUtils::fgMemoryManager));
    return bytes ? bytes.get() : "";
}
