#include "Files.h"

#include "Memory.h"
#include "Resources.h"

#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLFileMgr.hpp>

#include <cstring>
#include <sys/stat.h>

#include <utility>

namespace {

thread_local FileScope* tScope = nullptr;

bool IsFolder(const XMLCh* path)
{
    struct stat status {};
    return stat(Transcode(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Where a parse reads a file that its resources hold. It lives in the watched memory and owns nothing, so
// that a refused parse that leaves it open leaves nothing behind.
struct Cursor : XMemory {
    explicit Cursor(Resources::Held& held)
        : held(held)
    {
    }

    Resources::Held& held;
    XMLSize_t position = 0;
};

class FileManager final : public XMLFileMgr {
public:
    explicit FileManager(XMLFileMgr* own)
        : m_own(own)
    {
    }

    // A folder opens as nothing, as a file that is not there: Xerces would leak the reader that it makes of
    // it.
    FileHandle fileOpen(const XMLCh* path, bool toWrite, MemoryManager* const manager) override
    {
        FileScope* scope = tScope;
        if (!scope)
            return toWrite || !IsFolder(path) ? m_own->fileOpen(path, toWrite, manager) : nullptr;
        // A scope lives within its parse's budget.
        ParseBudget& budget = *ParseBudget::current();
        if (!scope->resources() || toWrite)
            budget.refuse("'" + Transcode(path) + "' may not be opened here");
        Resources::Opened opened = scope->resources()->hold(path);
        if (opened.objection)
            budget.refuse("'" + Transcode(path) + "' " + opened.objection);
        if (!opened.held)
            return nullptr;
        auto* cursor = new (manager) Cursor(*opened.held);
        scope->handles().insert(cursor);
        return cursor;
    }

    FileHandle fileOpen(const char* path, bool toWrite, MemoryManager* const manager) override
    {
        const TranscodeFromStr text(reinterpret_cast<const XMLByte*>(path), std::strlen(path), "UTF-8",
                                    manager);
        return fileOpen(text.str(), toWrite, manager);
    }

    FileHandle openStdIn(MemoryManager* const manager) override
    {
        return tScope ? nullptr : m_own->openStdIn(manager);
    }

    void fileClose(FileHandle file, MemoryManager* const manager) override
    {
        if (Cursor* cursor = ours(file)) {
            tScope->handles().erase(cursor);
            delete cursor;
            return;
        }
        m_own->fileClose(file, manager);
    }

    void fileReset(FileHandle file, MemoryManager* const manager) override
    {
        if (Cursor* cursor = ours(file))
            cursor->position = 0;
        else
            m_own->fileReset(file, manager);
    }

    XMLFilePos curPos(FileHandle file, MemoryManager* const manager) override
    {
        Cursor* cursor = ours(file);
        return cursor ? cursor->position : m_own->curPos(file, manager);
    }

    // A file's size is only what has been read of it.
    XMLFilePos fileSize(FileHandle file, MemoryManager* const manager) override
    {
        Cursor* cursor = ours(file);
        return cursor ? cursor->held.bytes.size() : m_own->fileSize(file, manager);
    }

    XMLSize_t fileRead(FileHandle file, XMLSize_t byteCount, XMLByte* buffer,
                       MemoryManager* const manager) override
    {
        Cursor* cursor = ours(file);
        if (!cursor)
            return m_own->fileRead(file, byteCount, buffer, manager);
        const XMLSize_t size = cursor->held.readAt(cursor->position, buffer, byteCount);
        cursor->position += size;
        return size;
    }

    void fileWrite(FileHandle file, XMLSize_t byteCount, const XMLByte* buffer,
                   MemoryManager* const manager) override
    {
        m_own->fileWrite(file, byteCount, buffer, manager);
    }

    XMLCh* getFullPath(const XMLCh* const path, MemoryManager* const manager) override
    {
        return m_own->getFullPath(path, manager);
    }

    XMLCh* getCurrentDirectory(MemoryManager* const manager) override
    {
        return m_own->getCurrentDirectory(manager);
    }

    bool isRelative(const XMLCh* const path, MemoryManager* const manager) override
    {
        return m_own->isRelative(path, manager);
    }

private:
    static Cursor* ours(FileHandle file)
    {
        return tScope && tScope->handles().contains(file) ? static_cast<Cursor*>(file) : nullptr;
    }

    std::unique_ptr<XMLFileMgr> m_own;
};

} // namespace

FileScope::FileScope(Resources* resources)
    : m_resources(resources)
    , m_outer(std::exchange(tScope, this))
{
}

FileScope::~FileScope()
{
    tScope = m_outer;
}

void InstallFileManager()
{
    if (dynamic_cast<FileManager*>(XMLPlatformUtils::fgFileMgr))
        return;
    // Xerces deletes it in Terminate.
    XMLPlatformUtils::fgFileMgr = new FileManager(XMLPlatformUtils::fgFileMgr);
}
