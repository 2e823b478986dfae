#include "Serializer.h"

#include "Escape.h"
#include "Walk.h"

#include <xercesc/dom/impl/DOMAttrMapImpl.hpp>
#include <xercesc/dom/impl/DOMDocumentTypeImpl.hpp>
#include <xercesc/dom/impl/DOMElementImpl.hpp>
#include <xercesc/framework/XMLFormatter.hpp>

#include <algorithm>
#include <deque>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::u16string_view kXmlNamespace = u"http://www.w3.org/XML/1998/namespace";

// Thrown where a node holds what XML cannot express.
struct Unwritable {};

// Only the prefix "xml" may be bound to its namespace, no prefix to that of declarations, and nothing to
// "xmlns".
bool IsReserved(std::u16string_view prefix, std::u16string_view uri)
{
    return prefix == u"xmlns" || uri == u"http://www.w3.org/2000/xmlns/"
           || (prefix == u"xml") != (uri == kXmlNamespace);
}

bool IsDeclaration(std::u16string_view name)
{
    return name.starts_with(u"xmlns") && (name.size() == 5 || name[5] == u':');
}

// Whether the document type gives the element this attribute again, as a default of the same value. Xerces
// leaves a default unspecified when a script edits its text or the element's name.
bool IsGivenAgain(const DOMElement& element, const DOMAttr& attribute)
{
    if (attribute.getSpecified())
        return false;
    const auto* doctype = static_cast<const DOMDocumentTypeImpl*>(element.getOwnerDocument()->getDoctype());
    const DOMNode* declared = doctype ? doctype->getElements()->getNamedItem(element.getNodeName()) : nullptr;
    const DOMNode* given = declared ? declared->getAttributes()->getNamedItem(attribute.getName()) : nullptr;
    return given && XMLString::equals(given->getNodeValue(), attribute.getValue());
}

// The namespace prefixes in force, each element's after its ancestors'. "" is the default namespace.
class Scope {
public:
    struct Binding {
        std::u16string_view prefix;
        std::u16string_view uri;
        const DOMNode* writtenBefore; // the attribute that declares it, the node that needs it, or none
        bool isFixed;                 // a name on this element needs it, so nothing may change it
    };

    void open() { m_starts.push_back(m_bindings.size()); }
    void close()
    {
        m_bindings.resize(m_starts.back());
        m_starts.pop_back();
    }

    // The binding of a prefix in force, or null. The default namespace is "" unless declared.
    const Binding* find(std::u16string_view prefix) const
    {
        for (auto binding = m_bindings.rbegin(); binding != m_bindings.rend(); ++binding) {
            if (binding->prefix == prefix)
                return &*binding;
        }
        static constexpr Binding kNoNamespace{u"", u"", nullptr, true};
        return prefix.empty() ? &kNoNamespace : nullptr;
    }

    // A prefix other than the default that is bound to `uri`, or null.
    const std::u16string_view* prefixOf(std::u16string_view uri) const
    {
        for (auto binding = m_bindings.rbegin(); binding != m_bindings.rend(); ++binding) {
            if (!binding->prefix.empty() && binding->uri == uri && find(binding->prefix) == &*binding)
                return &binding->prefix;
        }
        return nullptr;
    }

    // Of the innermost element only.
    Binding* here(std::u16string_view prefix)
    {
        for (std::size_t i = m_starts.back(); i < m_bindings.size(); ++i) {
            if (m_bindings[i].prefix == prefix)
                return &m_bindings[i];
        }
        return nullptr;
    }
    std::span<const Binding> here() const { return std::span(m_bindings).subspan(m_starts.back()); }

    void add(const Binding& binding) { m_bindings.push_back(binding); }

private:
    std::vector<Binding> m_bindings{{u"xml", kXmlNamespace, nullptr, true}};
    std::vector<std::size_t> m_starts;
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
        std::vector<const DOMNode*> open;
        const DOMNode* node = &root;
        while (true) {
            if (const DOMNode* child = start(*node)) {
                open.push_back(node);
                node = child;
                continue;
            }
            end(*node, false);
            while (!open.empty() && !node->getNextSibling()) {
                node = open.back();
                open.pop_back();
                end(*node, true);
            }
            if (open.empty())
                return;
            node = node->getNextSibling();
        }
    }

private:
    // Writes what comes before the node's children, and gives the first of them to write.
    const DOMNode* start(const DOMNode& node)
    {
        const DOMNode::NodeType type = node.getNodeType();
        // A document holds no text or reference outside its element.
        if ((type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE
             || type == DOMNode::ENTITY_REFERENCE_NODE)
            && isInDocument(node))
            throw Unwritable();
        switch (type) {
        case DOMNode::DOCUMENT_NODE: declaration(static_cast<const DOMDocument&>(node)); break;
        case DOMNode::ELEMENT_NODE: startTag(static_cast<const DOMElement&>(node)); break;
        case DOMNode::TEXT_NODE:
        case DOMNode::CDATA_SECTION_NODE: text(node); break;
        case DOMNode::ENTITY_REFERENCE_NODE: put(u"&", node.getNodeName(), u";"); return nullptr;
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
        if (node.getNodeType() != DOMNode::ELEMENT_NODE)
            return;
        if (hadChildren)
            put(u"</", node.getNodeName(), u">");
        else
            m_text.append(u"/>");
        m_scope.close();
    }

    // Any version but XML 1.1 is written as 1.0, also one that a damaged declaration left empty.
    void declaration(const DOMDocument& document)
    {
        m_text.append(m_isXml11 ? u"<?xml version=\"1.1\"" : u"<?xml version=\"1.0\"");
        m_text.append(u" encoding=\"UTF-16\" standalone=\"");
        m_text.append(document.getXmlStandalone() ? u"yes\" ?>" : u"no\" ?>");
    }

    // In a value, a reference may be to an entity of text alone inside the document. Xerces gives an entity
    // its nodes only where the document refers to it in content; without them, what it holds is unknown.
    void reference(const DOMNode& reference)
    {
        const DOMDocumentType* doctype = reference.getOwnerDocument()->getDoctype();
        if (const auto* entity = static_cast<const DOMEntity*>(
                doctype ? doctype->getEntities()->getNamedItem(reference.getNodeName()) : nullptr)) {
            if (entity->getSystemId() || !entity->getFirstChild())
                throw Unwritable();
            for (Descendants walk(entity); const DOMNode* part = walk.next();) {
                const DOMNode::NodeType type = part->getNodeType();
                if (type != DOMNode::TEXT_NODE && type != DOMNode::ENTITY_REFERENCE_NODE)
                    throw Unwritable();
            }
        }
        put(u"&", reference.getNodeName(), u";");
    }

    // Whether the node stands outside the document's element, beside it.
    bool isInDocument(const DOMNode& node) const { return m_isDocument && node.getParentNode() == m_root; }

    void text(const DOMNode& node)
    {
        if (node.getNodeType() == DOMNode::CDATA_SECTION_NODE)
            cdata(node.getNodeValue());
        else
            textRun(node, Place::Content);
    }

    // Adjacent texts read back as one, so a character may be split between two of them. A text that ends in
    // the first half of one is escaped with those that follow it, which are then passed over.
    void textRun(const DOMNode& first, Place place)
    {
        if (m_joinedTexts > 0) {
            --m_joinedTexts;
            return;
        }
        const auto endsInHalf = [](std::u16string_view text) {
            return !text.empty() && text.back() >= 0xD800 && text.back() < 0xDC00;
        };
        const std::u16string_view text = View(first.getNodeValue());
        if (!endsInHalf(text))
            return escaped(text, place);
        std::u16string run(text);
        for (const DOMNode* next = first.getNextSibling();
             next && next->getNodeType() == DOMNode::TEXT_NODE && endsInHalf(run);
             next = next->getNextSibling()) {
            run.append(View(next->getNodeValue()));
            ++m_joinedTexts;
        }
        escaped(run, place);
    }

    // A document declares its type before its element.
    void doctype(const DOMDocumentType& doctype)
    {
        for (const DOMNode* before = doctype.getPreviousSibling(); before && isInDocument(doctype);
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
        // for a declaration.
        if (text.find(u"?>") != text.npos || text.find_first_of(u" \t\r\n") == 0
            || XMLString::compareIStringASCII(target, u"xml") == 0)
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

    void startTag(const DOMElement& element)
    {
        m_attributes.clear();
        m_defaults.clear();
        const DOMNamedNodeMap& attributes = *element.getAttributes();
        for (XMLSize_t i = 0, count = attributes.getLength(); i < count; ++i) {
            const auto* attribute = static_cast<const DOMAttr*>(attributes.item(i));
            if (!IsGivenAgain(element, *attribute))
                m_attributes.push_back({attribute, View(attribute->getName()), {}});
            else if (m_isDocument)
                m_defaults.push_back(attribute);
        }
        m_scope.open();
        bindNames(element);

        put(u"<", element.getNodeName(), u"");
        declareFor(element);
        for (const auto& [attribute, name, prefix] : m_attributes) {
            declareFor(*attribute);
            if (IsDeclaration(name))
                continue;
            m_text.push_back(u' ');
            if (prefix.empty())
                m_text.append(name);
            else
                m_text.append(prefix).append(1, u':').append(View(attribute->getLocalName()));
            m_text.append(u"=\"");
            for (const DOMNode* part = attribute->getFirstChild(); part; part = part->getNextSibling()) {
                if (part->getNodeType() == DOMNode::ENTITY_REFERENCE_NODE)
                    reference(*part);
                else
                    textRun(*part, Place::AttributeValue);
            }
            m_text.push_back(u'"');
        }
        if (element.getFirstChild())
            m_text.push_back(u'>');
    }

    // Binds the prefixes that the element's names need, after those that it declares itself. A declaration
    // that contradicts a node's own namespace gives way to it; an attribute whose prefix is taken, reserved
    // for another namespace, or that has none, gets another: "xml" for its own namespace.
    void bindNames(const DOMElement& element)
    {
        for (const Attribute& declaration : m_attributes) {
            if (IsDeclaration(declaration.name))
                declare(*declaration.node, declaration.node);
        }
        // A default declaration binds its prefix unwritten.
        for (const DOMAttr* given : m_defaults) {
            if (IsDeclaration(View(given->getName())))
                declare(*given, nullptr);
        }

        // A name of the kind that knows no namespaces leaves the default where declarations of its own kind
        // have put it, and is taken out of one that a namespaced name has fixed.
        if (element.getLocalName())
            bind(View(element.getPrefix()), View(element.getNamespaceURI()), element);
        else if (!m_scope.here(u"") && m_scope.find(u"")->isFixed)
            bind(u"", u"", element);

        for (Attribute& named : m_attributes) {
            const std::u16string_view uri = View(named.node->getNamespaceURI());
            if (uri.empty() || IsDeclaration(named.name))
                continue;
            std::u16string_view prefix = View(named.node->getPrefix());
            // A default of the document type with this namespace and local name would come back beside it
            // under another prefix.
            if (const DOMNode* declared = defaultNamed(element, *named.node))
                prefix = named.prefix = View(declared->getPrefix());
            const Scope::Binding* taken = m_scope.here(prefix);
            if (prefix.empty() || (taken && taken->isFixed && taken->uri != uri) || IsReserved(prefix, uri)
                || isWrittenAs(prefix, View(named.node->getLocalName()))) {
                const std::u16string_view* bound = m_scope.prefixOf(uri);
                prefix = named.prefix = bound ? *bound : madePrefix();
            }
            bind(prefix, uri, *named.node);
        }

        // Any other default needs its prefix bound. Where a script has taken its declaration away, the
        // element declares it.
        for (const DOMAttr* given : m_defaults) {
            const std::u16string_view prefix = View(given->getPrefix());
            if (given->getLocalName() && !prefix.empty() && !IsDeclaration(View(given->getName()))
                && !m_scope.find(prefix))
                bind(prefix, View(given->getNamespaceURI()), element);
        }
    }

    const DOMNode* defaultNamed(const DOMElement& element, const DOMAttr& attribute) const
    {
        const DOMAttrMapImpl* defaults = static_cast<const DOMElementImpl&>(element).getDefaultAttributes();
        if (!defaults || !m_isDocument)
            return nullptr;
        return defaults->getNamedItemNS(attribute.getNamespaceURI(), attribute.getLocalName());
    }

    void declare(const DOMAttr& declaration, const DOMNode* writtenBefore)
    {
        const std::u16string_view name = View(declaration.getName());
        const std::u16string_view prefix = name.substr(std::min<std::size_t>(name.size(), 6));
        if (!m_scope.here(prefix))
            m_scope.add({prefix, View(declaration.getValue()), writtenBefore, false});
    }

    // Fixes the prefix for this element. Its declaration goes just before the first node that needs it.
    void bind(std::u16string_view prefix, std::u16string_view uri, const DOMNode& node)
    {
        if (Scope::Binding* declared = m_scope.here(prefix)) {
            if (!declared->isFixed)
                declared->writtenBefore = &node;
            declared->uri = uri;
            declared->isFixed = true;
            return;
        }
        // A default namespace that an element declares for no name of its own has always been declared
        // again by each descendant in it.
        const Scope::Binding* bound = m_scope.find(prefix);
        const bool isDeclared = bound && bound->uri == uri && (bound->isFixed || !prefix.empty());
        m_scope.add({prefix, uri, isDeclared ? nullptr : &node, true});
    }

    // Whether an attribute without a namespace is written with this name, which only its own may have.
    bool isWrittenAs(std::u16string_view prefix, std::u16string_view localName) const
    {
        return std::ranges::any_of(m_attributes, [&](const Attribute& other) {
            const std::u16string_view name = other.name;
            return !other.node->getNamespaceURI() && name.size() == prefix.size() + 1 + localName.size()
                   && name.starts_with(prefix) && name[prefix.size()] == u':' && name.ends_with(localName);
        });
    }

    // "ns1", "ns2" and so on: the first that is free.
    std::u16string_view madePrefix()
    {
        std::u16string prefix;
        for (unsigned n = 1; prefix.empty() || m_scope.find(prefix); ++n) {
            prefix = u"ns";
            for (const char digit : std::to_string(n))
                prefix.push_back(digit);
        }
        return m_madePrefixes.emplace_back(std::move(prefix));
    }

    // Writes the declarations that come just before the node.
    void declareFor(const DOMNode& node)
    {
        for (const Scope::Binding& binding : m_scope.here()) {
            if (binding.writtenBefore != &node)
                continue;
            if (IsReserved(binding.prefix, binding.uri)
                || (binding.uri.empty() && !binding.prefix.empty() && !m_isXml11))
                throw Unwritable(); // only XML 1.1 can undeclare a prefix
            m_text.append(u" xmlns");
            if (!binding.prefix.empty())
                m_text.append(1, u':').append(binding.prefix);
            m_text.append(u"=\"");
            escaped(binding.uri, Place::AttributeValue);
            m_text.push_back(u'"');
        }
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
    bool m_isDocument = false; // and so has the document type that gives its defaults
    Scope m_scope;
    std::size_t m_joinedTexts = 0; // that follow, and have been written with the last text
    // The attributes that the element being written writes, with the prefix chosen for any of them.
    struct Attribute {
        const DOMAttr* node;
        std::u16string_view name;
        std::u16string_view prefix;
    };
    std::vector<Attribute> m_attributes;
    std::vector<const DOMAttr*>
        m_defaults; // in a document, those that are not written, as it gives them again
    std::deque<std::u16string> m_madePrefixes;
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

std::optional<std::u16string> Serialize(const DOMNode* node)
{
    std::u16string text;
    const DOMNode::NodeType type = node->getNodeType();
    if (type == DOMNode::ATTRIBUTE_NODE || type == DOMNode::ENTITY_NODE || type == DOMNode::NOTATION_NODE) {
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
