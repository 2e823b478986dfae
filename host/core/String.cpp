#include "host/String.h"

cStringCoeImpl::cStringCoeImpl(char const* text)
{
    if (text)
        *this = cStringCoeImpl(std::string_view(text));
}

cStringCoeImpl::cStringCoeImpl(std::string_view text)
    : mTerminated(text.size() + 1)
{
    text.copy(mTerminated.data(), text.size());
}

char const* cStringCoeImpl::c_str() const
{
    return mTerminated.empty() ? nullptr : mTerminated.data();
}
