#include "IncludedText.h"

#include "Memory.h"

#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/TranscodingException.hpp>
#include <xercesc/util/XMLExceptMsgs.hpp>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// What one call decodes at most, in UTF-16 units: as many as Xerces's loop takes for a read of 16 KB.
constexpr XMLSize_t kMostUnits = XMLSize_t{32} * 1024;

template <class T>
using Managed = std::vector<T, ManagedAllocator<T>>;

// A transcoder for the encoding, made as Xerces makes its own. Null if there is none.
std::unique_ptr<XMLTranscoder> TranscoderFor(Text encoding)
{
    XMLTransService::Codes result = XMLTransService::Ok;
    std::unique_ptr<XMLTranscoder> transcoder(
        XMLPlatformUtils::fgTransService->makeNewTranscoderFor(encoding, result, kMostUnits, ParserMemory()));
    return result == XMLTransService::Ok ? std::move(transcoder) : nullptr;
}

// Decodes what it is given, as far as it ends on a character, and feeds its transcoder only that: a
// transcoder that keeps a state between calls stays in step with one that is fed the same reads.
class Decoder {
public:
    explicit Decoder(std::unique_ptr<XMLTranscoder> transcoder)
        : m_transcoder(std::move(transcoder))
    {
    }

    // How many of the bytes make whole characters. Throws for bytes that do not decode.
    XMLSize_t wholeOf(const XMLByte* bytes, XMLSize_t count)
    {
        const XMLSize_t units = std::min(2 * count, kMostUnits);
        m_units.resize(units);
        m_sizes.resize(units);
        XMLSize_t eaten = 0;
        m_transcoder->transcodeFrom(bytes, count, m_units.data(), units, eaten, m_sizes.data());
        return eaten;
    }

private:
    std::unique_ptr<XMLTranscoder> m_transcoder;
    Managed<XMLCh> m_units{ManagedAllocator<XMLCh>(ParserMemory())};
    Managed<unsigned char> m_sizes{ManagedAllocator<unsigned char>(ParserMemory())};
};

// The whole text, or nothing if it does not decode or ends inside a character.
std::optional<Managed<XMLByte>> WholeText(BinInputStream& stream, Text encoding)
{
    std::unique_ptr<XMLTranscoder> transcoder = TranscoderFor(encoding);
    if (!transcoder)
        return std::nullopt;
    Decoder decoder(std::move(transcoder));
    constexpr XMLSize_t kRead = XMLSize_t{16} * 1024;
    Managed<XMLByte> bytes{ManagedAllocator<XMLByte>(ParserMemory())};
    XMLSize_t decoded = 0;
    for (XMLSize_t size = kRead; size > 0;) {
        const XMLSize_t end = bytes.size();
        bytes.resize(end + kRead);
        size = stream.readBytes(bytes.data() + end, kRead);
        bytes.resize(end + size);
        try {
            while (decoded < bytes.size()) {
                const XMLSize_t whole = decoder.wholeOf(bytes.data() + decoded, bytes.size() - decoded);
                if (whole == 0)
                    break;
                decoded += whole;
            }
        } catch (const XMLException&) {
            return std::nullopt;
        }
    }
    return decoded == bytes.size() ? std::optional(std::move(bytes)) : std::nullopt;
}

// The text, each read cut after its last whole character.
class TextStream final : public BinInputStream {
public:
    TextStream(Managed<XMLByte> bytes, std::unique_ptr<XMLTranscoder> transcoder)
        : m_bytes(std::move(bytes))
        , m_decoder(std::move(transcoder))
    {
    }

    XMLFilePos curPos() const override { return m_position; }
    const XMLCh* getContentType() const override { return nullptr; }

    XMLSize_t readBytes(XMLByte* toFill, XMLSize_t maxToRead) override
    {
        const XMLSize_t count = std::min<XMLSize_t>(maxToRead, m_bytes.size() - m_position);
        if (count == 0)
            return 0;
        const XMLSize_t whole = m_decoder.wholeOf(m_bytes.data() + m_position, count);
        // The text is whole, so only a read too short for one character ends here.
        if (whole == 0)
            ThrowXML(TranscodingException, XMLExcepts::Trans_BadSrcSeq);
        std::memcpy(toFill, m_bytes.data() + m_position, whole);
        m_position += whole;
        return whole;
    }

private:
    Managed<XMLByte> m_bytes;
    Decoder m_decoder;
    XMLSize_t m_position = 0;
};

// The text's reads, from a transcoder of its own, which then sees only the bytes that Xerces's does.
BinInputStream* TextReads(Managed<XMLByte> bytes, Text encoding)
{
    std::unique_ptr<XMLTranscoder> transcoder = TranscoderFor(encoding);
    return transcoder ? new (ParserMemory()) TextStream(std::move(bytes), std::move(transcoder)) : nullptr;
}

} // namespace

IncludedText::IncludedText(std::unique_ptr<InputSource> source, Text encoding, MemoryManager* memory)
    : InputSource(source->getSystemId(), source->getPublicId(), memory)
    , m_source(std::move(source))
    , m_encoding(encoding ? encoding : XMLUni::fgUTF8EncodingString, ManagedAllocator<char16_t>(memory))
{
}

BinInputStream* IncludedText::makeStream() const
{
    BinInputStream* stream = m_source->makeStream();
    return stream ? CharacterReads(stream, m_encoding.c_str()) : nullptr;
}

BinInputStream* CharacterReads(BinInputStream* stream, Text encoding)
{
    const std::unique_ptr<BinInputStream> taken(stream);
    std::optional<Managed<XMLByte>> text = WholeText(*taken, encoding);
    return text ? TextReads(std::move(*text), encoding) : nullptr;
}
