// Xerces's load-and-save parser, made fit for untrusted XML. It tells when a parse has failed, opens only
// what lies beside the document, bounds the expansion of entities, and refuses the few constructs on which
// Xerces would overflow the stack.
#pragma once

#include "InternalSubset.h"
#include "Memory.h"
#include "Resources.h"

#include <xercesc/parsers/DOMLSParserImpl.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>

#include <optional>
#include <string_view>
#include <vector>

class SafeParser final : public DOMLSParserImpl, private DOMErrorHandler, private XMLEntityResolver {
public:
    struct Outcome {
        std::unique_ptr<DOMDocument> document; // after a failure: nothing, or what was read up to it
        std::optional<std::string> failure;    // what went wrong, and where
    };

    // `handler` hears of every error, and must outlive the parser.
    explicit SafeParser(DOMErrorHandler& handler);

    // The whole text, or name: a NUL ends neither.
    Outcome readText(std::string_view utf8);
    Outcome readURI(std::string_view uri);

    bool canSetParameter(const XMLCh* name, bool value) const override;

private:
    // What lasts for one parse.
    struct Run {
        Resources* resources; // of the outermost parse; null for a text
        ParseBudget budget;
        std::vector<std::string> opened{}; // what has been added to the input, by identity
        std::size_t inputSize = 0;
        std::size_t depthInEntities = 0;
        bool isDtdBroken = false;
        std::string refusal{};  // why this class ended the parse
        std::string error{};    // Xerces's first fatal error,
        std::string position{}; // and where it was
    };

    Outcome read(Resources* resources, std::size_t size, const auto& parse);
    void addInput(std::size_t size);
    [[noreturn]] void refuse(std::string reason);
    void tryOut(InputSource& source);
    void descendInEntity();
    bool hasNodeToEnd() const;

    bool handleError(const DOMError& error) override;
    InputSource* resolveEntity(XMLResourceIdentifier* resource) override;

    void elementDecl(const DTDElementDecl& declaration, bool isIgnored) override;
    void endAttList(const DTDElementDecl& declaration) override;
    void startIntSubset() override;
    void endIntSubset() override;
    void startExtSubset() override;
    void endExtSubset() override;
    void startEntityReference(const XMLEntityDecl& entity) override;
    void endEntityReference(const XMLEntityDecl& entity) override;
    void startElement(const XMLElementDecl& element, unsigned int uriId, const XMLCh* prefix,
                      const RefVectorOf<XMLAttr>& attributes, XMLSize_t attributeCount, bool isEmpty,
                      bool isRoot) override;
    void endElement(const XMLElementDecl& element, unsigned int uriId, bool isRoot,
                    const XMLCh* prefix) override;
    void endDocument() override;

    DOMErrorHandler& m_handler;
    SecurityManager m_security;
    Run* m_run = nullptr;
    InternalSubset m_subset{*this};
};
