// The host's string type, in which texts pass between the host and its modules.
#pragma once

#include <string_view>
#include <vector>

#pragma GCC visibility push(default)

// Owns a copy of a text, or holds no text at all, which is not the same as an empty one.
class cStringCoeImpl {
public:
    cStringCoeImpl() = default;
    cStringCoeImpl(char const* text);
    explicit cStringCoeImpl(std::string_view text);

    // Null when the string was made from a null pointer, or from nothing.
    char const* c_str() const;

private:
    std::vector<char> mTerminated;
};

#pragma GCC visibility pop
