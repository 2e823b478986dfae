/*
 * Casts Xerces's public DOM and parser objects to the classes that implement them, and reads or
 * changes what those keep private. The casts are unchecked, so the objects passed in must be of
 * Xerces's own implementation. Most functions take one step on their argument and keep nothing.
 * IdTable holds a pointer to a document's table across calls, and isFull has to come before
 * entries and refill, since it restores the size that both rely on. BuildProcessTables instead
 * works on registries that the whole process shares.
 */
#include "XercesInternals.h"

#include <xercesc/dom/impl/DOMAttrImpl.hpp>
#include <xercesc/dom/impl/DOMAttrMapImpl.hpp>
#include <xercesc/dom/impl/DOMCasts.hpp>
#include <xercesc/dom/impl/DOMDocumentImpl.hpp>
#include <xercesc/dom/impl/DOMDocumentTypeImpl.hpp>
#include <xercesc/dom/impl/DOMEntityImpl.hpp>
#include <xercesc/dom/impl/DOMEntityReferenceImpl.hpp>
#include <xercesc/dom/impl/DOMNodeIDMap.hpp>
#include <xercesc/dom/impl/DOMNodeVector.hpp>
#include <xercesc/internal/ReaderMgr.hpp>
#include <xercesc/internal/XMLReader.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/parsers/AbstractDOMParser.hpp>
#include <xercesc/util/regx/RangeToken.hpp>
#include <xercesc/util/regx/RangeTokenMap.hpp>
#include <xercesc/util/regx/RegularExpression.hpp>
#include <xercesc/validators/datatype/DatatypeValidatorFactory.hpp>

#include <algorithm>

namespace Internals {

namespace {

// The last size to which Xerces grows an ID table, and the mark that it leaves where an entry was removed.
constexpr XMLSize_t kLargestIdTable = 999983;
// An address that no attribute can have. It is only compared with, never followed.
DOMAttr* const kRemovedId = reinterpret_cast<DOMAttr*>(static_cast<std::uintptr_t>(-1));

// Xerces puts a pointer to the memory manager in front of each of its objects.
template <class T>
std::size_t BlockSizeOf()
{
    // The pointer's room is rounded up to Xerces's alignment. Where that is 16 bytes, an 8-byte
    // pointer takes 16, and an object of 200 bytes asks for a block of 216.
    return sizeof(T) + XMLPlatformUtils::alignPointerForNewBlockAllocation(sizeof(MemoryManager*));
}

} // namespace

void SetInternalSubset(DOMDocumentType& doctype, Text text)
{
    static_cast<DOMDocumentTypeImpl&>(doctype).setInternalSubset(text);
}

DOMNode* DeclaredElement(const DOMDocumentType& doctype, Text elementName)
{
    return static_cast<const DOMDocumentTypeImpl&>(doctype).getElements()->getNamedItem(elementName);
}

Text DocumentString(DOMDocument& document, std::u16string_view text)
{
    // The length is passed along, so the view need not end in a NUL.
    return static_cast<DOMDocumentImpl&>(document).getPooledNString(text.data(), text.size());
}

int PrefixEnd(Text qualifiedName)
{
    return DOMDocumentImpl::indexofQualifiedName(qualifiedName);
}

bool IsReadInContent(const DOMEntity& entity)
{
    return static_cast<const DOMEntityImpl&>(entity).getEntityRef();
}

void SealReference(DOMEntityReference& reference)
{
    // The second argument makes the change deep, so that the content is sealed with the reference.
    static_cast<DOMEntityReferenceImpl&>(reference).setReadOnly(true, true);
}

bool IsOwned(const DOMNode& node)
{
    return castToNodeImpl(&node)->isOwned();
}

bool IsReadOnly(const DOMAttr& attribute)
{
    return static_cast<const DOMAttrImpl&>(attribute).fNode.isReadOnly();
}

// Tree::release calls this for each attribute that goes with a subtree, and calls MendIdTable
// first, because the removal searches the table.
void ForgetId(DOMAttr& attribute)
{
    static_cast<DOMAttrImpl&>(attribute).removeAttrFromIDNodeMap();
}

std::span<DOMNode*> AttributeNodes(const DOMElement& element)
{
    // The vector may be missing, which gives an empty span. Otherwise the span looks straight into
    // Xerces's array: a caller can reorder the attributes in place, but must not keep the span
    // once one is added or removed.
    DOMNodeVector* nodes = static_cast<DOMAttrMapImpl*>(element.getAttributes())->fNodes;
    return nodes ? std::span(nodes->data, nodes->nextFreeSlot) : std::span<DOMNode*>();
}

DOMNode* RemoveAttribute(DOMNamedNodeMap& attributes, Text uri, Text localName)
{
    auto& map = static_cast<DOMAttrMapImpl&>(attributes);
    // A negative index means that no attribute matches. Removal then goes by position, so the
    // names play no further part in it.
    const int index = map.findNamePoint(uri, localName);
    return index < 0 ? nullptr : map.removeNamedItemAt(index);
}

IdTable::IdTable(DOMDocument& document)
    : m_table(static_cast<DOMDocumentImpl&>(document).getNodeIDMap())
{
}

// Not a mere query: it may write the table's size.
bool IdTable::isFull()
{
    if (!m_table || m_table->fNumEntries < m_table->fMaxEntries)
        return false;
    // Must precede the comparison below, which a size of zero would fail.
    if (m_table->fSize == 0)
        m_table->fSize = kLargestIdTable;
    // A smaller table at its limit is not full, since Xerces can still grow it.
    return m_table->fSize == kLargestIdTable;
}

std::size_t IdTable::count() const
{
    return m_table ? m_table->fNumEntries : 0;
}

std::vector<DOMAttr*> IdTable::entries() const
{
    std::vector<DOMAttr*> entries;
    if (m_table) {
        // Looks at every slot rather than at fNumEntries of them, as that number includes removed
        // entries, and the attributes lie scattered by hash.
        std::ranges::copy_if(std::span(m_table->fTable, m_table->fSize), std::back_inserter(entries),
                             [](DOMAttr* slot) { return slot && slot != kRemovedId; });
    }
    return entries;
}

// Needs a table, as m_table is not tested here. Pass a list that entries() gave beforehand, since
// the slots are wiped first. The wipe clears the removal marks too, and the count starts again
// from the live attributes: a table that had counted 700,000 entries, of which 300 remain, counts
// 300 afterwards.
void IdTable::refill(const std::vector<DOMAttr*>& entries)
{
    std::fill_n(m_table->fTable, m_table->fSize, nullptr);
    m_table->fNumEntries = 0;
    for (DOMAttr* attribute : entries)
        m_table->add(attribute);
}

namespace {

// Each range in a pattern gets its bitmap when it first matches.
void MapRanges(Token* tree)
{
    // A list of pending tokens takes the place of recursion, so a deeply nested pattern costs no
    // stack. Null is let through here and skipped when it is taken out, which covers an empty tree
    // and missing children alike.
    std::vector<Token*> pending{tree};
    while (!pending.empty()) {
        Token* token = pending.back();
        pending.pop_back();
        if (!token)
            continue;
        if (token->getTokenType() == Token::T_RANGE || token->getTokenType() == Token::T_NRANGE)
            static_cast<RangeToken*>(token)->createMap();
        for (XMLSize_t i = 0; i < token->size(); ++i)
            pending.push_back(token->getChild(i));
    }
}

} // namespace

void BuildProcessTables()
{
    RangeTokenMap& ranges = *RangeTokenMap::instance();
    // False keeps the enumerator from adopting the registry, which it would otherwise delete; the
    // same holds for the types below.
    RefHashTableOfEnumerator<RangeTokenElemMap> keywords(ranges.getTokenRegistry(), false);
    while (keywords.hasMoreElements()) {
        const auto* keyword = static_cast<const XMLCh*>(keywords.nextElementKey());
        for (const bool complement : {false, true}) {
            if (RangeToken* range = ranges.getRange(keyword, complement))
                range->createMap();
        }
    }
    RefHashTableOfEnumerator<DatatypeValidator> types(DatatypeValidatorFactory::getBuiltInRegistry(), false);
    while (types.hasMoreElements()) {
        // Built-in types without a pattern have no expression, and are passed over.
        if (const RegularExpression* pattern = types.nextElement().getRegex())
            MapRanges(pattern->fTokenTree);
    }
}

Block BlockOfSize(std::size_t size)
{
    // Compares with the whole block, manager pointer included, because that is the size that a
    // memory manager is asked for.
    return size == BlockSizeOf<XMLReader>() ? Block::Reader : Block::Other;
}

void SetDocTypeHandler(AbstractDOMParser& parser, DocTypeHandler& handler)
{
    // The scanner keeps only the pointer, so the handler must outlive its use by the parser.
    parser.getScanner()->setDocTypeHandler(&handler);
}

void DropPSVIHandler(AbstractDOMParser& parser)
{
    parser.getScanner()->setPSVIHandler(nullptr);
}

bool IsCachingGrammar(const AbstractDOMParser& parser)
{
    return parser.getScanner()->isCachingGrammarFromParse();
}

XMLSize_t CurrentReader(const AbstractDOMParser& parser)
{
    return parser.getScanner()->getReaderMgr()->getCurrentReaderNum();
}

bool IsAtEnd(const AbstractDOMParser& parser)
{
    return parser.getScanner()->getReaderMgr()->atEOF();
}

std::pair<XMLFileLoc, XMLFileLoc> Position(const AbstractDOMParser& parser)
{
    ReaderMgr::LastExtEntityInfo where{};
    // Fills in the names of the entity as well, which are Xerces's own strings; only the two
    // numbers are handed out, so the result does not depend on the reader's lifetime.
    parser.getScanner()->getReaderMgr()->getLastExtEntityInfo(where);
    return {where.lineNumber, where.colNumber};
}

const DOMDocument* DocumentBeingBuilt(const AbstractDOMParser& parser)
{
    // The parser's own pointer, lent and not handed over: the caller must not release the document
    // through it.
    return parser.fDocument;
}

} // namespace Internals
