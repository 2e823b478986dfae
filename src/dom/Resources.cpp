#include "Resources.h"

#include "Memory.h"

#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLExceptMsgs.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Tells the budget that the resource has been read up to its byte `end`.
void NoteInput(const std::string& resource, std::uint64_t end)
{
    if (ParseBudget* budget = ParseBudget::current())
        budget->noteInput(resource, end);
}

class FileStream final : public BinInputStream {
public:
    explicit FileStream(const Descriptor& file)
        : m_file(file)
    {
    }

    XMLFilePos curPos() const override { return m_position; }
    const XMLCh* getContentType() const override { return nullptr; }

    XMLSize_t readBytes(XMLByte* toFill, XMLSize_t maxToRead) override
    {
        ssize_t size = 0;
        while ((size = ::read(m_file.get(), toFill, maxToRead)) < 0 && errno == EINTR) {}
        if (size < 0)
            ThrowXML(XMLPlatformUtilsException, XMLExcepts::File_CouldNotReadFromFile);
        m_position += static_cast<XMLSize_t>(size);
        return static_cast<XMLSize_t>(size);
    }

private:
    const Descriptor& m_file;
    XMLSize_t m_position = 0;
};

// The file, read as Xerces asks for it. One that could not be opened gives no stream, which Xerces reports.
class FileSource final : public InputSource {
public:
    FileSource(Text systemId, const Descriptor& file)
        : InputSource(systemId)
        , m_file(file)
    {
    }

    BinInputStream* makeStream() const override { return m_file ? new FileStream(m_file) : nullptr; }

private:
    const Descriptor& m_file;
};

// A stream that tells the budget of each byte that it reads of its resource.
class CountedStream final : public BinInputStream {
public:
    CountedStream(std::unique_ptr<BinInputStream> stream, const std::string& resource)
        : m_stream(std::move(stream))
        , m_resource(resource)
    {
    }

    XMLFilePos curPos() const override { return m_stream->curPos(); }
    const XMLCh* getContentType() const override { return m_stream->getContentType(); }
    const XMLCh* getEncoding() const override { return m_stream->getEncoding(); }

    XMLSize_t readBytes(XMLByte* toFill, XMLSize_t maxToRead) override
    {
        const XMLSize_t size = m_stream->readBytes(toFill, maxToRead);
        m_end += size;
        NoteInput(m_resource, m_end);
        return size;
    }

private:
    std::unique_ptr<BinInputStream> m_stream;
    const std::string& m_resource;
    std::uint64_t m_end = 0;
};

} // namespace

// What is read to its end is closed.
XMLSize_t Resources::Held::readAt(XMLSize_t position, XMLByte* toFill, XMLSize_t maxToRead)
{
    while (position >= bytes.size() && !hasEnded) {
        if (failure)
            std::rethrow_exception(failure);
        constexpr std::size_t kChunk = std::size_t{64} * 1024;
        const std::size_t size = bytes.size();
        try {
            bytes.resize(size + kChunk);
            bytes.resize(size + stream->readBytes(bytes.data() + size, kChunk));
        } catch (...) {
            bytes.resize(size);
            failure = std::current_exception();
            stream = nullptr;
            throw;
        }
        NoteInput(identity, bytes.size());
        if (bytes.size() == size) {
            hasEnded = true;
            stream = nullptr;
            file = Descriptor();
        }
    }
    const XMLSize_t size = std::min<XMLSize_t>(maxToRead, bytes.size() - std::min(position, bytes.size()));
    std::memcpy(toFill, bytes.data() + position, size);
    return size;
}

namespace {

class HeldStream final : public BinInputStream {
public:
    explicit HeldStream(Resources::Held& held)
        : m_held(held)
    {
    }

    XMLFilePos curPos() const override { return m_position; }
    const XMLCh* getContentType() const override
    {
        return m_held.stream ? m_held.stream->getContentType() : nullptr;
    }
    const XMLCh* getEncoding() const override
    {
        return m_held.stream ? m_held.stream->getEncoding() : nullptr;
    }

    XMLSize_t readBytes(XMLByte* toFill, XMLSize_t maxToRead) override
    {
        const XMLSize_t size = m_held.readAt(m_position, toFill, maxToRead);
        m_position += size;
        return size;
    }

private:
    Resources::Held& m_held;
    XMLSize_t m_position = 0;
};

// A source of what is held. One that holds nothing gives no stream, which Xerces reports.
class HeldSource final : public InputSource {
public:
    HeldSource(Text systemId, Resources::Held* held)
        : InputSource(systemId)
        , m_held(held)
    {
    }

    BinInputStream* makeStream() const override { return m_held ? new HeldStream(*m_held) : nullptr; }

private:
    Resources::Held* m_held;
};

} // namespace

CountedSource::CountedSource(std::unique_ptr<InputSource> source, const std::string& resource)
    : InputSource(source->getSystemId(), source->getPublicId())
    , m_source(std::move(source))
    , m_resource(resource)
{
    setEncoding(m_source->getEncoding());
    setIssueFatalErrorIfNotFound(m_source->getIssueFatalErrorIfNotFound());
}

BinInputStream* CountedSource::makeStream() const
{
    std::unique_ptr<BinInputStream> stream(m_source->makeStream());
    return stream ? new CountedStream(std::move(stream), m_resource) : nullptr;
}

Resources::Resources(Location document)
    : m_document(std::move(document))
{
}

Resources::~Resources() = default;

std::unique_ptr<InputSource> Resources::documentSource(std::unique_ptr<InputSource> named)
{
    if (!m_document.isRemote()) {
        m_documentFile = m_document.openForReading();
        named = std::make_unique<FileSource>(named->getSystemId(), m_documentFile);
    }
    return std::make_unique<CountedSource>(std::move(named), m_document.identity());
}

Resources::Resource Resources::open(Text baseURI, Text systemId)
{
    const std::unique_ptr<InputSource> named = SourceFor(baseURI, systemId);
    const auto [objection, held] = hold(*named);
    if (objection)
        return {objection, nullptr};
    return {nullptr, std::make_unique<HeldSource>(named->getSystemId(), held)};
}

Resources::Opened Resources::hold(Text path)
{
    return hold(*SourceFor(nullptr, path));
}

// A file is read through the descriptor that was judged; a URL is fetched as Xerces would.
Resources::Opened Resources::hold(const InputSource& named)
{
    const std::u16string name = named.getSystemId();
    if (const auto at = m_byName.find(name); at != m_byName.end())
        return at->second;
    const Location location(named);
    if (const char* objection = location.objectionFrom(m_document))
        return m_byName[name] = {objection, nullptr};
    std::unique_ptr<Held>& held = m_byIdentity[location.identity()];
    if (!held) {
        held = std::make_unique<Held>();
        held->identity = location.identity();
        if (!location.isRemote()) {
            held->file = location.openForReading();
            if (held->file)
                held->stream = std::make_unique<FileStream>(held->file);
        } else {
            held->stream.reset(named.makeStream());
        }
        if (!held->stream)
            held = nullptr;
    }
    return m_byName[name] = {nullptr, held.get()};
}
