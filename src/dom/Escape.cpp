#include "Escape.h"

#include <xercesc/util/XMLChar.hpp>

#include <algorithm>

namespace {

// Needs no thought in any place or version.
bool IsPlain(char16_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return c != u'&' && c != u'<' && c != u'>' && c != u'"' && c != u'%';
    return (c >= 0xA0 && c < 0xD800 && c != 0x2028) || (c >= 0xE000 && c < 0xFFFE);
}

// "&name;" at the start of `text`, which a replacement text holds as a reference, and which is written as it
// stands. Anything else is safe behind a reference for "&", so a doubt costs only looks.
bool StartsEntityReference(std::u16string_view text, bool isXml11)
{
    const auto isNameChar = isXml11 ? XMLChar1_1::isNameChar : XMLChar1_0::isNameChar;
    std::size_t end = 1;
    while (end < text.size() && isNameChar(text[end], 0))
        ++end;
    const XMLCh* name = text.data() + 1;
    return end < text.size() && text[end] == u';'
           && (isXml11 ? XMLChar1_1::isValidName(name, end - 1) : XMLChar1_0::isValidName(name, end - 1));
}

template <class String>
void AppendReference(String& out, char16_t c)
{
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    char16_t digits[4];
    std::size_t count = 0;
    do
        digits[count++] = kDigits[c % 16];
    while (c /= 16);
    out.append(u"&#x");
    while (count > 0)
        out.push_back(digits[--count]);
    out.push_back(u';');
}

// Writes the character that begins `rest`, which is not plain. Gives how many units it took, 0 if it cannot.
template <class String>
std::size_t AppendSpecial(String& out, std::u16string_view rest, Place place, bool isXml11)
{
    const char16_t c = rest.front();
    const bool isText = place == Place::Content || place == Place::AttributeValue;
    const auto replace = [&](std::u16string_view replacement) {
        out.append(replacement);
        return 1;
    };
    const auto refer = [&] {
        AppendReference(out, c);
        return 1;
    };
    switch (c) {
    case u'&':
        if (isText)
            return replace(u"&amp;");
        if (place == Place::EntityValue && !StartsEntityReference(rest, isXml11))
            return refer();
        break;
    case u'<':
        if (isText)
            return replace(u"&lt;");
        break;
    case u'>':
        if (place == Place::Content)
            return replace(u"&gt;");
        break;
    case u'"':
        if (place == Place::AttributeValue)
            return replace(u"&quot;");
        if (place == Place::EntityValue)
            return refer();
        break;
    case u'%':
        if (place == Place::EntityValue)
            return refer();
        break;
    case u'\t':
    case u'\n':
        // An attribute's value turns them into spaces.
        if (place == Place::AttributeValue)
            return refer();
        break;
    default: {
        // The parser turns these into a newline, and XML 1.1 allows the others only as references.
        const bool isNewline = c == u'\r' || (isXml11 && (c == 0x85 || c == 0x2028));
        const bool isRestricted = isXml11 && c != 0 && (c < 0x20 || (c >= 0x7F && c < 0xA0));
        if (isNewline || isRestricted)
            return place == Place::Literal ? 0 : refer();
        if (c >= 0xD800 && c < 0xDC00 && rest.size() > 1 && rest[1] >= 0xDC00 && rest[1] < 0xE000) {
            out.append(rest.substr(0, 2));
            return 2;
        }
        if (c < 0x20 || (c >= 0xD800 && c < 0xE000) || c >= 0xFFFE)
            return 0;
    }
    }
    out.push_back(c);
    return 1;
}

} // namespace

template <class String>
bool AppendEscaped(String& out, std::u16string_view text, Place place, bool isXml11)
{
    while (!text.empty()) {
        const auto special = std::ranges::find_if_not(text, IsPlain);
        const std::size_t plain = special - text.begin();
        out.append(text.substr(0, plain));
        if (special == text.end())
            break;
        const std::size_t taken = AppendSpecial(out, text.substr(plain), place, isXml11);
        if (taken == 0)
            return false;
        text.remove_prefix(plain + taken);
    }
    return true;
}

template <class String>
void AppendExternalId(String& out, Text publicId, Text systemId)
{
    // An empty system literal is a literal still. Xerces gives an empty public identifier for a missing one.
    if (publicId && *publicId)
        out.append(u" PUBLIC \"").append(publicId).append(1, u'"');
    else if (systemId)
        out.append(u" SYSTEM");
    if (systemId) {
        // A public identifier cannot hold a double quote, but a system literal can.
        const std::u16string_view system = systemId;
        const char16_t quote = system.find(u'"') == system.npos ? u'"' : u'\'';
        out.append(1, u' ').append(1, quote).append(system).append(1, quote);
    }
}

template <class String>
bool AppendDeclaration(String& out, const EntityDeclaration& entity, bool isXml11)
{
    out.append(entity.isParameter ? u"<!ENTITY % " : u"<!ENTITY ").append(entity.name);
    AppendExternalId(out, entity.publicId, entity.systemId || entity.value ? entity.systemId : u"");
    if (entity.notation)
        out.append(u" NDATA ").append(entity.notation);
    if (entity.value) {
        out.append(u" \"");
        if (!AppendEscaped(out, entity.value, Place::EntityValue, isXml11))
            return false;
        out.push_back(u'"');
    }
    out.push_back(u'>');
    return true;
}

template bool AppendEscaped(std::u16string&, std::u16string_view, Place, bool);
template bool AppendEscaped(ManagedString&, std::u16string_view, Place, bool);
template void AppendExternalId(std::u16string&, Text, Text);
template void AppendExternalId(ManagedString&, Text, Text);
template bool AppendDeclaration(std::u16string&, const EntityDeclaration&, bool);
template bool AppendDeclaration(ManagedString&, const EntityDeclaration&, bool);
