// Xerces's load-and-save parser, made fit for untrusted XML. It tells when a parse has failed, opens only
// what lies beside the document, bounds what a parse may take, and refuses the few constructs on which
// Xerces would overflow the stack.
#pragma once

#include "Xerces.h"

#include <optional>
#include <string_view>

class Resources;

// Initialises Xerces for the module: all of its memory is watched. Each call counts, as Xerces counts them.
void InitializeXerces();

class SafeParser final {
public:
    struct Outcome {
        std::unique_ptr<DOMDocument> document; // after a failure: nothing, or what was read up to it
        std::optional<std::string> failure;    // what went wrong, and where
    };

    // `handler` hears of every error, and must outlive the parser.
    explicit SafeParser(DOMErrorHandler& handler);
    ~SafeParser();
    SafeParser(const SafeParser&) = delete;
    SafeParser& operator=(const SafeParser&) = delete;

    // The whole text, or name: a NUL ends neither. The parser stays usable after any outcome.
    Outcome readText(std::string_view utf8);
    Outcome readURI(std::string_view uri);

    // The features, as Xerces's parser has them.
    DOMConfiguration* getDomConfig();
    void resetDocumentPool();

private:
    // One parser of Xerces's, with the hooks that guard it. After an exception it is thrown away.
    class Hooked;
    class Features;

    Hooked& parser();
    Outcome guarded(const auto& parse);
    Outcome read(Resources* resources, const DOMLSInput& input);

    DOMErrorHandler& m_handler;
    std::unique_ptr<Hooked> m_parser;     // null once thrown away, until it is needed
    std::unique_ptr<Features> m_features; // those of the parser that was thrown away
};
