/*
 * Puts a wrapper around the transcoding service that Xerces keeps for the process. The wrapper
 * passes each call on to the wrapped service, and holds a RefusalsWait while that one makes a
 * transcoder. InstallTranscoders swaps it into XMLPlatformUtils::fgTransService, through which
 * Xerces calls it. The wrapper owns the service that it replaced, so both go when Xerces deletes
 * the wrapper.
 */
#include "Transcoders.h"

#include "Memory.h"

#include <xercesc/util/TransService.hpp>

#include <memory>

namespace {

class Service final : public XMLTransService {
public:
    explicit Service(XMLTransService* own)
        : m_own(own)
    {
    }

    int compareIString(const XMLCh* first, const XMLCh* second) override
    {
        return m_own->compareIString(first, second);
    }

    int compareNIString(const XMLCh* first, const XMLCh* second, XMLSize_t count) override
    {
        return m_own->compareNIString(first, second, count);
    }

    const XMLCh* getId() const override { return m_own->getId(); }
    XMLLCPTranscoder* makeNewLCPTranscoder(MemoryManager* manager) override
    {
        return m_own->makeNewLCPTranscoder(manager);
    }
    bool supportsSrcOfs() const override { return m_own->supportsSrcOfs(); }
    void upperCase(XMLCh* text) override { m_own->upperCase(text); }
    void lowerCase(XMLCh* text) override { m_own->lowerCase(text); }

protected:
    // Xerces makes the encodings that it decodes itself before it asks here.
    XMLTranscoder* makeNewXMLTranscoder(const XMLCh* encoding, Codes& result, XMLSize_t blockSize,
                                        MemoryManager* manager) override
    {
        // Stays in scope until the inner call has returned, so it covers both the converter's
        // opening and the transcoder's allocation.
        const RefusalsWait wait;
        // Goes through the public function, since C++ does not let a derived class call a
        // protected member on another object of its base type.
        return m_own->makeNewTranscoderFor(encoding, result, blockSize, manager);
    }

private:
    std::unique_ptr<XMLTransService> m_own;
};

} // namespace

void InstallTranscoders()
{
    // A repeated call finds the wrapper in place and leaves it, so wrappers do not stack.
    if (dynamic_cast<Service*>(XMLPlatformUtils::fgTransService))
        return;
    // Xerces deletes it in Terminate.
    XMLPlatformUtils::fgTransService = new Service(XMLPlatformUtils::fgTransService);
}
