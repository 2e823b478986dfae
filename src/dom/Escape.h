// Puts text into XML so that a parser reads back the same characters.
#pragma once

#include "Xerces.h"

#include <string>
#include <string_view>

// Where the text goes. Each place has its own characters that must become references.
enum class Place {
    Content,        // text between tags
    AttributeValue, // in double quotes
    EntityValue,    // an entity's replacement text, in double quotes
    Literal,        // a comment, processing instruction or CDATA section, which can hold no reference
};

// Each appends to a std::u16string or a ManagedString.

// Appends `text`, or gives false if it holds what XML cannot express there: a character that the version
// forbids, or one that the parser would change and that no reference can stand for.
template <class String>
bool AppendEscaped(String& out, std::u16string_view text, Place place, bool isXml11);

// Appends ` PUBLIC "id" "system"`, ` SYSTEM "system"` or, for a notation, ` PUBLIC "id"`; or nothing. A
// missing system identifier is null, and an empty one "".
template <class String>
void AppendExternalId(String& out, Text publicId, Text systemId);

// A declaration of an entity as the parser reads it: one with a value is internal, one without external.
struct EntityDeclaration {
    std::u16string_view name;
    bool isParameter = false;
    Text publicId = nullptr;
    Text systemId = nullptr; // Xerces keeps an empty system literal as none
    Text notation = nullptr;
    Text value = nullptr;
};

// Appends `<!ENTITY name "value">`, or the external identifiers and the notation of one that is external.
// Gives false where the value holds what XML cannot express.
template <class String>
bool AppendDeclaration(String& out, const EntityDeclaration& entity, bool isXml11);

inline std::u16string_view View(Text text)
{
    return text ? text : u"";
}
