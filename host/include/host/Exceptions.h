// The framework's exception types. None of them is a std::exception.
#pragma once

#include "host/String.h"

#pragma GCC visibility push(default)

namespace nException {

// The root of the framework's exceptions.
class i {
public:
    virtual ~i() = default;
    virtual char const* vText() const = 0;
};

// The base of whatever carries a message. Its own message is empty.
class iMessage : public i {
public:
    char const* vText() const override;
};

} // namespace nException

namespace n_debug {

// An internal fault of a module. vText() names the kind of fault.
class iBrokenModuleException : public nException::iMessage {
public:
    char const* vText() const override;
    virtual cStringCoeImpl vLogText() const = 0;
    virtual cStringCoeImpl vScriptText() const = 0;

protected:
    explicit iBrokenModuleException(char const* kind = "");

private:
    cStringCoeImpl mKind;
};

// All that the two thrown classes hold: they differ in their type alone.
class cDescribedFault : public iBrokenModuleException {
public:
    cStringCoeImpl vLogText() const override;
    cStringCoeImpl vScriptText() const override;

protected:
    cDescribedFault(char const* kind, cStringCoeImpl logText, cStringCoeImpl scriptText);

private:
    cStringCoeImpl mLogText;
    cStringCoeImpl mScriptText;
};

// Code ran that should never be reached.
class cBrokenModuleException : public cDescribedFault {
public:
    cBrokenModuleException(cStringCoeImpl const& logText, cStringCoeImpl const& scriptText);
};

// A caller broke the contract of what it called.
class cIllegalUsageException : public cDescribedFault {
public:
    cIllegalUsageException(cStringCoeImpl const& logText, cStringCoeImpl const& scriptText);
};

} // namespace n_debug

// The exception of the host's utility classes.
class RWxmsg {
public:
    explicit RWxmsg(char const* text);
    virtual ~RWxmsg() = default;
    virtual char const* vText() const;

private:
    cStringCoeImpl mText;
};

#pragma GCC visibility pop
