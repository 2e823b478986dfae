#include "host/Exceptions.h"

#include <utility>

char const* nException::iMessage::vText() const
{
    return "";
}

namespace n_debug {

iBrokenModuleException::iBrokenModuleException(char const* kind)
    : mKind(kind)
{
}

char const* iBrokenModuleException::vText() const
{
    return mKind.c_str();
}

cDescribedFault::cDescribedFault(char const* kind, cStringCoeImpl logText, cStringCoeImpl scriptText)
    : iBrokenModuleException(kind)
    , mLogText(std::move(logText))
    , mScriptText(std::move(scriptText))
{
}

cStringCoeImpl cDescribedFault::vLogText() const
{
    return mLogText;
}

cStringCoeImpl cDescribedFault::vScriptText() const
{
    return mScriptText;
}

cBrokenModuleException::cBrokenModuleException(cStringCoeImpl const& logText,
                                               cStringCoeImpl const& scriptText)
    : cDescribedFault("broken module", logText, scriptText)
{
}

cIllegalUsageException::cIllegalUsageException(cStringCoeImpl const& logText,
                                               cStringCoeImpl const& scriptText)
    : cDescribedFault("illegal usage", logText, scriptText)
{
}

} // namespace n_debug

RWxmsg::RWxmsg(char const* text)
    : mText(text)
{
}

char const* RWxmsg::vText() const
{
    return mText.c_str();
}
