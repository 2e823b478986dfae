#include "Resources.h"

#include "Memory.h"
#include "Network.h"

#include <xercesc/framework/URLInputSource.hpp>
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
            if (url)
                stream.reset(Fetch(*std::exchange(url, nullptr)));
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
    // A fetch or a read that fails at the start fails here, before a reader of Xerces's has begun: one that
    // has begun leaks what it made.
    explicit HeldStream(Resources::Held& held)
        : m_held(held)
    {
        XMLByte first = 0;
        m_held.readAt(0, &first, 1);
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
    HeldSource(Text systemId, Resources::Held* held, MemoryManager* memory)
        : InputSource(systemId, memory)
        , m_held(held)
    {
    }

    BinInputStream* makeStream() const override { return m_held ? m_held->newStream() : nullptr; }

private:
    Resources::Held* m_held;
};

} // namespace

BinInputStream* Resources::Held::newStream()
{
    return new (ParserMemory()) HeldStream(*this);
}

CountedSource::CountedSource(std::unique_ptr<InputSource> source, const std::string& resource)
    : InputSource(source->getSystemId(), source->getPublicId(), ParserMemory())
    , m_source(std::move(source))
    , m_resource(resource)
{
    setEncoding(m_source->getEncoding());
    setIssueFatalErrorIfNotFound(m_source->getIssueFatalErrorIfNotFound());
}

BinInputStream* CountedSource::makeStream() const
{
    std::unique_ptr<BinInputStream> stream(m_source->makeStream());
    return stream ? new (ParserMemory()) CountedStream(std::move(stream), m_resource) : nullptr;
}

Resources::Resources(Location document)
    : m_document(std::move(document))
{
}

Resources::~Resources() = default;

std::unique_ptr<InputSource> Resources::documentSource(std::unique_ptr<InputSource> named)
{
    Held* document = held(m_document, *named);
    m_byName[NameOf(*named)] = {nullptr, document};
    return MakeSource<HeldSource>(named->getSystemId(), document);
}

Resources::Resource Resources::open(Text baseURI, Text systemId)
{
    if (!*systemId)
        return {"names nothing to open", nullptr};
    // As a file that is not there, it cannot be read.
    if (IsUnreadableURL(systemId))
        return {kUnreadableURL, MakeSource<HeldSource>(systemId, nullptr)};
    const std::unique_ptr<InputSource> named = SourceFor(baseURI, systemId);
    const auto [objection, held] = hold(*named);
    if (objection && objection != kNotThere)
        return {objection, nullptr};
    return {objection, MakeSource<HeldSource>(named->getSystemId(), held)};
}

Resources::Opened Resources::hold(Text path)
{
    return hold(*SourceFor(nullptr, path));
}

Resources::Opened Resources::hold(const InputSource& named)
{
    std::string name = NameOf(named);
    if (const auto at = m_byName.find(name); at != m_byName.end())
        return at->second;
    const Location location(named);
    if (const char* objection = location.objectionFrom(m_document))
        return m_byName[std::move(name)] = {objection, nullptr};
    return m_byName[std::move(name)] = {nullptr, held(location, named)};
}

// Null for a file that could not be opened for reading.
Resources::Held* Resources::held(const Location& location, const InputSource& named)
{
    std::unique_ptr<Held>& held = m_byIdentity[location.identity()];
    if (held)
        return held.get();
    auto made = std::make_unique<Held>();
    made->identity = location.identity();
    if (location.isRemote()) {
        made->url = std::make_unique<XMLURL>(dynamic_cast<const URLInputSource&>(named).urlSrc());
    } else {
        made->file = location.openForReading();
        if (!made->file)
            return nullptr;
        made->stream = std::make_unique<FileStream>(made->file);
    }
    held = std::move(made);
    return held.get();
}
