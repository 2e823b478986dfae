#include "Resources.h"

#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLExceptMsgs.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

struct HeldBytes {
    std::vector<XMLByte> bytes;
    std::u16string encoding; // that a server gave, or none
};

namespace {

// A stream over what it shares with its source, and with the other streams of that source.
template <class Held>
class SharedStream : public BinInputStream {
public:
    explicit SharedStream(std::shared_ptr<const Held> held)
        : m_held(std::move(held))
    {
    }

    XMLFilePos curPos() const override { return m_position; }
    const XMLCh* getContentType() const override { return nullptr; }

protected:
    std::shared_ptr<const Held> m_held;
    XMLSize_t m_position = 0;
};

class FileStream final : public SharedStream<Descriptor> {
public:
    using SharedStream::SharedStream;

    XMLSize_t readBytes(XMLByte* toFill, XMLSize_t maxToRead) override
    {
        ssize_t size = 0;
        while ((size = ::read(m_held->get(), toFill, maxToRead)) < 0 && errno == EINTR) {}
        if (size < 0)
            ThrowXML(XMLPlatformUtilsException, XMLExcepts::File_CouldNotReadFromFile);
        m_position += static_cast<XMLSize_t>(size);
        return static_cast<XMLSize_t>(size);
    }
};

class HeldStream final : public SharedStream<HeldBytes> {
public:
    using SharedStream::SharedStream;

    const XMLCh* getEncoding() const override
    {
        return m_held->encoding.empty() ? nullptr : m_held->encoding.c_str();
    }

    XMLSize_t readBytes(XMLByte* toFill, XMLSize_t maxToRead) override
    {
        const XMLSize_t size = std::min<XMLSize_t>(maxToRead, m_held->bytes.size() - m_position);
        std::memcpy(toFill, m_held->bytes.data() + m_position, size);
        m_position += size;
        return size;
    }
};

// A source whose streams share what it holds. One that holds nothing gives no stream, which Xerces reports.
template <class Stream, class Held>
class SharedSource final : public InputSource {
public:
    SharedSource(Text systemId, std::shared_ptr<const Held> held)
        : InputSource(systemId)
        , m_held(std::move(held))
    {
    }

    BinInputStream* makeStream() const override { return m_held ? new Stream(m_held) : nullptr; }

private:
    std::shared_ptr<const Held> m_held;
};

// All that the stream gives, or null if there is no stream.
std::shared_ptr<const HeldBytes> ReadWhole(BinInputStream* opened)
{
    const std::unique_ptr<BinInputStream> stream(opened);
    if (!stream)
        return nullptr;
    auto held = std::make_shared<HeldBytes>();
    constexpr std::size_t kChunk = std::size_t{64} * 1024;
    std::size_t size = 0;
    while (true) {
        held->bytes.resize(size + kChunk);
        const XMLSize_t got = stream->readBytes(held->bytes.data() + size, kChunk);
        if (got == 0)
            break;
        size += got;
    }
    held->bytes.resize(size);
    if (Text encoding = stream->getEncoding())
        held->encoding = encoding;
    return held;
}

} // namespace

std::unique_ptr<InputSource> FileSource(Text systemId, Descriptor file)
{
    return std::make_unique<SharedSource<FileStream, Descriptor>>(
        systemId, file ? std::make_shared<const Descriptor>(std::move(file)) : nullptr);
}

Resources::Resource Resources::open(Text baseURI, Text systemId)
{
    const std::unique_ptr<InputSource> named = SourceFor(baseURI, systemId);
    const std::u16string name = named->getSystemId();
    auto at = m_byName.find(name);
    if (at == m_byName.end())
        at = m_byName.emplace(name, read(*named)).first;
    const auto& [objection, identity, bytes] = at->second;
    if (objection)
        return {objection, identity, 0, nullptr};
    return {nullptr, identity, bytes ? bytes->bytes.size() : 0,
            std::make_unique<SharedSource<HeldStream, HeldBytes>>(name.c_str(), bytes)};
}

// A file is read through the descriptor that was judged; a URL is fetched as Xerces would.
Resources::Read Resources::read(const InputSource& named)
{
    const Location location(named);
    if (const char* objection = location.objectionFrom(m_document))
        return {objection, location.identity(), nullptr};
    std::shared_ptr<const HeldBytes>& bytes = m_byIdentity[location.identity()];
    if (!bytes) {
        const std::unique_ptr<InputSource> source =
            location.isRemote() ? nullptr : FileSource(named.getSystemId(), location.openForReading());
        bytes = ReadWhole((source ? *source : named).makeStream());
    }
    return {nullptr, location.identity(), bytes};
}
