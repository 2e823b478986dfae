#include "Documents.h"

#include "Memory.h"

#include <xercesc/dom/DOMImplementationList.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMImplementationSource.hpp>

const XMLCh* const kOwnDocumentMemory = u"xmlparser-document-memory";

namespace {

class NoImplementations final : public DOMImplementationList {
public:
    DOMImplementation* item(XMLSize_t) const override { return nullptr; }
    XMLSize_t getLength() const override { return 0; }
    void release() override {}
};

// Xerces's own implementation in all but the memory of the documents that a parser makes.
class Implementation final : public DOMImplementation, public DOMImplementationSource {
public:
    DOMDocument* createDocument(MemoryManager* const) override
    {
        return own().createDocument(DocumentMemory());
    }

    bool hasFeature(const XMLCh* feature, const XMLCh* version) const override
    {
        return own().hasFeature(feature, version);
    }
    DOMDocumentType* createDocumentType(const XMLCh* name, const XMLCh* publicId,
                                        const XMLCh* systemId) override
    {
        return own().createDocumentType(name, publicId, systemId);
    }
    DOMDocument* createDocument(const XMLCh* uri, const XMLCh* name, DOMDocumentType* type,
                                MemoryManager* const manager) override
    {
        return own().createDocument(uri, name, type, manager);
    }
    void* getFeature(const XMLCh* feature, const XMLCh* version) const override
    {
        return own().getFeature(feature, version);
    }
    DOMLSParser* createLSParser(const DOMImplementationLSMode mode, const XMLCh* const schemaType,
                                MemoryManager* const manager, XMLGrammarPool* const pool) override
    {
        return own().createLSParser(mode, schemaType, manager, pool);
    }
    DOMLSSerializer* createLSSerializer(MemoryManager* const manager) override
    {
        return own().createLSSerializer(manager);
    }
    DOMLSInput* createLSInput(MemoryManager* const manager) override { return own().createLSInput(manager); }
    DOMLSOutput* createLSOutput(MemoryManager* const manager) override
    {
        return own().createLSOutput(manager);
    }

    // As a source, it gives itself for its name alone.
    DOMImplementation* getDOMImplementation(const XMLCh* features) const override
    {
        return XMLString::equals(features, kOwnDocumentMemory) ? const_cast<Implementation*>(this) : nullptr;
    }
    DOMImplementationList* getDOMImplementationList(const XMLCh*) const override
    {
        static NoImplementations none;
        return &none;
    }

private:
    static DOMImplementation& own() { return *DOMImplementation::getImplementation(); }
};

} // namespace

void InstallDocumentImplementation()
{
    static Implementation* const implementation = [] {
        auto* made = ::new Implementation;
        DOMImplementationRegistry::addSource(made);
        return made;
    }();
    (void)implementation;
}
