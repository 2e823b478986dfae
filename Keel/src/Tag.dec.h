// Tag proxies. Each tag has one slot in the process, which the tag's root in the host fills while
// the tag is on. A statement reads the slot, and calls nothing while it is null.
#pragma once

#include "Position.h"
#include "host/LogTags.h"

#include <atomic>

// Default visibility is what makes the dynamic linker bind every module to the same statics.
#pragma GCC visibility push(default)

namespace nStaticTag {

template <class Tag>
struct esProxy_ {
    // The slot. Only the tag's root writes it.
    static cRoot*& _Z1()
    {
        static cRoot* s = nullptr;
        return s;
    }

    // The number of live holders. Only the loader changes it, one initialiser at a time.
    static int& guCount()
    {
        static int s = 0;
        return s;
    }
};

template <class Tag, class Object>
struct ecHandle {
    // The tag object, or null while the tag is off or its slot is not attached.
    static Object* hgPeek()
    {
        return static_cast<Object*>(std::atomic_ref(esProxy_<Tag>::_Z1()).load(std::memory_order_relaxed));
    }

    // The same, for a caller to whom an empty slot is a core error.
    Object* fGet() const
    {
        Object* const object = hgPeek();
        if (!object)
            n_debug::nCoreError::gReport("");
        return object;
    }
};

} // namespace nStaticTag

namespace nLog {

// The slot test: the tag object while the tag is on, else null.
template <class Tag>
cTagSimple* egActiveTag()
{
    return nStaticTag::ecHandle<Tag, cTagSimple>::hgPeek();
}

// The slot is attached to its root for as long as one of these lives anywhere in the process.
template <class Tag>
class ecStaticTagProxyHolder {
public:
    ecStaticTagProxyHolder()
    {
        nStaticTag::cRoot* const root = Tag::_();
        if (++htProxy::guCount() == 1)
            root->fAddProxy(&htProxy::_Z1());
    }

    ecStaticTagProxyHolder(ecStaticTagProxyHolder const&) = delete;
    ecStaticTagProxyHolder& operator=(ecStaticTagProxyHolder const&) = delete;

    ~ecStaticTagProxyHolder()
    {
        nStaticTag::cRoot* const root = Tag::_();
        if (--htProxy::guCount() == 0)
            root->fRemoveProxy(&htProxy::_Z1());
    }

private:
    using htProxy = nStaticTag::esProxy_<Tag>;
};

} // namespace nLog

#pragma GCC visibility pop
