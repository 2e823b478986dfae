#include "Serializer.h"

#include "Walk.h"

#include <xercesc/framework/XMLFormatter.hpp>

#include <string_view>

namespace {

// Collects the serializer's UTF-16 output. It also writes the CDATA sections that hold "]]>", from which
// Xerces would drop those three characters: it splits them between "]]" and ">".
class Output final : public XMLFormatTarget, public DOMLSSerializerFilter {
public:
    explicit Output(std::u16string& text)
        : m_text(text)
    {
    }

    void writeChars(const XMLByte* bytes, XMLSize_t count, XMLFormatter*) override
    {
        m_text.append(reinterpret_cast<Text>(bytes), count / sizeof(XMLCh));
    }

    ShowType getWhatToShow() const override { return SHOW_CDATA_SECTION; }

    FilterAction acceptNode(const DOMNode* section) const override
    {
        constexpr std::u16string_view open = u"<![CDATA[";
        constexpr std::u16string_view close = u"]]>";
        std::u16string_view data = section->getNodeValue();
        if (data.find(close) == data.npos)
            return FILTER_ACCEPT;

        while (!data.empty()) {
            const std::size_t found = data.find(close);
            const std::u16string_view piece = data.substr(0, found == data.npos ? found : found + 2);
            m_text.append(open).append(piece).append(close);
            data.remove_prefix(piece.size());
        }
        return FILTER_SKIP;
    }

private:
    std::u16string& m_text;
};

} // namespace

std::optional<std::u16string> Serialize(const DOMNode* node)
{
    // A generous guess saves copying the text as it grows, and room that is never touched costs nothing.
    constexpr std::size_t kCharactersPerNode = 32;
    std::u16string text;
    text.reserve(RequireShallow(node) * kCharactersPerNode);

    Output output(text);
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");

    const Released<DOMLSOutput> destination(implementation->createLSOutput());
    destination->setByteStream(&output);
    destination->setEncoding(XMLUni::fgUTF16EncodingString);

    const Released<DOMLSSerializer> serializer(implementation->createLSSerializer());
    serializer->setFilter(&output);
    try {
        if (serializer->write(node, destination.get()))
            return text;
    } catch (const DOMLSException&) { // Its other way of giving up
    }
    return std::nullopt;
}
