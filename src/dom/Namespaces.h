// The namespace declarations of each start tag, and the prefix that each name in it is written with. One rule
// decides them: an element's names need bindings; a declaration that it has is kept unless it contradicts
// one of them; and what they need and is not in force is declared, just before the first name that needs it.
// A declaration that the document type gives the tag is in force there unless the tag declares its prefix.
// It knows nothing of Xerces, so that it can be tried on names alone.
#pragma once

#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

inline constexpr std::u16string_view kXmlNamespace = u"http://www.w3.org/XML/1998/namespace";
inline constexpr std::u16string_view kXmlnsNamespace = u"http://www.w3.org/2000/xmlns/";

// The name of an element or an attribute. One of DOM Level 1 has no local name, and is written as it stands.
struct Name {
    std::u16string_view name;
    std::u16string_view prefix;
    std::u16string_view localName;
    std::u16string_view uri;

    bool isLevel1() const { return localName.empty(); }
};

struct Binding {
    std::u16string_view prefix; // "" for the default namespace
    std::u16string_view uri;    // "" for none
};

// An attribute of a start tag: a declaration (named xmlns or xmlns:...), or any other.
struct TagAttribute {
    Name name;
    std::u16string_view value; // what a declaration binds
    std::u16string_view
        preferred;         // a prefix under which the document type gives a default of this local name
    bool isWritten = true; // false for a default that the document type gives again, which is left out: a
                           // declaration binds as one that it gives, any other name needs its binding
};

class Namespaces {
public:
    // What a start tag writes after the element's name, in order: a declaration of `prefix` for `uri`, or an
    // attribute under `prefix` (empty where its name is written as it stands or has no namespace).
    struct Item {
        const TagAttribute* attribute; // null for a declaration
        std::u16string_view prefix;
        std::u16string_view uri;
    };

    Namespaces();

    // Plans the start tag of an element, inside those opened and not closed. `needs` are bindings that must
    // hold on it besides those of its names, and `given` those that the document type declares on it unless
    // it declares their prefixes itself. Gives false where no prefix can be found for an attribute.
    bool open(const Name& element, std::span<const TagAttribute> attributes, std::span<const Binding> needs,
              std::span<const Binding> given);
    // For a text that is read without namespaces, where every name is written as it stands.
    void openAsTheyStand(std::span<const TagAttribute> attributes);
    void close();
    const std::vector<Item>& items() const { return m_items; }

    // The namespace that a prefix is bound to, in the text so far or outside the last element opened; null if
    // it is bound to none. The default namespace is "" where nothing declares it.
    const std::u16string_view* find(std::u16string_view prefix) const { return lookUp(prefix, false); }
    const std::u16string_view* findOutside(std::u16string_view prefix) const { return lookUp(prefix, true); }

private:
    static constexpr std::size_t kNone = -1;

    struct Entry {
        Binding binding;
        std::size_t shadowed;          // the entry of the same prefix that this one hides, or kNone
        std::size_t sameUri;           // the one before with the same namespace, or kNone
        const TagAttribute* source;    // the declaration that binds it, or null
        bool isNeeded = false;         // by a name, so nothing here may change it
        bool isDeclared = false;       // by the text, written or given by the document type
        bool isWritten = false;        // its declaration is among the items, or the document type gives it
        bool isGivenOtherwise = false; // the document type gives a declaration that contradicts it
        bool isForLevel1 = false;      // declared by a name of DOM Level 1, and so holds for those inside
    };

    const std::u16string_view* lookUp(std::u16string_view prefix, bool isOutside) const;
    std::size_t inForce(std::u16string_view prefix) const; // the entry of the binding, or kNone
    Entry* here(std::u16string_view prefix);
    Entry& add(Binding binding);
    void need(Binding binding);
    bool bindAttribute(const TagAttribute& attribute, std::size_t index);
    void choose(std::size_t index, std::u16string_view prefix, std::u16string_view uri);
    bool fits(std::u16string_view prefix, const TagAttribute& attribute) const;
    std::u16string_view boundPrefix(std::u16string_view uri) const;
    std::u16string_view madePrefix(const TagAttribute& attribute);
    void declare(const TagAttribute& declaration);
    void give(Binding binding);
    void writeDeclaration(std::u16string_view prefix);

    std::vector<Entry> m_entries;
    std::unordered_map<std::u16string_view, std::size_t> m_inForce; // by prefix, kNone where none
    std::unordered_map<std::u16string_view, std::size_t> m_lastOfUri;
    struct Level {
        std::size_t start;
        unsigned nextMade; // the number of the next prefix to make, "ns1" and so on
    };
    std::vector<Level> m_levels;
    std::vector<Item> m_items;
    std::vector<std::u16string_view> m_chosen; // the prefix of each attribute of the tag being planned
    std::unordered_multimap<std::u16string_view, std::u16string_view> m_level1Names; // local name to prefix
    std::deque<std::u16string> m_madePrefixes;
};

// Whether XML binds `prefix` to `uri` otherwise, or forbids binding it so: only "xml" belongs to its
// namespace, and nothing to "xmlns" or to the namespace of declarations.
bool IsReserved(std::u16string_view prefix, std::u16string_view uri);

// Whether an attribute of this name declares a prefix, and which one ("" for the default namespace).
bool IsDeclaration(std::u16string_view name);
std::u16string_view DeclaredPrefix(std::u16string_view name);
