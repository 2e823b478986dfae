#include "InternalSubset.h"

#include "Memory.h"
#include "XercesInternals.h"

#include <xercesc/dom/DOMMemoryManager.hpp>
#include <xercesc/util/XMLChar.hpp>
#include <xercesc/validators/DTD/DTDAttDef.hpp>
#include <xercesc/validators/DTD/DTDElementDecl.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include <algorithm>

namespace {

constexpr XMLCh kReplacementText[] = u"xmlparser-replacement-text";
constexpr XMLCh kDefaults[] = u"xmlparser-defaults";

} // namespace

Text ReplacementText(const DOMEntity& entity)
{
    return static_cast<Text>(entity.getUserData(kReplacementText));
}

Defaults DeclaredDefaults(const DOMDocument& document, Text elementName)
{
    const DOMDocumentType* doctype = document.getDoctype();
    const DOMNode* declared = doctype ? Internals::DeclaredElement(*doctype, elementName) : nullptr;
    const void* defaults = declared ? declared->getUserData(kDefaults) : nullptr;
    return defaults ? *static_cast<const Defaults*>(defaults) : Defaults();
}

InternalSubset::InternalSubset(AbstractDOMParser& parser)
    : m_parser(parser)
    , m_next(parser)
    , m_text(ManagedAllocator<char16_t>(ParserMemory()))
{
}

void InternalSubset::startIntSubset()
{
    m_next.startIntSubset();
    m_text.clear();
    m_isReading = true;
    m_isXml11 = XMLString::equals(m_parser.getDocument()->getXmlVersion(), XMLUni::fgVersion1_1);
}

// Takes the place of the text that the parser has just given the document type.
void InternalSubset::endIntSubset()
{
    m_next.endIntSubset();
    m_isReading = false;
    if (DOMDocumentType* doctype = m_parser.getDocument()->getDoctype())
        Internals::SetInternalSubset(*doctype, m_text.c_str());
    forget();
}

void InternalSubset::resetDocType()
{
    m_next.resetDocType();
    m_isReading = false;
}

void InternalSubset::forget()
{
    m_text.clear();
    m_text.shrink_to_fit();
}

void InternalSubset::doctypeComment(const XMLCh* comment)
{
    m_next.doctypeComment(comment);
    if (m_isReading)
        m_text.append(u"<!--").append(View(comment)).append(u"-->");
}

void InternalSubset::doctypePI(const XMLCh* target, const XMLCh* data)
{
    m_next.doctypePI(target, data);
    if (m_isReading)
        m_text.append(u"<?").append(View(target)).append(1, u' ').append(View(data)).append(u"?>");
}

void InternalSubset::doctypeWhitespace(const XMLCh* chars, XMLSize_t length)
{
    m_next.doctypeWhitespace(chars, length);
    if (m_isReading)
        m_text.append(chars, length);
}

void InternalSubset::elementDecl(const DTDElementDecl& element, bool isIgnored)
{
    if (isIgnored)
        return;
    m_next.elementDecl(element, isIgnored);
    if (m_isReading) {
        m_text.append(u"<!ELEMENT ").append(View(element.getFullName())).append(1, u' ');
        m_text.append(View(element.getFormattedContentModel())).append(1, u'>');
    }
}

void InternalSubset::startAttList(const DTDElementDecl& element)
{
    m_next.startAttList(element);
    if (!m_isReading)
        return;
    m_attListStart = m_text.size();
    m_isAttListKept = false;
    m_text.append(u"<!ATTLIST ").append(View(element.getFullName()));
}

void InternalSubset::attDef(const DTDElementDecl& element, const DTDAttDef& attribute, bool isIgnored)
{
    if (isIgnored)
        return;
    m_next.attDef(element, attribute, isIgnored);
    if (!m_isReading)
        return;
    m_isAttListKept = true;
    // The white space before each definition comes on its own, but for text that continue-after-fatal-error
    // read on from.
    if (!XMLChar1_0::isWhitespace(m_text.back()))
        m_text.push_back(u' ');
    m_text.append(View(attribute.getFullName())).append(1, u' ');
    const XMLAttDef::AttTypes type = attribute.getType();
    if (type == XMLAttDef::Notation || type == XMLAttDef::Enumeration) {
        if (type == XMLAttDef::Notation)
            m_text.append(u"NOTATION ");
        std::u16string names(View(attribute.getEnumeration()));
        std::ranges::replace(names, u' ', u'|');
        m_text.append(1, u'(').append(names).append(1, u')');
    } else {
        m_text.append(View(XMLAttDef::getAttTypeString(type)));
    }

    switch (attribute.getDefaultType()) {
    case XMLAttDef::Required: m_text.append(u" #REQUIRED"); break;
    case XMLAttDef::Implied: m_text.append(u" #IMPLIED"); break;
    case XMLAttDef::Fixed: m_text.append(u" #FIXED"); [[fallthrough]];
    default: m_text.append(1, u' '), appendQuoted(View(attribute.getValue()), Place::AttributeValue);
    }
}

void InternalSubset::endAttList(const DTDElementDecl& element)
{
    m_next.endAttList(element);
    keepDefaults(element);
    if (!m_isReading)
        return;
    // A list that declares no attribute is left out.
    if (m_isAttListKept)
        m_text.append(1, u'>');
    else
        m_text.resize(m_attListStart);
}

// Keeps the element's defaults beside the record of them that the parser has just made, in the document's
// memory, which they do not outlive.
void InternalSubset::keepDefaults(const DTDElementDecl& element)
{
    DOMDocument& document = *m_parser.getDocument();
    const DOMDocumentType* doctype = document.getDoctype();
    DOMNode* declared = doctype ? Internals::DeclaredElement(*doctype, element.getFullName()) : nullptr;
    if (!declared)
        return;
    auto& memory = *static_cast<DOMMemoryManager*>(
        document.getFeature(XMLUni::fgXercescInterfaceDOMMemoryManager, nullptr));
    const XMLAttDefList& definitions = element.getAttDefList();
    auto* defaults = static_cast<DeclaredDefault*>(
        memory.allocate(definitions.getAttDefCount() * sizeof(DeclaredDefault)));
    std::size_t count = 0;
    for (XMLSize_t i = 0; i < definitions.getAttDefCount(); ++i) {
        const XMLAttDef& definition = definitions.getAttDef(i);
        if (Text value = definition.getValue())
            defaults[count++] = {Internals::DocumentString(document, View(definition.getFullName())),
                                 Internals::DocumentString(document, View(value))};
    }
    declared->setUserData(kDefaults, new (memory.allocate(sizeof(Defaults))) Defaults(defaults, count),
                          nullptr);
}

void InternalSubset::entityDecl(const DTDEntityDecl& entity, bool isParameter, bool isIgnored)
{
    if (isIgnored)
        return;
    m_next.entityDecl(entity, isParameter, isIgnored);
    DOMDocumentType* doctype = m_parser.getDocument()->getDoctype();
    if (DOMNode* node = doctype && !isParameter && entity.getValue()
                            ? doctype->getEntities()->getNamedItem(entity.getName())
                            : nullptr;
        node && !node->getUserData(kReplacementText)) {
        const Text text =
            Internals::DocumentString(*m_parser.getDocument(), {entity.getValue(), entity.getValueLen()});
        node->setUserData(kReplacementText, const_cast<XMLCh*>(text), nullptr);
    }
    if (!m_isReading)
        return;
    // What the parser has read cannot be refused.
    AppendDeclaration(m_text,
                      {View(entity.getName()), isParameter, entity.getPublicId(), entity.getSystemId(),
                       entity.getNotationName(), entity.getValue()},
                      m_isXml11);
}

void InternalSubset::notationDecl(const XMLNotationDecl& notation, bool isIgnored)
{
    if (isIgnored)
        return;
    m_next.notationDecl(notation, isIgnored);
    if (m_isReading) {
        m_text.append(u"<!NOTATION ").append(View(notation.getName()));
        // Xerces keeps an empty literal as none, and a notation has one at least.
        const Text publicId = notation.getPublicId(), systemId = notation.getSystemId();
        AppendExternalId(m_text, publicId, publicId || systemId ? systemId : u"");
        m_text.append(1, u'>');
    }
}

// What the parser has read has passed its checks, so no character in it can be refused.
void InternalSubset::appendQuoted(std::u16string_view text, Place place)
{
    m_text.push_back(u'"');
    AppendEscaped(m_text, text, place, m_isXml11);
    m_text.push_back(u'"');
}
