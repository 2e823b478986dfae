#include "Serializer.h"

#include "Escape.h"
#include "InternalSubset.h"
#include "Namespaces.h"
#include "Walk.h"
#include "XercesInternals.h"

#include <xercesc/framework/XMLFormatter.hpp>

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr XMLCh kWithNamespaces[] = u"xmlparser-with-namespaces";

// As deep as the parser lets entities nest.
constexpr std::size_t kMaxNesting = 256;

// Thrown where a node holds what XML cannot express.
struct Unwritable {};

bool IsHighHalf(char16_t c)
{
    return c >= 0xD800 && c < 0xDC00;
}

Name NameOf(const DOMNode& node)
{
    return {View(node.getNodeName()), View(node.getPrefix()), View(node.getLocalName()),
            View(node.getNamespaceURI())};
}

bool IsXercesCopy(const DOMAttr& attribute)
{
    return !attribute.getSpecified() && View(attribute.getNamespaceURI()) == kXmlNamespace
           && View(attribute.getPrefix()) != u"xml";
}

// The character that a reference of this name stands for, by its number or as a predefined entity, which no
// document type declares otherwise; 0 for a reference to another entity.
char32_t ReferredCharacter(std::u16string_view name)
{
    constexpr std::pair<std::u16string_view, char16_t> kPredefined[] = {
        {u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"apos", u'\''}, {u"quot", u'"'}};
    for (const auto& [entity, c] : kPredefined) {
        if (name == entity)
            return c;
    }
    if (!name.starts_with(u'#'))
        return 0;
    const bool isHex = name.size() > 1 && name[1] == u'x';
    char32_t code = 0;
    for (const char16_t digit : name.substr(isHex ? 2 : 1))
        code = code * (isHex ? 16 : 10) + (digit <= u'9' ? digit - u'0' : (digit | 0x20) - u'a' + 10);
    return code;
}

// A name as prefix and local part, split at its first colon. One that starts with a colon has no prefix and
// stays whole, so that it is not taken for the name without that colon.
struct QualifiedName {
    std::u16string_view prefix;
    std::u16string_view localName;

    auto operator<=>(const QualifiedName&) const = default;
};

QualifiedName Split(std::u16string_view name)
{
    const std::size_t colon = name.find(u':');
    return colon == name.npos || colon == 0 ? QualifiedName{u"", name}
                                            : QualifiedName{name.substr(0, colon), name.substr(colon + 1)};
}

// An attribute as a reader knows it: by its namespace and local name, or by the name that it takes as it
// stands, and its value.
struct ReadAttribute {
    bool isAsItStands;
    std::u16string_view uri; // or the prefix of a name as it stands
    std::u16string_view name;
    std::u16string_view value;

    auto operator<=>(const ReadAttribute&) const = default;
};

// Writes the nodes that an element can hold, and a document.
class Writer {
public:
    Writer(std::u16string& text, bool isXml11)
        : m_text(text)
        , m_isXml11(isXml11)
    {
    }

    // Walks the subtree without recursing, however deep it is.
    void write(const DOMNode& root)
    {
        m_root = &root;
        m_isDocument = root.getNodeType() == DOMNode::DOCUMENT_NODE;
        const DOMDocument* document =
            m_isDocument ? static_cast<const DOMDocument*>(&root) : root.getOwnerDocument();
        const DOMElement* top = document ? document->getDocumentElement() : nullptr;
        // A document read without namespaces writes every name as it stands, and so reads it back.
        m_hasNamespaces = document && document->getUserData(kWithNamespaces);
        if (m_isDocument && !top)
            throw Unwritable();

        const DOMNode* node = &root;
        while (true) {
            if (const DOMNode* child = start(*node)) {
                m_open.push_back(node);
                node = child;
                continue;
            }
            end(*node, false);
            while (!m_open.empty() && !node->getNextSibling()) {
                node = m_open.back();
                m_open.pop_back();
                end(*node, true);
            }
            if (m_open.empty())
                return;
            node = node->getNextSibling();
        }
    }

private:
    // Writes what comes before the node's children, and gives the first of them to write.
    const DOMNode* start(const DOMNode& node)
    {
        const DOMNode::NodeType type = node.getNodeType();
        if (type != DOMNode::TEXT_NODE)
            endTextRun();
        // A document holds no text or reference outside its element.
        if ((type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE
             || type == DOMNode::ENTITY_REFERENCE_NODE)
            && isInDocument())
            throw Unwritable();
        switch (type) {
        case DOMNode::DOCUMENT_NODE: declaration(static_cast<const DOMDocument&>(node)); break;
        case DOMNode::ELEMENT_NODE: startTag(static_cast<const DOMElement&>(node)); break;
        case DOMNode::TEXT_NODE: escapedText(View(node.getNodeValue()), Place::Content); break;
        case DOMNode::CDATA_SECTION_NODE: cdata(node.getNodeValue()); break;
        case DOMNode::ENTITY_REFERENCE_NODE: contentReference(node); return nullptr;
        case DOMNode::PROCESSING_INSTRUCTION_NODE:
            instruction(node.getNodeName(), node.getNodeValue());
            break;
        case DOMNode::COMMENT_NODE: comment(node.getNodeValue()); break;
        case DOMNode::DOCUMENT_TYPE_NODE: doctype(static_cast<const DOMDocumentType&>(node)); break;
        default: break;
        }
        return node.getFirstChild();
    }

    void end(const DOMNode& node, bool hadChildren)
    {
        if (node.getNodeType() != DOMNode::ELEMENT_NODE && &node != m_root)
            return;
        endTextRun();
        if (node.getNodeType() != DOMNode::ELEMENT_NODE)
            return;
        if (hadChildren)
            put(u"</", node.getNodeName(), u">");
        else
            m_text.append(u"/>");
        m_namespaces.close();
    }

    // Any version but XML 1.1 is written as 1.0, also one that a damaged declaration left empty.
    void declaration(const DOMDocument& document)
    {
        m_text.append(m_isXml11 ? u"<?xml version=\"1.1\"" : u"<?xml version=\"1.0\"");
        m_text.append(u" encoding=\"UTF-16\" standalone=\"");
        m_text.append(document.getXmlStandalone() ? u"yes\" ?>" : u"no\" ?>");
    }

    // Whether the node that is being started stands outside the document's element, beside it.
    bool isInDocument() const { return m_isDocument && m_open.size() == 1; }

    // Adjacent texts read back as one, so a character may be split between two of them: the first half waits
    // for the text that follows.
    void escapedText(std::u16string_view text, Place place)
    {
        if (m_half && !text.empty()) {
            if (text.front() < 0xDC00 || text.front() >= 0xE000)
                throw Unwritable();
            m_text.push_back(std::exchange(m_half, 0));
            m_text.push_back(text.front());
            text.remove_prefix(1);
        }
        if (!text.empty() && IsHighHalf(text.back())) {
            if (m_half)
                throw Unwritable();
            m_half = text.back();
            text.remove_suffix(1);
        }
        escaped(text, place);
    }
    void endTextRun()
    {
        if (m_half)
            throw Unwritable();
    }

    // A document declares its type before its element.
    void doctype(const DOMDocumentType& doctype)
    {
        for (const DOMNode* before = doctype.getPreviousSibling(); before && isInDocument();
             before = before->getPreviousSibling()) {
            if (before->getNodeType() == DOMNode::ELEMENT_NODE)
                throw Unwritable();
        }
        put(u"<!DOCTYPE ", doctype.getName(), u"");
        AppendExternalId(m_text, doctype.getPublicId(), doctype.getSystemId());
        if (Text subset = doctype.getInternalSubset(); subset && *subset)
            put(u" [", subset, u"]");
        m_text.push_back(u'>');
    }

    void comment(Text data)
    {
        const std::u16string_view text = View(data);
        if (text.find(u"--") != text.npos || text.ends_with(u'-'))
            throw Unwritable();
        m_text.append(u"<!--");
        escaped(data, Place::Literal);
        m_text.append(u"-->");
    }

    void instruction(Text target, Text data)
    {
        const std::u16string_view text = View(data);
        // The parser would take white space at the start for the gap after the target, and "xml" in any case
        // for a declaration. With namespaces, a target is a name without a colon.
        if (text.find(u"?>") != text.npos || text.find_first_of(u" \t\r\n") == 0
            || XMLString::compareIStringASCII(target, u"xml") == 0
            || (m_hasNamespaces && View(target).find(u':') != std::u16string_view::npos))
            throw Unwritable();
        put(u"<?", target, text.empty() ? u"" : u" ");
        escaped(data, Place::Literal);
        m_text.append(u"?>");
    }

    // A section that holds "]]>" is split between "]]" and ">", which no section can hold.
    void cdata(Text data)
    {
        std::u16string_view text = View(data);
        do {
            const std::size_t end = text.find(u"]]>");
            const std::u16string_view piece = text.substr(0, end == text.npos ? end : end + 2);
            m_text.append(u"<![CDATA[");
            escaped(piece, Place::Literal);
            m_text.append(u"]]>");
            text.remove_prefix(piece.size());
        } while (!text.empty());
    }

    // A reference reads back as what its entity holds, in the namespaces where it stands. An unparsed entity
    // holds nothing that a reference could stand for: only a value names it.
    void contentReference(const DOMNode& reference)
    {
        const DOMEntity* entity = EntityNamed(reference, View(reference.getNodeName()));
        if (entity && (entity->getNotationName() || (!reference.getFirstChild() && !HoldsNothing(*entity))))
            throw Unwritable();
        m_needs.clear();
        needsOf(reference, m_needs);
        for (const Binding& binding : m_needs) {
            const std::u16string_view* bound = m_namespaces.find(binding.prefix);
            if (!bound || *bound != binding.uri)
                throw Unwritable();
        }
        writeReference(reference);
    }

    // The bindings from outside that the elements of an entity reference took where the document referred to
    // it. Adds them to `needs`.
    void needsOf(const DOMNode& reference, std::vector<Binding>& needs) const
    {
        if (!m_hasNamespaces)
            return;
        std::vector<std::pair<std::size_t, std::u16string_view>> declared; // depth, prefix
        const auto need = [&](const DOMNode& named) {
            const Name name = NameOf(named);
            if (name.isLevel1() || (name.prefix.empty() && named.getNodeType() == DOMNode::ATTRIBUTE_NODE)
                || name.prefix == u"xml")
                return;
            if (std::ranges::none_of(declared,
                                     [&](const auto& inside) { return inside.second == name.prefix; })
                && std::ranges::none_of(needs, [&](const Binding& b) { return b.prefix == name.prefix; }))
                needs.push_back({name.prefix, name.uri});
        };
        Descendants walk(&reference);
        for (const DOMNode* node = walk.next(); node; node = walk.next()) {
            while (!declared.empty() && declared.back().first >= walk.depth())
                declared.pop_back();
            if (node->getNodeType() != DOMNode::ELEMENT_NODE)
                continue;
            const DOMNamedNodeMap& attributes = *node->getAttributes();
            for (XMLSize_t i = 0, count = attributes.getLength(); i < count; ++i) {
                const std::u16string_view name = View(attributes.item(i)->getNodeName());
                if (IsDeclaration(name))
                    declared.emplace_back(walk.depth(), DeclaredPrefix(name));
            }
            need(*node);
            for (XMLSize_t i = 0, count = attributes.getLength(); i < count; ++i) {
                if (!IsDeclaration(View(attributes.item(i)->getNodeName())))
                    need(*attributes.item(i));
            }
        }
    }

    // With namespaces, the name of an entity has no colon.
    void writeReference(const DOMNode& reference)
    {
        if (m_hasNamespaces && View(reference.getNodeName()).find(u':') != std::u16string_view::npos)
            throw Unwritable();
        put(u"&", reference.getNodeName(), u";");
    }

    // In a value, a reference reads back as its entity's replacement text, with each white space a space and
    // each reference in it replaced too; XML forbids a "<" there, and an external entity. What it reads back
    // as must be what the reference holds. Xerces gives the reference its entity's nodes as in content.
    void valueReference(const DOMNode& reference)
    {
        const DOMEntity* entity = EntityNamed(reference, View(reference.getNodeName()));
        if (entity) {
            m_value.clear();
            for (Descendants walk(&reference); const DOMNode* part = walk.next();) {
                if (part->getNodeType() == DOMNode::TEXT_NODE)
                    m_value.append(View(part->getNodeValue()));
            }
            if (!ReadsInValueAs(reference, *entity, m_value))
                throw Unwritable();
        }
        writeReference(reference);
    }

    // Whether a reference to the entity reads back empty. Xerces gives an entity the nodes that the document
    // read at its first reference in content; without one, only an internal entity's text tells.
    static bool HoldsNothing(const DOMEntity& entity)
    {
        if (entity.getFirstChild())
            return false;
        const Text text = ReplacementText(entity);
        return Internals::IsReadInContent(entity) || (text && !*text);
    }

    static const DOMEntity* EntityNamed(const DOMNode& node, std::u16string_view name)
    {
        const DOMDocumentType* doctype = node.getOwnerDocument()->getDoctype();
        return static_cast<const DOMEntity*>(
            doctype ? doctype->getEntities()->getNamedItem(std::u16string(name).c_str()) : nullptr);
    }

    // Whether the entity's replacement text gives `expected` in an attribute's value. It stops as soon as it
    // does not, so an entity that expands without bound is no matter.
    static bool ReadsInValueAs(const DOMNode& node, const DOMEntity& entity, std::u16string_view expected)
    {
        std::vector<std::u16string_view> open;
        const auto enter = [&](const DOMEntity* inner) {
            Text text = inner ? ReplacementText(*inner) : nullptr;
            if (!text || inner->getSystemId() || inner->getPublicId() || open.size() > kMaxNesting)
                return false;
            open.emplace_back(text);
            return true;
        };
        const auto take = [&](char32_t c) {
            char16_t pair[2];
            std::size_t count = 1;
            if (c > 0xFFFF) {
                pair[0] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                pair[1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
                count = 2;
            } else {
                pair[0] = static_cast<char16_t>(c);
            }
            if (!expected.starts_with(std::u16string_view(pair, count)))
                return false;
            expected.remove_prefix(count);
            return true;
        };
        if (!enter(&entity))
            return false;
        while (!open.empty()) {
            std::u16string_view& text = open.back();
            if (text.empty()) {
                open.pop_back();
                continue;
            }
            const char16_t c = text.front();
            if (c == u'<')
                return false;
            if (c != u'&') {
                text.remove_prefix(1);
                if (!take(c == u'\t' || c == u'\n' || c == u'\r' ? u' ' : c))
                    return false;
                continue;
            }
            const std::size_t end = text.find(u';');
            if (end == text.npos)
                return false;
            const std::u16string_view name = text.substr(1, end - 1);
            text.remove_prefix(end + 1);
            const char32_t code = ReferredCharacter(name);
            if (code == 0 ? !enter(EntityNamed(node, name)) : !take(code))
                return false;
        }
        return expected.empty();
    }

    void startTag(const DOMElement& element)
    {
        const Name name = NameOf(element);
        // A reader of a document adds the defaults of its type by the name that the element is written with.
        // An element alone leaves out those that the type gives again, so read alone it lacks them.
        const Defaults given = DeclaredDefaults(*element.getOwnerDocument(), element.getNodeName());
        const Defaults defaults = m_isDocument ? given : Defaults();
        collectAttributes(element, given, defaults);
        if (!m_hasNamespaces)
            m_namespaces.openAsTheyStand(m_attributes);
        else if (!m_namespaces.open(name, m_attributes, m_needs, m_given))
            throw Unwritable();
        checkStartTag(name, defaults);

        put(u"<", element.getNodeName(), u"");
        for (const Namespaces::Item& item : m_namespaces.items()) {
            m_text.push_back(u' ');
            if (item.attribute)
                attribute(item);
            else
                namespaceDeclaration(item);
        }
        if (element.getFirstChild())
            m_text.push_back(u'>');
    }

    // The attributes that the start tag has to say, the bindings that those it leaves out need, and the
    // declarations that a reader of the document adds to it.
    void collectAttributes(const DOMElement& element, Defaults given, Defaults defaults)
    {
        m_attributes.clear();
        m_attributeNodes.clear();
        m_needs.clear();
        m_given.clear();
        m_xmlNames.clear();
        for (const auto& [name, value] : defaults) {
            if (IsDeclaration(name))
                m_given.push_back({DeclaredPrefix(name), value});
        }
        const DOMNamedNodeMap& attributes = *element.getAttributes();
        for (XMLSize_t i = 0, count = attributes.getLength(); i < count; ++i) {
            const auto* attribute = static_cast<const DOMAttr*>(attributes.item(i));
            const bool isWritten = !isGivenAgain(given, *attribute);
            if (View(attribute->getNamespaceURI()) == kXmlNamespace)
                m_xmlNames.push_back(View(attribute->getLocalName()));
            // Xerces gives an element a copy of each prefixed default in the namespace of xml, which no other
            // reader makes and which it makes again as it was.
            if (IsXercesCopy(*attribute)) {
                if (isWritten)
                    throw Unwritable();
                continue;
            }
            if (!isWritten && !m_isDocument)
                continue;
            // The check compares values only where they may differ: of a declaration, and of a default.
            const Name name = NameOf(*attribute);
            const bool isCompared = !isWritten || IsDeclaration(name.name);
            TagAttribute& tagged =
                m_attributes.emplace_back(name, isCompared ? View(attribute->getValue()) : u"");
            tagged.isWritten = isWritten;
            m_attributeNodes.push_back(attribute);
            if (!isWritten && !name.isLevel1() && !name.prefix.empty() && !IsDeclaration(name.name))
                m_needs.push_back({name.prefix, name.uri});
            if (!name.isLevel1() && !name.uri.empty())
                tagged.preferred = preferredPrefix(defaults, name.localName);
        }
        for (const DOMNode* child = element.getFirstChild(); child; child = child->getNextSibling()) {
            if (child->getNodeType() == DOMNode::ENTITY_REFERENCE_NODE)
                needsOf(*child, m_needs);
        }
        if (m_hasNamespaces)
            checkCopies(defaults);
    }

    // A reader makes those copies, by a default's local name, unless an attribute in the namespace of xml has
    // it: the element must have one there for each default whose prefix is not xmlns. Xerces may keep a copy
    // beside another attribute of its local name, but a reader then makes none, so in a document the element
    // must have no two there of one local name.
    void checkCopies(Defaults defaults)
    {
        std::ranges::sort(m_xmlNames);
        if (m_isDocument && std::ranges::adjacent_find(m_xmlNames) != m_xmlNames.end())
            throw Unwritable();
        for (const DeclaredDefault& given : defaults) {
            const auto [prefix, localName] = Split(given.name);
            if (!prefix.empty() && prefix != u"xmlns" && !std::ranges::binary_search(m_xmlNames, localName))
                throw Unwritable();
        }
    }

    void namespaceDeclaration(const Namespaces::Item& item)
    {
        m_text.append(u"xmlns");
        if (!item.prefix.empty())
            m_text.append(1, u':').append(item.prefix);
        m_text.append(u"=\"");
        escaped(item.uri, Place::AttributeValue);
        m_text.push_back(u'"');
    }

    void attribute(const Namespaces::Item& item)
    {
        const Name& name = item.attribute->name;
        if (item.prefix.empty())
            m_text.append(name.name);
        else
            m_text.append(item.prefix).append(1, u':').append(name.localName);
        m_text.append(u"=\"");
        const DOMAttr* attribute = m_attributeNodes[item.attribute - m_attributes.data()];
        for (const DOMNode* part = attribute->getFirstChild(); part; part = part->getNextSibling()) {
            if (part->getNodeType() == DOMNode::ENTITY_REFERENCE_NODE) {
                endTextRun();
                valueReference(*part);
            } else {
                escapedText(View(part->getNodeValue()), Place::AttributeValue);
            }
        }
        endTextRun();
        m_text.push_back(u'"');
    }

    // Whether the document type gives the element this attribute again, as a default of the same value.
    // Xerces leaves a default unspecified when a script edits its text or the element's name.
    static bool isGivenAgain(Defaults defaults, const DOMAttr& attribute)
    {
        return !attribute.getSpecified() && std::ranges::any_of(defaults, [&](const DeclaredDefault& given) {
            return given.name == View(attribute.getName()) && given.value == View(attribute.getValue());
        });
    }

    // The prefix of a default with this local name: written under another, the attribute would come back
    // beside the default.
    static std::u16string_view preferredPrefix(Defaults defaults, std::u16string_view localName)
    {
        for (const auto& [name, value] : defaults) {
            const std::size_t colon = name.find(u':');
            if (colon != name.npos && name.substr(colon + 1) == localName && !IsDeclaration(name))
                return name.substr(0, colon);
        }
        return {};
    }

    // Reads the start tag as a reader would, from the items that it writes alone, and throws unless that
    // gives the element its name and the attributes that it has: each once, in its namespace, with its value.
    void checkStartTag(const Name& name, Defaults defaults)
    {
        const std::span<const Namespaces::Item> items = m_namespaces.items();
        m_written.clear();
        m_bound.clear();
        const auto bind = [&](std::u16string_view prefix, std::u16string_view uri) {
            if (!m_hasNamespaces)
                return;
            if (IsReserved(prefix, uri) || (uri.empty() && !prefix.empty() && !m_isXml11))
                throw Unwritable(); // only XML 1.1 can undeclare a prefix
            m_bound.push_back({prefix, uri});
        };
        for (const Namespaces::Item& item : items) {
            if (!item.attribute) {
                bind(item.prefix, item.uri);
                m_written.push_back(item.prefix.empty() ? Split(u"xmlns")
                                                        : QualifiedName{u"xmlns", item.prefix});
            } else {
                m_written.push_back(item.prefix.empty()
                                        ? Split(item.attribute->name.name)
                                        : QualifiedName{item.prefix, item.attribute->name.localName});
            }
        }
        std::ranges::sort(m_written);
        const auto isWritten = [&](const QualifiedName& qualified) {
            return std::ranges::binary_search(m_written, qualified);
        };
        // The document type adds its defaults by the name that the element is written with.
        for (const auto& [given, value] : defaults) {
            if (IsDeclaration(given) && !isWritten(Split(given)))
                bind(DeclaredPrefix(given), value);
        }
        // The tag binds each prefix once, so a search finds the binding in log time for each name.
        std::ranges::sort(m_bound, {}, &Binding::prefix);
        const auto resolve = [&](std::u16string_view prefix) -> const std::u16string_view* {
            const auto bound = std::ranges::lower_bound(m_bound, prefix, {}, &Binding::prefix);
            return bound != m_bound.end() && bound->prefix == prefix ? &bound->uri
                                                                     : m_namespaces.findOutside(prefix);
        };
        // Without namespaces a name is read as it stands, and so is one of DOM Level 1 whose prefix is bound
        // to nothing.
        const auto readAs = [&](std::u16string_view prefix, std::u16string_view localName,
                                std::u16string_view value, bool mayStand) {
            if (prefix.empty() && m_hasNamespaces)
                return ReadAttribute{false, u"", localName, value}; // the default namespace is for elements
            const std::u16string_view* uri = m_hasNamespaces ? resolve(prefix) : nullptr;
            if (m_hasNamespaces && !uri && !mayStand)
                throw Unwritable();
            return uri ? ReadAttribute{false, *uri, localName, value}
                       : ReadAttribute{true, prefix, localName, value};
        };
        const auto read = [&](std::u16string_view qualified, std::u16string_view value, bool mayStand) {
            const auto [prefix, localName] = Split(qualified);
            return readAs(prefix, localName, value, mayStand);
        };

        if (const std::optional<std::u16string_view> uri = namespaceOf(name); uri && m_hasNamespaces) {
            const std::u16string_view* read = resolve(name.prefix);
            if (!read || *read != *uri)
                throw Unwritable();
        }
        m_read.clear();
        for (const Namespaces::Item& item : items) {
            if (!item.attribute && !m_hasNamespaces) {
                const auto [prefix, localName] =
                    item.prefix.empty() ? Split(u"xmlns") : QualifiedName{u"xmlns", item.prefix};
                m_read.push_back({true, prefix, localName, item.uri});
            } else if (item.attribute) {
                const TagAttribute& attribute = *item.attribute;
                // A prefix that the writer chose may be bound otherwise here, by a default of the document
                // type.
                m_read.push_back(item.prefix.empty()
                                     ? read(attribute.name.name, attribute.value, attribute.name.isLevel1())
                                     : readAs(item.prefix, attribute.name.localName, attribute.value, false));
            }
        }
        for (const auto& [given, value] : defaults) {
            if ((!IsDeclaration(given) || !m_hasNamespaces) && !isWritten(Split(given)))
                m_read.push_back(read(given, value, false));
        }
        m_wanted.clear();
        for (const TagAttribute& attribute : m_attributes) {
            const Name& own = attribute.name;
            if (!IsDeclaration(own.name) || !m_hasNamespaces) {
                m_wanted.push_back(own.isLevel1() || !m_hasNamespaces
                                       ? read(own.name, attribute.value, true)
                                       : ReadAttribute{false, own.uri, own.localName, attribute.value});
            }
        }
        std::ranges::sort(m_read);
        std::ranges::sort(m_wanted);
        const auto sameName = [](const ReadAttribute& a, const ReadAttribute& b) {
            return a.isAsItStands == b.isAsItStands && a.uri == b.uri && a.name == b.name;
        };
        if (m_read != m_wanted || std::ranges::adjacent_find(m_read, sameName) != m_read.end())
            throw Unwritable();
    }

    // The namespace that the element must read back in, or none where the rule of declarations alone decides.
    // A name of DOM Level 1 with a colon means what the declarations where it stands say, and one without is
    // in no namespace, unless a declaration of its own kind puts it in one. Its own declarations stand.
    std::optional<std::u16string_view> namespaceOf(const Name& name) const
    {
        if (!name.isLevel1())
            return name.uri;
        const auto own =
            std::ranges::find(m_attributes, u"xmlns", [](const TagAttribute& a) { return a.name.name; });
        if (own == m_attributes.end() || name.name.find(u':') != name.name.npos)
            return std::nullopt;
        return own->name.isLevel1() ? own->value : u"";
    }

    void escaped(std::u16string_view text, Place place)
    {
        if (!AppendEscaped(m_text, text, place, m_isXml11))
            throw Unwritable();
    }
    void escaped(Text text, Place place) { escaped(View(text), place); }

    void put(std::u16string_view before, Text text, std::u16string_view after)
    {
        m_text.append(before).append(View(text)).append(after);
    }

    std::u16string& m_text;
    bool m_isXml11;
    const DOMNode* m_root = nullptr;
    std::vector<const DOMNode*> m_open; // the ancestors of the node being written, below the root
    bool m_isDocument = false;
    bool m_hasNamespaces = false;
    char16_t m_half = 0; // the first half of a character, which the next text completes
    Namespaces m_namespaces;
    // For the element being written
    std::vector<TagAttribute> m_attributes;
    std::vector<const DOMAttr*> m_attributeNodes; // of each of those
    std::vector<Binding> m_needs;
    std::vector<Binding> m_given;                // the declarations that the document type gives it
    std::vector<std::u16string_view> m_xmlNames; // the local names of its attributes in the namespace of xml
    std::vector<Binding> m_bound;
    std::vector<QualifiedName> m_written;
    std::vector<ReadAttribute> m_read;
    std::vector<ReadAttribute> m_wanted;
    std::u16string m_value; // of a reference in a value
};

// Collects the output of Xerces's serializer, which still writes the nodes that an element cannot hold.
class Output final : public XMLFormatTarget {
public:
    explicit Output(std::u16string& text)
        : m_text(text)
    {
    }

    void writeChars(const XMLByte* bytes, XMLSize_t count, XMLFormatter*) override
    {
        m_text.append(reinterpret_cast<Text>(bytes), count / sizeof(XMLCh));
    }

private:
    std::u16string& m_text;
};

bool WriteWithXerces(std::u16string& text, const DOMNode* node)
{
    Output output(text);
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
    const Released<DOMLSOutput> destination(implementation->createLSOutput());
    destination->setByteStream(&output);
    destination->setEncoding(XMLUni::fgUTF16EncodingString);
    const Released<DOMLSSerializer> serializer(implementation->createLSSerializer());
    try {
        return serializer->write(node, destination.get());
    } catch (const DOMLSException&) { // Its other way of giving up
        return false;
    }
}

} // namespace

void NoteNamespaces(DOMDocument& document, bool withNamespaces)
{
    static char isWith;
    document.setUserData(kWithNamespaces, withNamespaces ? &isWith : nullptr, nullptr);
}

std::optional<std::u16string> Serialize(const DOMNode* node)
{
    std::u16string text;
    const DOMNode::NodeType type = node->getNodeType();
    // An entity's text is its declaration, in XML 1.0 as that of any node but a document.
    if (type == DOMNode::ENTITY_NODE) {
        const auto& entity = *static_cast<const DOMEntity*>(node);
        if (!AppendDeclaration(text,
                               {View(entity.getNodeName()), false, entity.getPublicId(), entity.getSystemId(),
                                entity.getNotationName(), ReplacementText(entity)},
                               false))
            return std::nullopt;
        return text;
    }
    if (type == DOMNode::ATTRIBUTE_NODE || type == DOMNode::NOTATION_NODE) {
        if (!WriteWithXerces(text, node))
            return std::nullopt;
        return text;
    }

    // Only a document says which version it is in. Any other text is read as XML 1.0.
    const bool isXml11 =
        type == DOMNode::DOCUMENT_NODE
        && XMLString::equals(static_cast<const DOMDocument*>(node)->getXmlVersion(), XMLUni::fgVersion1_1);
    try {
        Writer(text, isXml11).write(*node);
    } catch (const Unwritable&) {
        return std::nullopt;
    }
    return text;
}
