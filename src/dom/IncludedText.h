// A text that XInclude includes, read in its encoding. Xerces's loop for such a text decodes each read from
// the start of its buffer and takes only what that read decoded: a read that ends inside a character shifts
// or drops all that follows. So the text is read whole once, and each read that this hands out of it ends on
// a character.
#pragma once

#include "Xerces.h"

#include <xercesc/sax/InputSource.hpp>

class IncludedText final : public InputSource {
public:
    // `encoding` as the including element names it; null for UTF-8.
    IncludedText(std::unique_ptr<InputSource> source, Text encoding, MemoryManager* memory);

    // Null, as for a resource that cannot be read, unless the whole text decodes in its encoding and ends on
    // a character. Xerces then falls back, or fails the parse without a fallback.
    BinInputStream* makeStream() const override;

private:
    std::unique_ptr<InputSource> m_source;
    ManagedString m_encoding;
};

// The stream, which it takes, as a text in the encoding, read whole at once: each read ends on a character.
// Null if the text does not decode or ends inside a character, or if the encoding has no transcoder.
BinInputStream* CharacterReads(BinInputStream* stream, Text encoding);
