#include "SafeParser.h"

#include "Serializer.h"
#include "Walk.h"
#include "XercesInternals.h"

// The parser that this one extends keeps its document as Xerces implements it.
#include <xercesc/dom/impl/DOMDocumentImpl.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/RuntimeException.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/validators/common/ContentSpecNode.hpp>

#include <algorithm>

namespace {

// Xerces keeps a content model as a binary tree, one level for each item of a sequence or a choice.
bool IsTooDeep(const ContentSpecNode* model)
{
    std::vector<std::pair<const ContentSpecNode*, std::size_t>> pending{{model, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > kMaxDepth)
            return true;
        if (node)
            pending.insert(pending.end(), {{node->getFirst(), depth + 1}, {node->getSecond(), depth + 1}});
    }
    return false;
}

// Xerces makes a reference read-only at its end, which a fatal error can keep it from finding. A script could
// then put the reference into an attribute inside itself, or make its content too deep to copy.
void SealEntityReferences(DOMDocument* document)
{
    for (Descendants walk(document); DOMNode* node = walk.next();) {
        if (node->getNodeType() == DOMNode::ENTITY_REFERENCE_NODE)
            Internals::SealReference(*static_cast<DOMEntityReference*>(node));
    }
}

} // namespace

SafeParser::SafeParser(DOMErrorHandler& handler)
    : DOMLSParserImpl(nullptr, WatchedMemory(), nullptr)
    , m_handler(handler)
{
    setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler*>(this));
    setParameter(XMLUni::fgXercesUserAdoptsDOMDocument, true);
    setParameter(XMLUni::fgDOMElementContentWhitespace, false);
    setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    setParameter(XMLUni::fgXercesEntityResolver, static_cast<XMLEntityResolver*>(this));
    setParameter(XMLUni::fgXercesSecurityManager, &m_security);
    getScanner()->setDocTypeHandler(&m_subset);
}

// A parser that kept its documents would free them a second time.
bool SafeParser::canSetParameter(const XMLCh* name, bool value) const
{
    if (!value && XMLString::compareIStringASCII(name, XMLUni::fgXercesUserAdoptsDOMDocument) == 0)
        return false;
    return DOMLSParserImpl::canSetParameter(name, value);
}

SafeParser::Outcome SafeParser::read(Resources* resources, std::size_t size, const auto& parse)
{
    Run run{resources, ParseBudget(*getScanner()->getReaderMgr())};
    m_run = &run;
    addInput(size);
    // No script can see schema type information, and with cached grammars Xerces reads it after freeing it.
    getScanner()->setPSVIHandler(nullptr);

    // Whatever happens, Xerces must forget this document: after an exception it would keep it, and a parse
    // that fails before it begins would hand it out again.
    const auto finish = [](SafeParser* parser) {
        // Xerces caches a DTD before it has read it.
        if (parser->m_run->isDtdBroken)
            parser->resetCachedGrammarPool();
        parser->m_run = nullptr;
        parser->m_subset.forget();
        parser->resetDocumentPool();
    };
    const std::unique_ptr<SafeParser, decltype(finish)> finisher(this);

    Outcome outcome;
    run.budget.setMemoryBounded(getDisableDefaultEntityResolution());
    try {
        outcome.document.reset(parse());
    } catch (const OutOfMemoryException&) {
        // Xerces leaves such a parse unfinished, and may have cached a part of its grammar.
        setParseInProgress(false);
        run.isDtdBroken = true;
        // Nor does it drop the readers of such a parse, which the next one would go on to read.
        const_cast<ReaderMgr*>(getScanner()->getReaderMgr())->reset();
        run.refusal = "out of memory";
    }
    if (outcome.document && !run.position.empty())
        SealEntityReferences(outcome.document.get());
    if (outcome.document)
        NoteNamespaces(*outcome.document, getDoNamespaces());
    if (run.budget.excess())
        run.refusal = run.budget.excess();
    const std::string& reason = run.refusal.empty() ? run.error : run.refusal;
    if (!reason.empty() && getExitOnFirstFatalError())
        outcome.failure = reason + run.position;
    return outcome;
}

SafeParser::Outcome SafeParser::readText(std::string_view utf8)
{
    auto text = std::make_unique<MemBufInputSource>(reinterpret_cast<const XMLByte*>(utf8.data()),
                                                    utf8.size(), "xmlDoc");
    text->setCopyBufToStream(false);
    // The text has been decoded already, whatever encoding it declares.
    text->setEncoding(XMLUni::fgUTF8EncodingString);
    CountedSource source(std::move(text), "");
    const Wrapper4InputSource input(&source, false);
    return read(nullptr, utf8.size(), [&] { return parse(&input); });
}

SafeParser::Outcome SafeParser::readURI(std::string_view uri)
{
    // No file or URL has a NUL in its name, and Xerces would read the name only up to it.
    if (uri.find('\0') != std::string_view::npos) {
        return read(nullptr, 0, [this] {
            m_run->refusal = "a name may hold no NUL";
            return static_cast<DOMDocument*>(nullptr);
        });
    }
    const TranscodeFromStr text(reinterpret_cast<const XMLByte*>(uri.data()), uri.size(), "UTF-8");
    std::unique_ptr<InputSource> named = SourceFor(nullptr, text.str());
    Resources resources{Location(*named)};
    const Location& document = resources.document();
    // Xerces reads a URL once, by itself.
    if (!document.isRemote())
        named = FileSource(named->getSystemId(), document.openForReading());
    CountedSource source(std::move(named), document.identity());
    const Wrapper4InputSource input(&source, false);
    return read(&resources, document.fileSize(), [&] { return parse(&input); });
}

// The limit leaves room for as many references as the input can hold, at three bytes each.
void SafeParser::addInput(std::size_t size)
{
    m_run->inputSize += size;
    const std::size_t limit = SecurityManager::ENTITY_EXPANSION_LIMIT + m_run->inputSize / 3;
    m_security.setEntityExpansionLimit(limit);
    getScanner()->setSecurityManager(&m_security);
    m_run->budget.setLimit(2 * limit);
}

void SafeParser::refuse(std::string reason)
{
    m_run->refusal = std::move(reason);
    m_run->budget.endParse();
}

bool SafeParser::handleError(const DOMError& error)
{
    const bool endsParse =
        error.getSeverity() == DOMError::DOM_SEVERITY_FATAL_ERROR
        || (error.getSeverity() == DOMError::DOM_SEVERITY_ERROR && getValidationConstraintFatal());
    if (endsParse && fDocument && fDocument->getDoctype() && !fDocument->getDocumentElement())
        m_run->isDtdBroken = true;
    if (endsParse && m_run->position.empty()) {
        const DOMLocator& where = *error.getLocation();
        m_run->error = Transcode(error.getMessage());
        m_run->position = " (line " + std::to_string(where.getLineNumber()) + ", column "
                          + std::to_string(where.getColumnNumber()) + ")";
    }
    return m_handler.handleError(error);
}

// Null leaves the resource to Xerces's default resolution, which opens anything unless it is disabled.
InputSource* SafeParser::resolveEntity(XMLResourceIdentifier* resource)
{
    Text systemId = resource->getSystemId();
    if (!getDisableDefaultEntityResolution() || !systemId)
        return nullptr;
    if (!m_run->resources)
        refuse("a text may not open '" + Transcode(systemId) + "'");
    // Each reference to an external entity comes here. The budget can refuse only an internal one, at the
    // stream that Xerces makes for it.
    if (m_run->budget.holdsTooMuch())
        refuse("more memory than the input allows");

    Resources::Resource opened = m_run->resources->open(resource->getBaseURI(), systemId);
    if (opened.objection)
        refuse("'" + Transcode(systemId) + "' " + opened.objection);
    if (std::ranges::find(m_run->opened, opened.identity) == m_run->opened.end()) {
        m_run->opened.push_back(opened.identity);
        addInput(opened.size);
    }
    auto source = std::make_unique<CountedSource>(std::move(opened.source), opened.identity);
    // XInclude asks for an entity too, but not from a place in the input.
    if (resource->getResourceIdentifierType() != XMLResourceIdentifier::ExternalEntity
        || !resource->getLocator())
        tryOut(*source);
    return source.release();
}

// Xerces reads a schema or an included document with a plain parser of its own, and recurses over the result.
// So a parser like this one reads it first. (Only a doctype can lead to harm, and an included text need not
// be XML at all.)
void SafeParser::tryOut(InputSource& source)
{
    SafeParser trial(m_handler);
    const Wrapper4InputSource input(&source, false);
    const Outcome outcome =
        trial.read(m_run->resources, m_run->inputSize, [&] { return trial.parse(&input); });
    if (!outcome.document)
        return;
    if (outcome.failure && outcome.document->getDoctype())
        refuse(Transcode(source.getSystemId()) + ": " + *outcome.failure);
    for (Descendants walk(outcome.document.get()); walk.next();) {
        if (walk.depth() > kMaxDepth)
            refuse(Transcode(source.getSystemId()) + " is nested too deeply");
    }
}

// A validator recurses over each content model, and a later parse may validate with a cached one.
void SafeParser::elementDecl(const DTDElementDecl& declaration, bool isIgnored)
{
    const bool mayValidate = getValidationScheme() != Val_Never || getScanner()->isCachingGrammarFromParse();
    if (mayValidate && IsTooDeep(declaration.getContentSpec()))
        refuse("a content model is too long to validate");
    DOMLSParserImpl::elementDecl(declaration, isIgnored);
}

// An enumeration that is not well-formed is left without a list of values, which a validator goes on to read.
void SafeParser::endAttList(const DTDElementDecl& declaration)
{
    if (m_run->isDtdBroken && declaration.hasAttDefs()) {
        XMLAttDefList& attributes = declaration.getAttDefList();
        for (XMLSize_t i = 0; i < attributes.getAttDefCount(); ++i) {
            if (XMLAttDef& attribute = attributes.getAttDef(i); !attribute.getEnumeration())
                attribute.setEnumeration(u"");
        }
    }
    DOMLSParserImpl::endAttList(declaration);
}

void SafeParser::startIntSubset()
{
    m_run->budget.setSubsetReader(getScanner()->getReaderMgr()->getCurrentReaderNum());
    DOMLSParserImpl::startIntSubset();
}

// A parameter entity that is still open here would be read on as the document after the DTD's scanner has
// freed it: one that ends the subset early, or one that a fatal error cut short when the parse goes on.
void SafeParser::endIntSubset()
{
    if (getScanner()->getReaderMgr()->getCurrentReaderNum() != m_run->budget.subsetReader())
        refuse("a parameter entity reaches past the internal subset");
    m_run->budget.setSubsetReader(0);
    DOMLSParserImpl::endIntSubset();
}

void SafeParser::startExtSubset()
{
    m_run->budget.setSubsetReader(getScanner()->getReaderMgr()->getCurrentReaderNum());
    DOMLSParserImpl::startExtSubset();
}

void SafeParser::endExtSubset()
{
    m_run->budget.setSubsetReader(0);
    DOMLSParserImpl::endExtSubset();
}

// After a fatal error in the root's start tag, Xerces may end an element that it never began. It would then
// be left without a node to add to.
bool SafeParser::hasNodeToEnd() const
{
    return fCurrentParent != fDocument || fDocument->getDocumentElement();
}

// Xerces recurses over an entity's content when it makes it read-only, and whenever it copies it.
void SafeParser::descendInEntity()
{
    if (++m_run->depthInEntities > kMaxDepth)
        refuse("an entity's content is nested too deeply");
}

void SafeParser::startEntityReference(const XMLEntityDecl& entity)
{
    descendInEntity();
    DOMLSParserImpl::startEntityReference(entity);
}

void SafeParser::endEntityReference(const XMLEntityDecl& entity)
{
    m_run->depthInEntities -= m_run->depthInEntities > 0;
    if (hasNodeToEnd())
        DOMLSParserImpl::endEntityReference(entity);
}

// For an empty element, Xerces calls endElement from here.
void SafeParser::startElement(const XMLElementDecl& element, unsigned int uriId, const XMLCh* prefix,
                              const RefVectorOf<XMLAttr>& attributes, XMLSize_t attributeCount, bool isEmpty,
                              bool isRoot)
{
    // Defaults can make an element of a few bytes hold many kilobytes.
    if (m_run->budget.holdsTooMuch())
        refuse("more memory than the input allows");
    if (m_run->depthInEntities > 0)
        descendInEntity();
    DOMLSParserImpl::startElement(element, uriId, prefix, attributes, attributeCount, isEmpty, isRoot);
}

void SafeParser::endElement(const XMLElementDecl& element, unsigned int uriId, bool isRoot,
                            const XMLCh* prefix)
{
    m_run->depthInEntities -= m_run->depthInEntities > 0;
    if (hasNodeToEnd())
        DOMLSParserImpl::endElement(element, uriId, isRoot, prefix);
}

// Xerces takes a NUL after the root element for the end of the input, and drops what follows it.
void SafeParser::endDocument()
{
    DOMLSParserImpl::endDocument();
    if (!getScanner()->getReaderMgr()->atEOF())
        m_run->refusal = "the input goes on after a NUL";
}
