// The text of a record: how each kind of value is written, the guard around every insertion, and
// the deprecated formatter.
#pragma once

#include "Position.h"
#include "host/Logger.h"

#include <cstdint>
#include <exception>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>

#pragma GCC visibility push(default)

// Passes a type as an argument.
template <class T>
struct _typer_c {};

namespace nDeductionOrder_qor {

// A pointer to this marks the overload of the lowest rank.
template <class>
struct iLow_qor {};

} // namespace nDeductionOrder_qor

// What the text writer sees of any output stream.
template <class>
using cOStringStreamFinal_templatedef = std::ostream;

template <class>
class cOStringStreamX2_templatedef : public std::ostringstream {
public:
    std::string str() const { return std::ostringstream::str(); }
};

class iEnumValueReflection_debug {
public:
    virtual std::int32_t vInterpret_iEnumValueReflection_debug() const = 0;

protected:
    ~iEnumValueReflection_debug() = default;
};

// Shows a value of an enumeration as "Enum:" and its number.
template <class Enum>
class ecEnumValueReflection_debug final : public iEnumValueReflection_debug {
public:
    explicit ecEnumValueReflection_debug(Enum value)
        : mValue(static_cast<std::int32_t>(value))
    {
    }

    std::int32_t vInterpret_iEnumValueReflection_debug() const override { return mValue; }

    friend std::ostream& operator<<(std::ostream& stream, ecEnumValueReflection_debug const& reflection)
    {
        return stream << "Enum:" << reflection.mValue;
    }

private:
    std::int32_t mValue;
};

namespace nOperatorShift_qor {

// Writes a NUL-terminated text, which may be null.
template <class Stream, class T>
void egPointerOrArrayImpl(nDeductionOrder_qor::iLow_qor<yUnknown>* /*rank*/, Stream& stream, T value,
                          T const& /*original*/, _typer_c<T> const& /*type*/)
{
    stream << (value ? value : "<NullChar*>");
}

// Writes a value of any kind the way the log shows it.
template <class T>
void egWrite(cOStringStreamFinal_templatedef<void>& stream, T const& value)
{
    if constexpr (std::is_convertible_v<T const&, char const*>) {
        char const* const text = value;
        egPointerOrArrayImpl(nullptr, stream, text, text, _typer_c<char const*>{});
    } else {
        stream << value;
    }
}

// A string without a text spoils the stream: nothing more is written to it.
inline void egWrite(cOStringStreamFinal_templatedef<void>& stream, cStringCoeImpl const& value)
{
    if (char const* const text = value.c_str())
        stream << text;
    else
        stream.setstate(std::ios_base::badbit);
}

} // namespace nOperatorShift_qor

namespace nLog {

namespace nImplementation_qor {

// Reports the exception that is being handled, and leaves a marker for it in the text.
// Throws only if a report or a write of the outer handlers does.
[[gnu::cold]] inline void gMarkFailedValue(std::ostream& stream)
{
    using n_debug::nCoreError::gReport;
    try {
        try {
            gReport("Log expression parse throws");
        } catch (...) {
            gReport("core error message throws", false);
        }
        try {
            stream << "<expression parse throws>";
        } catch (...) {
            gReport("Log expression parse throws again");
        }
        throw;
    } catch (std::exception const& exception) {
        gReport("Log expression parse threw");
        stream << "(";
        nOperatorShift_qor::egWrite(stream, exception.what());
        stream << ")";
    } catch (...) {
        gReport("Log expression parse threw");
        stream << "(...)";
    }
}

} // namespace nImplementation_qor

// The inserter: a value that fails costs its own text, not the record.
template <class T>
struct cLoggerCollector_fOperatorShiftImpl_ {
    [[gnu::noinline]] static void _(cStreamCollector& stream, T const& value)
    {
        try {
            nOperatorShift_qor::egWrite(stream, value);
        } catch (...) {
            nImplementation_qor::gMarkFailedValue(stream);
        }
    }
};

// One inserter serves the literals of every length.
template <std::size_t Length>
struct cLoggerCollector_fOperatorShiftImpl_<char[Length]>
    : cLoggerCollector_fOperatorShiftImpl_<char const*> {};

namespace nDeprecated1::nImplementation_qor {

// Takes a format in the style of printf but substitutes nothing: the format and each argument are
// written as they are, each followed by a TAB.
struct gFormatString_ {
    template <class Format, class... Arguments>
    static cStringCoeImpl _(Format const& format, Arguments const&... arguments)
    {
        cStream stream;
        if (sizeof...(arguments) == 0 || zFormatStringType_patch::gHasRegular()) {
            hgWriteField(stream, format);
            (hgWriteField(stream, arguments), ...);
        }
        return stream.fGetString();
    }

private:
    static void hgWriteField(cStream& stream, auto const& value)
    {
        nOperatorShift_qor::egWrite(stream, value);
        stream << '\t';
    }
};

} // namespace nDeprecated1::nImplementation_qor

} // namespace nLog

#pragma GCC visibility pop
