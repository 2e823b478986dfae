// Tagged values, numbers and strings.
#include "Context.h"

#include <js/CharacterEncoding.h>
#include <js/Conversions.h>
#include <js/String.h>
#include <mozilla/FloatingPoint.h>

#include <string_view>

namespace engine {
namespace {

bool holdsLoneSurrogate(std::u16string_view chars)
{
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const bool high = chars[i] >= 0xD800 && chars[i] < 0xDC00;
        if (high && i + 1 < chars.size() && chars[i + 1] >= 0xDC00 && chars[i + 1] < 0xE000)
            ++i;
        else if (chars[i] >= 0xD800 && chars[i] < 0xE000)
            return true;
    }
    return false;
}

} // namespace

jsval toClassic(Context& context, const JS::Value& value)
{
    using namespace classic;
    if (value.isString())
        return STRING_TO_JSVAL(context.hold(value).asString());
    if (value.isNumber()) {
        if (jsint i = 0; mozilla::NumberIsInt32(value.toNumber(), &i) && INT_FITS_IN_JSVAL(i))
            return INT_TO_JSVAL(i);
        return DOUBLE_TO_JSVAL(JS_NewDouble(context.handle(), value.toNumber()));
    }
    if (value.isBoolean())
        return BOOLEAN_TO_JSVAL(value.toBoolean());
    if (value.isNullOrUndefined())
        return value.isNull() ? JSVAL_NULL : JSVAL_VOID;
    return OBJECT_TO_JSVAL(context.hold(value).asObject());
}

} // namespace engine

namespace classic {

using engine::Cell;
using engine::Context;
using engine::ContextHandle;
using engine::StringHandle;

jsdouble* JS_NewDouble(ContextHandle cx, jsdouble d)
{
    Cell& cell = Context::behind(cx).hold(JS::NumberValue(JS::CanonicalizeNaN(d)));
    cell.number = d;
    return &cell.number;
}

StringHandle JS_NewStringCopyN(ContextHandle cx, const char* bytes, std::size_t length)
{
    Context& context = Context::behind(cx);
    // Bytes that are not UTF-8, as in a file's name, become U+FFFD.
    JS::UniqueTwoByteChars chars(JS::LossyUTF8CharsToNewTwoByteCharsZ(
                                     context.cx(), JS::UTF8Chars(bytes, length), &length, js::MallocArena)
                                     .get());
    return chars ? context.hold(::JS_NewUCStringCopyN(context.cx(), chars.get(), length)) : nullptr;
}

StringHandle JS_NewUCStringCopyZ(ContextHandle cx, const jschar* chars)
{
    Context& context = Context::behind(cx);
    return context.hold(::JS_NewUCStringCopyZ(context.cx(), reinterpret_cast<const char16_t*>(chars)));
}

StringHandle JS_ValueToString(ContextHandle cx, jsval v)
{
    if (JSVAL_IS_STRING(v))
        return JSVAL_TO_STRING(v);
    Context& context = Context::behind(cx);
    const JS::RootedValue value(context.cx(), engine::fromClassic(v));
    StringHandle string = context.hold(JS::ToString(context.cx(), value));
    if (string)
        Cell::of(string).unrooted = true;
    return string;
}

jschar* JS_GetStringChars(StringHandle str)
{
    Cell& cell = Cell::of(str);
    if (!cell.chars)
        cell.chars = JS_CopyStringCharsZ(cell.runtime->cx(), cell.value.toString());
    return reinterpret_cast<jschar*>(cell.chars.get());
}

std::size_t JS_GetStringLength(StringHandle str)
{
    return ::JS_GetStringLength(Cell::of(str).value.toString());
}

char* JS_GetStringBytes(StringHandle str)
{
    Cell& cell = Cell::of(str);
    if (cell.bytes)
        return cell.bytes.get();

    const jschar* copy = JS_GetStringChars(str);
    if (!copy)
        return nullptr;
    const std::u16string_view chars(reinterpret_cast<const char16_t*>(copy),
                                    classic::JS_GetStringLength(str));
    JSContext* cx = cell.runtime->cx();
    const JS::RootedString string(cx, engine::holdsLoneSurrogate(chars) ? JS_GetEmptyString(cx)
                                                                        : cell.value.toString());
    cell.bytes = JS_EncodeStringToUTF8(cx, string);
    return cell.bytes.get();
}

} // namespace classic
