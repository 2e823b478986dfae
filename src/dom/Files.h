// How the process opens the files that Xerces opens by name, such as the DTD of a document that it includes
// with a parser of its own. During a parse that has set a scope, every file is opened through that parse's
// resources, judged and read once, and a text opens none. Otherwise the files are Xerces's own to open.
#pragma once

#include "Xerces.h"

#include <set>

class Resources;

// Sets what the parse on this thread may open while it lives: the files that `resources` may open, or none
// while it is null.
class FileScope {
public:
    explicit FileScope(Resources* resources);
    void setResources(Resources& resources) { m_resources = &resources; }
    ~FileScope();
    FileScope(const FileScope&) = delete;
    FileScope& operator=(const FileScope&) = delete;

    Resources* resources() const { return m_resources; }
    // The files of the scope that are open.
    std::set<void*>& handles() { return m_handles; }

private:
    Resources* m_resources;
    FileScope* m_outer;
    std::set<void*> m_handles;
};

// Puts a file manager of the module's in front of the one that XMLPlatformUtils::Initialize made. Call it
// after each Initialize, under the same lock.
void InstallFileManager();
