// The text of a document type's internal subset, written from the declarations as the parser reads them, so
// that it reads back as the same declarations. Xerces keeps a text of its own, which loses the escapes in
// values, a parameter entity's "%" and a notation type's names.
//
// Xerces ignores a declaration of an entity, a notation or an element's attribute that repeats one before it,
// also when a parameter entity makes it again and again. Such a declaration is neither written nor handed on:
// the parser would give the document type the entity of the last, not of the first. (An element that is
// declared again, Xerces reads into its first declaration, and a validator refuses.)
#pragma once

#include "Escape.h"

#include <xercesc/parsers/AbstractDOMParser.hpp>
#include <xercesc/validators/DTD/DocTypeHandler.hpp>

#include <span>
#include <string>

// The replacement text of a general entity that the parser declared, or null. Xerces keeps none.
Text ReplacementText(const DOMEntity& entity);

struct DeclaredDefault {
    std::u16string_view name;
    std::u16string_view value;
};
using Defaults = std::span<const DeclaredDefault>;

// The defaults that the document's type declares for an element of this name. Xerces's own record of them
// puts each whose name has a prefix in the namespace of xml, and so keeps one of two that share a local name.
Defaults DeclaredDefaults(const DOMDocument& document, Text elementName);

// Stands between the scanner and the parser, and hands every declaration that counts on to the parser
// unchanged. It holds the text in the watched memory, whose use a parse's budget bounds.
class InternalSubset final : public DocTypeHandler {
public:
    explicit InternalSubset(AbstractDOMParser& parser);

    // Gives back the memory of the text, which a parse that failed may have left.
    void forget();

    void doctypeDecl(const DTDElementDecl& root, const XMLCh* publicId, const XMLCh* systemId,
                     bool hasIntSubset, bool hasExtSubset) override
    {
        m_next.doctypeDecl(root, publicId, systemId, hasIntSubset, hasExtSubset);
    }
    void startIntSubset() override;
    void endIntSubset() override;
    void startExtSubset() override { m_next.startExtSubset(); }
    void endExtSubset() override { m_next.endExtSubset(); }
    void resetDocType() override;
    void TextDecl(const XMLCh* version, const XMLCh* encoding) override
    {
        m_next.TextDecl(version, encoding);
    }

    void doctypeComment(const XMLCh* comment) override;
    void doctypePI(const XMLCh* target, const XMLCh* data) override;
    void doctypeWhitespace(const XMLCh* chars, XMLSize_t length) override;
    void elementDecl(const DTDElementDecl& element, bool isIgnored) override;
    void startAttList(const DTDElementDecl& element) override;
    void attDef(const DTDElementDecl& element, const DTDAttDef& attribute, bool isIgnored) override;
    void endAttList(const DTDElementDecl& element) override;
    void entityDecl(const DTDEntityDecl& entity, bool isParameter, bool isIgnored) override;
    void notationDecl(const XMLNotationDecl& notation, bool isIgnored) override;

private:
    void keepDefaults(const DTDElementDecl& element);
    void appendQuoted(std::u16string_view text, Place place);

    AbstractDOMParser& m_parser; // for the document that it builds
    DocTypeHandler& m_next;      // the same parser, which builds the document type from what it hears
    ManagedString m_text;
    std::size_t m_attListStart = 0; // where the attribute list that is being read begins in the text
    bool m_isAttListKept = false;   // whether it has declared an attribute
    bool m_isReading = false;
    bool m_isXml11 = false;
};
