#include "SafeParser.h"

#include "Documents.h"
#include "Files.h"
#include "IncludedText.h"
#include "InternalSubset.h"
#include "Memory.h"
#include "Network.h"
#include "Resources.h"
#include "Serializer.h"
#include "Transcoders.h"
#include "Walk.h"
#include "XercesInternals.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/URLInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/parsers/DOMLSParserImpl.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/validators/common/ContentSpecNode.hpp>

#include <exception>
#include <map>
#include <mutex>
#include <new>
#include <set>

namespace {

// An include element of XInclude's.
bool IsInclusion(const DOMNode& node)
{
    return node.getNodeType() == DOMNode::ELEMENT_NODE && XMLString::equals(node.getLocalName(), u"include")
           && XMLString::equals(node.getNamespaceURI(), u"http://www.w3.org/2001/XInclude");
}

// Whether each entity and notation that the attributes of an included root name is declared: Xerces copies
// each into the including document's type, from nothing where it finds none.
bool HasUnparsedDeclared(const DOMElement& root)
{
    const DOMDocumentType* type = root.getOwnerDocument()->getDoctype();
    const DOMNamedNodeMap& attributes = *root.getAttributes();
    for (XMLSize_t i = 0; i < attributes.getLength(); ++i) {
        const auto& attribute = static_cast<const DOMAttr&>(*attributes.item(i));
        const DOMTypeInfo* info = attribute.getSchemaTypeInfo();
        if (!info || !XMLString::equals(info->getTypeNamespace(), XMLUni::fgInfosetURIName))
            continue;
        const bool isEntity = XMLString::equals(info->getTypeName(), XMLUni::fgEntityString);
        if (!isEntity && !XMLString::equals(info->getTypeName(), XMLUni::fgNotationString))
            continue;
        const DOMNamedNodeMap* declared = !type      ? nullptr
                                          : isEntity ? type->getEntities()
                                                     : type->getNotations();
        if (!declared || !declared->getNamedItem(attribute.getValue()))
            return false;
    }
    return true;
}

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

bool IsBoolean(const DOMConfiguration& features, Text name)
{
    return features.canSetParameter(name, true) || features.canSetParameter(name, false);
}

} // namespace

// The boolean features of a parser, by their place among its parameters, which a parser of the same class
// lists in the same order. They are kept without allocating, since memory may have run out when they are.
class SafeParser::Features {
public:
    explicit Features(const DOMConfiguration& features)
        : m_values(features.getParameterNames()->getLength())
    {
    }

    void keep(const DOMConfiguration& from)
    {
        const DOMStringList& names = *from.getParameterNames();
        for (XMLSize_t i = 0; i < names.getLength() && i < m_values.size(); ++i)
            m_values[i] = IsBoolean(from, names.item(i)) && from.getParameter(names.item(i)) != nullptr;
    }

    // Some of Xerces's features set others, so each is set in turn until all agree.
    void give(DOMConfiguration& to) const
    {
        const DOMStringList& names = *to.getParameterNames();
        for (int round = 0; round < 2; ++round) {
            for (XMLSize_t i = 0; i < names.getLength() && i < m_values.size(); ++i) {
                Text name = names.item(i);
                if (!IsBoolean(to, name))
                    continue;
                const bool value = m_values[i];
                if ((to.getParameter(name) != nullptr) != value && to.canSetParameter(name, value))
                    to.setParameter(name, value);
            }
        }
    }

private:
    std::vector<bool> m_values;
};

namespace {

// What a parse lets Xerces open by itself: each URL that it fetches, redirects included, and each file that
// it opens by name. A text may open none, and a document only what its resources may open, from the bytes
// that they hold; XML that is trusted, anything. The bytes of a URL count as they arrive.
class Door final : public FetchRules {
public:
    Door(ParseBudget& budget, bool isTrusted)
        : m_budget(budget)
        , m_isTrusted(isTrusted)
    {
        if (!isTrusted)
            m_files.emplace(nullptr);
    }

    void setResources(Resources& resources)
    {
        m_resources = &resources;
        if (m_files)
            m_files->setResources(resources);
    }

    const char* objectionTo(const XMLURL& url) const override
    {
        if (m_isTrusted)
            return nullptr;
        if (!m_resources)
            return "may not be opened by a text";
        return Location(URLInputSource(url)).objectionFrom(m_resources->document());
    }

    // What the rule refuses fails the parse, whoever fetches it: an included document would fall back.
    void noteRefusal(const std::string& failure) override { m_budget.refuse(failure); }

    void noteInput(const std::string& url, std::uint64_t end) override
    {
        m_budget.noteInput(url, end);
        if (m_budget.hasRefused())
            m_budget.refuse("");
    }

    BinInputStream* heldFor(const XMLURL& url) override
    {
        if (m_isTrusted || !m_resources)
            return nullptr;
        const auto [objection, held] = m_resources->hold(URLInputSource(url));
        if (objection)
            m_budget.refuse("'" + Transcode(url.getURLText()) + "' " + objection);
        return held ? held->newStream() : nullptr;
    }

private:
    ParseBudget& m_budget;
    Resources* m_resources = nullptr;
    bool m_isTrusted;
    std::optional<FileScope> m_files;
    // The fetches that Xerces leaves open end with the door, before the budget frees what they were in.
    const FetchRulesScope m_fetches{*this};
};

} // namespace

void InitializeXerces()
{
    // Xerces counts these calls without a lock: a second thread could go ahead before the first has finished.
    static std::mutex mutex;
    const std::scoped_lock lock(mutex);
    XMLPlatformUtils::Initialize(XMLUni::fgXercescDefaultLocale, nullptr, nullptr, WatchedMemory());
    Internals::BuildProcessTables();
    InstallNetAccessor();
    InstallFileManager();
    InstallTranscoders();
    InstallDocumentImplementation();
}

class SafeParser::Hooked final : public DOMLSParserImpl, private DOMErrorHandler, private XMLEntityResolver {
public:
    // What lasts for one parse.
    struct Run {
        Resources* resources; // of the outermost parse; null for a text
        ParseBudget& budget;
        std::size_t depthInEntities = 0;
        XMLSize_t subsetReader = 0;            // the reader on which the internal subset began
        const DOMElement* inclusion = nullptr; // the element that Xerces includes for, as it ends
        // The encodings in which the documents that were tried out include texts, by the names they give.
        std::map<std::u16string, std::set<std::u16string>> textsIncluded{};
        bool isDtdBroken = false;
        std::string refusal{};  // why this class failed the parse, which it may read on
        std::string error{};    // Xerces's first fatal error,
        std::string position{}; // and where it was
    };

    explicit Hooked(DOMErrorHandler& handler);

    // A parse under `run`. Whatever Xerces throws leaves this parser unfit for another.
    DOMDocument* read(Run& run, const DOMLSInput& input);

    bool canSetParameter(const XMLCh* name, bool value) const override;

private:
    class TriedSource;

    [[noreturn]] void refuse(std::string reason) { m_run->budget.refuse(std::move(reason)); }
    void tryOut(InputSource& source);
    std::unique_ptr<BinInputStream> asIncludedText(Text name, std::unique_ptr<BinInputStream> stream);
    const DOMElement* textIncluder(const XMLResourceIdentifier& resource) const;
    void descendInEntity();
    bool hasNodeToEnd() const;

    bool handleError(const DOMError& error) override;
    InputSource* resolveEntity(XMLResourceIdentifier* resource) override;

    void elementDecl(const DTDElementDecl& declaration, bool isIgnored) override;
    void endAttList(const DTDElementDecl& declaration) override;
    void startIntSubset() override;
    void endIntSubset() override;
    void startEntityReference(const XMLEntityDecl& entity) override;
    void endEntityReference(const XMLEntityDecl& entity) override;
    void startElement(const XMLElementDecl& element, unsigned int uriId, const XMLCh* prefix,
                      const RefVectorOf<XMLAttr>& attributes, XMLSize_t attributeCount, bool isEmpty,
                      bool isRoot) override;
    void endElement(const XMLElementDecl& element, unsigned int uriId, bool isRoot,
                    const XMLCh* prefix) override;
    void endDocument() override;

    DOMErrorHandler& m_handler;
    Run* m_run = nullptr;
    InternalSubset m_subset{*this};
};

SafeParser::SafeParser(DOMErrorHandler& handler)
    : m_handler(handler)
    , m_parser(new Hooked(handler))
    , m_features(std::make_unique<Features>(*m_parser->getDomConfig()))
{
}

SafeParser::~SafeParser() = default;

// A parser that was thrown away is made again, with the features that it had.
SafeParser::Hooked& SafeParser::parser()
{
    if (!m_parser) {
        std::unique_ptr<Hooked> fresh(new Hooked(m_handler));
        m_features->give(*fresh->getDomConfig());
        m_parser = std::move(fresh);
    }
    return *m_parser;
}

DOMConfiguration* SafeParser::getDomConfig()
{
    return parser().getDomConfig();
}

void SafeParser::resetDocumentPool()
{
    parser().resetDocumentPool();
}

// Each parse runs under a budget of its own, which a trial inside it shares. A parse that does not succeed,
// whether it failed, threw or was refused, throws its parser away, and then the budget frees what the parse
// left in the parsers' memory: Xerces keeps some of it after an exception, and some after a failure. What a
// failed parse read of its document stays, in the documents' memory. Memory that runs out is a refusal too.
SafeParser::Outcome SafeParser::guarded(const auto& parse)
{
    Hooked& parser = this->parser();
    const bool isTrusted = !parser.getDisableDefaultEntityResolution();
    const bool hasNamespaces = parser.getDoNamespaces();
    const bool reportsFailure = parser.getExitOnFirstFatalError();
    ParseBudget budget;
    budget.setMemoryBounded(!isTrusted);
    budget.setParser(&parser);
    Outcome outcome;
    std::exception_ptr thrown;
    {
        Door door(budget, isTrusted);
        try {
            outcome = parse(door);
        } catch (const OutOfMemoryException&) {
            budget.noteRefusal("out of memory");
        } catch (const std::bad_alloc&) {
            budget.noteRefusal("out of memory");
        } catch (...) {
            thrown = std::current_exception();
        }
        budget.close();
        if (thrown || budget.hasRefused())
            outcome.document = nullptr;
        if (!outcome.document || outcome.failure) {
            budget.setParser(nullptr);
            m_features->keep(*parser.getDomConfig());
            m_parser = nullptr;
        }
    }
    if (outcome.document)
        budget.keepDocument();
    if (!m_parser)
        budget.discard();
    if (thrown)
        std::rethrow_exception(thrown);
    if (budget.hasRefused())
        outcome = {nullptr, budget.refusal()};
    if (outcome.document && outcome.failure)
        SealEntityReferences(outcome.document.get());
    if (outcome.document)
        NoteNamespaces(*outcome.document, hasNamespaces);
    if (!reportsFailure)
        outcome.failure.reset();
    return outcome;
}

// After a failure, the outcome tells what went wrong whatever the features.
SafeParser::Outcome SafeParser::read(Resources* resources, const DOMLSInput& input)
{
    Hooked::Run run{resources, *ParseBudget::current()};
    Outcome outcome{std::unique_ptr<DOMDocument>(parser().read(run, input)), std::nullopt};
    const std::string& reason = run.refusal.empty() ? run.error : run.refusal;
    if (!reason.empty())
        outcome.failure = reason + run.position;
    return outcome;
}

SafeParser::Outcome SafeParser::readText(std::string_view utf8)
{
    return guarded([&](Door&) {
        std::unique_ptr<InputSource> text = MakeSource<MemBufInputSource>(
            reinterpret_cast<const XMLByte*>(utf8.data()), utf8.size(), "xmlDoc", false);
        static_cast<MemBufInputSource&>(*text).setCopyBufToStream(false);
        // The text has been decoded already, whatever encoding it declares.
        text->setEncoding(XMLUni::fgUTF8EncodingString);
        static const std::string kText;
        CountedSource source(std::move(text), kText);
        const Wrapper4InputSource input(&source, false);
        return read(nullptr, input);
    });
}

SafeParser::Outcome SafeParser::readURI(std::string_view uri)
{
    return guarded([&](Door& door) {
        // No file or URL has a NUL in its name, and Xerces would read the name only up to it.
        if (uri.find('\0') != std::string_view::npos)
            return Outcome{nullptr, "a name may hold no NUL"};
        const TranscodeFromStr text(reinterpret_cast<const XMLByte*>(uri.data()), uri.size(), "UTF-8");
        if (IsUnreadableURL(text.str())) {
            const std::string name(uri);
            return Outcome{nullptr, "'" + name + "' " + kUnreadableURL};
        }
        std::unique_ptr<InputSource> named = SourceFor(nullptr, text.str());
        Resources resources{Location(*named)};
        door.setResources(resources);
        const std::unique_ptr<InputSource> source = resources.documentSource(std::move(named));
        const Wrapper4InputSource input(source.get(), false);
        return read(&resources, input);
    });
}

SafeParser::Hooked::Hooked(DOMErrorHandler& handler)
    : DOMLSParserImpl(nullptr, ParserMemory(), nullptr)
    , m_handler(handler)
{
    setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler*>(this));
    setParameter(XMLUni::fgXercesUserAdoptsDOMDocument, true);
    setParameter(XMLUni::fgDOMElementContentWhitespace, false);
    setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    setParameter(XMLUni::fgXercesEntityResolver, static_cast<XMLEntityResolver*>(this));
    useImplementation(kOwnDocumentMemory);
    Internals::SetDocTypeHandler(*this, m_subset);
}

// A parser that kept its documents would free them a second time.
bool SafeParser::Hooked::canSetParameter(const XMLCh* name, bool value) const
{
    if (!value && XMLString::compareIStringASCII(name, XMLUni::fgXercesUserAdoptsDOMDocument) == 0)
        return false;
    return DOMLSParserImpl::canSetParameter(name, value);
}

DOMDocument* SafeParser::Hooked::read(Run& run, const DOMLSInput& input)
{
    m_run = &run;
    // No script can see schema type information, and with cached grammars Xerces reads it after freeing it.
    Internals::DropPSVIHandler(*this);
    DOMDocument* document = parse(&input);
    // Xerces caches a DTD before it has read it.
    if (run.isDtdBroken)
        resetCachedGrammarPool();
    m_run = nullptr;
    m_subset.forget();
    // A parse that fails before it begins would hand its document out again.
    resetDocumentPool();
    return document;
}

bool SafeParser::Hooked::handleError(const DOMError& error)
{
    const bool endsParse =
        error.getSeverity() == DOMError::DOM_SEVERITY_FATAL_ERROR
        || (error.getSeverity() == DOMError::DOM_SEVERITY_ERROR && getValidationConstraintFatal());
    const DOMDocument* document = Internals::DocumentBeingBuilt(*this);
    if (endsParse && document && document->getDoctype() && !document->getDocumentElement())
        m_run->isDtdBroken = true;
    if (endsParse && m_run->position.empty()) {
        const DOMLocator& where = *error.getLocation();
        m_run->error = Transcode(error.getMessage());
        m_run->position = Where(where.getLineNumber(), where.getColumnNumber());
    }
    return m_handler.handleError(error);
}

// Xerces reads a schema or an included document with a plain parser of its own, and recurses over the result.
// So a parser like this one reads it first, under the same budget, once Xerces's reader of XML asks a stream
// of it for its encoding, as it does before it reads. An included text is read without, and not tried: one
// that a tried document includes, by the name that was asked for, is read as such a text.
class SafeParser::Hooked::TriedSource final : public InputSource {
public:
    TriedSource(Hooked& parser, std::unique_ptr<InputSource> source, Text name)
        : InputSource(source->getSystemId(), source->getPublicId(), ParserMemory())
        , m_parser(parser)
        , m_source(std::move(source))
        , m_name(name, ManagedAllocator<char16_t>(ParserMemory()))
    {
    }

    BinInputStream* makeStream() const override
    {
        BinInputStream* stream = m_source->makeStream();
        return stream ? new (ParserMemory()) Stream(*this, stream) : nullptr;
    }

private:
    class Stream final : public BinInputStream {
    public:
        Stream(const TriedSource& source, BinInputStream* stream)
            : m_source(source)
            , m_stream(stream)
        {
        }

        XMLFilePos curPos() const override { return m_stream->curPos(); }
        const XMLCh* getContentType() const override { return m_stream->getContentType(); }
        XMLSize_t readBytes(XMLByte* toFill, XMLSize_t maxToRead) override
        {
            if (!std::exchange(m_isTried, true))
                m_stream = m_source.m_parser.asIncludedText(m_source.m_name.c_str(), std::move(m_stream));
            return m_stream->readBytes(toFill, maxToRead);
        }

        const XMLCh* getEncoding() const override
        {
            if (!std::exchange(m_isTried, true))
                m_source.m_parser.tryOut(*m_source.m_source);
            return m_stream->getEncoding();
        }

    private:
        const TriedSource& m_source;
        std::unique_ptr<BinInputStream> m_stream;
        mutable bool m_isTried = false;
    };

    Hooked& m_parser;
    std::unique_ptr<InputSource> m_source;
    ManagedString m_name;
};

// A text that the element being ended includes, asked for by the name that the element gives it, is handed
// out so that Xerces reads it whole, from any source. Null leaves the resource to Xerces's default
// resolution, which opens anything unless it is disabled.
InputSource* SafeParser::Hooked::resolveEntity(XMLResourceIdentifier* resource)
{
    Text systemId = resource->getSystemId();
    const DOMElement* includer = textIncluder(*resource);
    const auto asText = [&](std::unique_ptr<InputSource> source) -> InputSource* {
        Text encoding = includer->hasAttribute(u"encoding") ? includer->getAttribute(u"encoding") : nullptr;
        return new (ParserMemory()) IncludedText(std::move(source), encoding, ParserMemory());
    };
    // XInclude asks for an entity too, but not from a place in the input, and falls back without a file that
    // is not there. A schema's loader asks for a resource of its own type.
    const bool isEntity = resource->getResourceIdentifierType() == XMLResourceIdentifier::ExternalEntity;
    const bool isInclusion = isEntity && !resource->getLocator();
    if (!systemId)
        return nullptr;
    if (!getDisableDefaultEntityResolution()) {
        if (!isInclusion)
            return nullptr;
        std::unique_ptr<InputSource> source = SourceFor(resource->getBaseURI(), systemId);
        return includer ? asText(std::move(source))
                        : new (ParserMemory()) TriedSource(*this, std::move(source), systemId);
    }
    if (!m_run->resources)
        refuse("a text may not open '" + Transcode(systemId) + "'");

    Resources::Resource opened = m_run->resources->open(resource->getBaseURI(), systemId);
    if (!opened.source || (opened.objection && !isInclusion))
        refuse("'" + Transcode(systemId) + "' " + opened.objection);
    if (isEntity && !isInclusion)
        return opened.source.release();
    if (includer)
        return asText(std::move(opened.source));
    return new (ParserMemory()) TriedSource(*this, std::move(opened.source), systemId);
}

// The include element whose end Xerces is at, if it includes a text and the resource is what it names.
const DOMElement* SafeParser::Hooked::textIncluder(const XMLResourceIdentifier& resource) const
{
    const DOMElement* element = m_run->inclusion;
    const bool isItsOwn = element && !resource.getLocator()
                          && resource.getResourceIdentifierType() == XMLResourceIdentifier::ExternalEntity
                          && XMLString::equals(element->getAttribute(u"parse"), u"text")
                          && XMLString::equals(resource.getSystemId(), element->getAttribute(u"href"))
                          && XMLString::equals(resource.getBaseURI(), element->getBaseURI());
    return isItsOwn ? element : nullptr;
}

// Only a doctype can lead to harm, and what is not XML fails Xerces's parse too.
void SafeParser::Hooked::tryOut(InputSource& source)
{
    SafeParser trial(m_handler);
    const bool isTrusted = !getDisableDefaultEntityResolution();
    trial.getDomConfig()->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, !isTrusted);
    // As Xerces's parser of an included document types its attributes.
    trial.parser().setCreateSchemaInfo(true);
    const Wrapper4InputSource input(&source, false);
    const Outcome outcome = trial.read(m_run->resources, input);
    if (!outcome.document)
        return;
    if (outcome.failure && outcome.document->getDoctype() && !isTrusted)
        refuse(Transcode(source.getSystemId()) + ": " + *outcome.failure);
    if (const DOMElement* root = outcome.document->getDocumentElement(); root && !HasUnparsedDeclared(*root))
        refuse(Transcode(source.getSystemId()) + " names an entity or a notation that it does not declare");
    for (Descendants walk(outcome.document.get()); DOMNode* node = walk.next();) {
        if (walk.depth() > kMaxDepth)
            refuse(Transcode(source.getSystemId()) + " is nested too deeply");
        if (!IsInclusion(*node))
            continue;
        const auto& element = static_cast<const DOMElement&>(*node);
        if (XMLString::equals(element.getAttribute(u"parse"), u"text")
            && !element.hasAttribute(u"xml:base")) {
            Text encoding = element.hasAttribute(u"encoding") ? element.getAttribute(u"encoding")
                                                              : XMLUni::fgUTF8EncodingString;
            m_run->textsIncluded[element.getAttribute(u"href")].insert(encoding);
        }
    }
}

// A stream of a resource that a tried document includes as a text in one encoding, as the text's reads. A
// text that cannot be read whole fails the parse: Xerces would leave the included document behind.
std::unique_ptr<BinInputStream> SafeParser::Hooked::asIncludedText(Text name,
                                                                   std::unique_ptr<BinInputStream> stream)
{
    const auto found = m_run->textsIncluded.find(name);
    if (found == m_run->textsIncluded.end() || found->second.size() != 1)
        return stream;
    Text encoding = found->second.begin()->c_str();
    std::unique_ptr<BinInputStream> text(CharacterReads(stream.release(), encoding));
    if (!text)
        refuse("'" + Transcode(name) + "' cannot be read whole as " + Transcode(encoding));
    return text;
}

// A validator recurses over each content model, and a later parse may validate with a cached one.
void SafeParser::Hooked::elementDecl(const DTDElementDecl& declaration, bool isIgnored)
{
    const bool mayValidate = getValidationScheme() != Val_Never || Internals::IsCachingGrammar(*this);
    if (mayValidate && IsTooDeep(declaration.getContentSpec()))
        refuse("a content model is too long to validate");
    DOMLSParserImpl::elementDecl(declaration, isIgnored);
}

// An enumeration that is not well-formed is left without a list of values, which a validator goes on to read.
void SafeParser::Hooked::endAttList(const DTDElementDecl& declaration)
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

void SafeParser::Hooked::startIntSubset()
{
    m_run->subsetReader = Internals::CurrentReader(*this);
    DOMLSParserImpl::startIntSubset();
}

// A parameter entity that is still open here would be read on as the document after the DTD's scanner has
// freed it: one that ends the subset early, or one that a fatal error cut short when the parse goes on.
void SafeParser::Hooked::endIntSubset()
{
    if (Internals::CurrentReader(*this) != m_run->subsetReader)
        refuse("a parameter entity reaches past the internal subset");
    DOMLSParserImpl::endIntSubset();
}

// After a fatal error in the root's start tag, Xerces may end an element that it never began. It would then
// be left without a node to add to.
bool SafeParser::Hooked::hasNodeToEnd() const
{
    const DOMDocument* document = Internals::DocumentBeingBuilt(*this);
    return fCurrentParent != document || document->getDocumentElement();
}

// Xerces recurses over an entity's content when it makes it read-only, and whenever it copies it.
void SafeParser::Hooked::descendInEntity()
{
    if (++m_run->depthInEntities > kMaxDepth)
        refuse("an entity's content is nested too deeply");
}

void SafeParser::Hooked::startEntityReference(const XMLEntityDecl& entity)
{
    descendInEntity();
    DOMLSParserImpl::startEntityReference(entity);
}

void SafeParser::Hooked::endEntityReference(const XMLEntityDecl& entity)
{
    m_run->depthInEntities -= m_run->depthInEntities > 0;
    if (hasNodeToEnd())
        DOMLSParserImpl::endEntityReference(entity);
}

// For an empty element, Xerces calls endElement from here.
void SafeParser::Hooked::startElement(const XMLElementDecl& element, unsigned int uriId, const XMLCh* prefix,
                                      const RefVectorOf<XMLAttr>& attributes, XMLSize_t attributeCount,
                                      bool isEmpty, bool isRoot)
{
    if (m_run->depthInEntities > 0)
        descendInEntity();
    DOMLSParserImpl::startElement(element, uriId, prefix, attributes, attributeCount, isEmpty, isRoot);
}

void SafeParser::Hooked::endElement(const XMLElementDecl& element, unsigned int uriId, bool isRoot,
                                    const XMLCh* prefix)
{
    m_run->depthInEntities -= m_run->depthInEntities > 0;
    if (!hasNodeToEnd())
        return;
    // Here Xerces includes what the element includes.
    const std::optional<ParseBudget::ForeignParser> inclusion =
        getDoXInclude() ? std::optional<ParseBudget::ForeignParser>(std::in_place, m_run->budget)
                        : std::nullopt;
    m_run->inclusion =
        inclusion && IsInclusion(*fCurrentParent) ? static_cast<DOMElement*>(fCurrentParent) : nullptr;
    DOMLSParserImpl::endElement(element, uriId, isRoot, prefix);
    m_run->inclusion = nullptr;
    // An inclusion that left nothing in its place leaves Xerces no node after which to add the next.
    if (!fCurrentNode)
        fCurrentNode = fCurrentParent;
}

// Xerces takes a NUL after the root element for the end of the input, and drops what follows it.
void SafeParser::Hooked::endDocument()
{
    DOMLSParserImpl::endDocument();
    if (!Internals::IsAtEnd(*this))
        m_run->refusal = "the input goes on after a NUL";
}
