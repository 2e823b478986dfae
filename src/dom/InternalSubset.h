// The text of a document type's internal subset, written from the declarations as the parser reads them, so
// that it reads back as the same declarations. Xerces keeps a text of its own, which loses the escapes in
// values, a parameter entity's "%" and a notation type's names.
#pragma once

#include "Escape.h"

#include <xercesc/parsers/AbstractDOMParser.hpp>
#include <xercesc/validators/DTD/DocTypeHandler.hpp>

#include <string>

// The replacement text of a general entity that the parser declared, or null. Xerces keeps none.
Text ReplacementText(const DOMEntity& entity);

// Stands between the scanner and the parser, and hands every declaration on to the parser unchanged.
class InternalSubset final : public DocTypeHandler {
public:
    explicit InternalSubset(AbstractDOMParser& parser)
        : m_parser(parser)
        , m_next(parser)
    {
    }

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
    void appendQuoted(std::u16string_view text, Place place);

    AbstractDOMParser& m_parser; // for the document that it builds
    DocTypeHandler& m_next;      // the same parser, which builds the document type from what it hears
    std::u16string m_text;
    bool m_isReading = false;
    bool m_isXml11 = false;
};
