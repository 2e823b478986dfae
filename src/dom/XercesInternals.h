// Where the module reaches into Xerces's private parts: members that Xerces keeps to itself, its internal
// classes and the sizes of its objects. Each mends a fault of Xerces, named beside it. This unit alone is
// compiled without access control.
#pragma once

#include "Xerces.h"

#include <xercesc/util/XercesVersion.hpp>

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

// Written for this version. For another, read each use below again in Xerces's sources, then let it in here.
static_assert(_XERCES_VERSION == 30204, "the private parts of Xerces used here are those of Xerces-C 3.2.4");

XERCES_CPP_NAMESPACE_BEGIN
class AbstractDOMParser;
class DOMNodeIDMap;
class DocTypeHandler;
XERCES_CPP_NAMESPACE_END

namespace Internals {

// A document type has no public way to be given its internal subset, and Xerces writes one that loses the
// escapes in values, a parameter entity's "%" and a notation type's names.
void SetInternalSubset(DOMDocumentType& doctype, Text text);

// The element whose attributes are the defaults that a document type declares for an element of this name;
// null if it declares none. Xerces keeps it in a map that only its own classes see.
DOMNode* DeclaredElement(const DOMDocumentType& doctype, Text elementName);

// A copy of the text that lives as long as the document. Xerces keeps no entity's replacement text, and its
// document's pool is the one store that an entity does not outlive.
Text DocumentString(DOMDocument& document, std::u16string_view text);

// Where the prefix of a qualified name ends, as Xerces's setAttributeNS finds it: -1 for a malformed name, 0
// for none. Xerces looks for the attribute from the colon on, so that a name with a prefix finds none.
int PrefixEnd(Text qualifiedName);

// Whether the parser read a reference to the entity in content, whose nodes the entity then holds, which may
// be none. Xerces tells that only through its own class.
bool IsReadInContent(const DOMEntity& entity);

// Makes an entity reference and its content read-only, as Xerces does where a parse ends it normally: a fatal
// error can keep it from doing so.
void SealReference(DOMEntityReference& reference);

// Whether a node has a parent or an owner, which Xerces checks before it releases one and does not tell.
bool IsOwned(const DOMNode& node);

// Whether an attribute is read-only, as one of an entity's content is: Xerces's setValue then throws no
// DOMException but an exception of its own.
bool IsReadOnly(const DOMAttr& attribute);

// Takes an attribute out of its document's ID table. Xerces's release of an attribute leaves it there, and a
// later lookup finds the released node.
void ForgetId(DOMAttr& attribute);

// An element's attributes, in the order in which Xerces searches them. It renames an attribute where it
// stands, and puts one in the place of another of the same namespace and local name, which breaks that order.
std::span<DOMNode*> AttributeNodes(const DOMElement& element);

// Removes the attribute of this namespace and local name, and puts its default, if it has one, in its place;
// null if there is none. Xerces's removeNamedItemNS looks for a default of the names that it was given, and
// puts it in the place of another attribute.
DOMNode* RemoveAttribute(DOMNamedNodeMap& attributes, Text uri, Text localName);

// A document's table of ID attributes. Xerces counts every entry that the table has ever had, and at 800,000
// refuses more and leaves the table with a size of zero, by which the next lookup or removal runs astray.
class IdTable {
public:
    explicit IdTable(DOMDocument& document);

    // Whether it counts as many entries as it may hold at its largest size. A table that has refused to grow
    // gets that size back.
    bool isFull();
    std::size_t count() const;
    // The attributes that it holds.
    std::vector<DOMAttr*> entries() const;
    // Empties it, and adds these again.
    void refill(const std::vector<DOMAttr*>& entries);

private:
    DOMNodeIDMap* m_table;
};

// Xerces builds some of the process's objects on first use, inside whatever parse needs them: the ranges of a
// category or block escape and their complements, and the bitmap of each range that a pattern matches with,
// the built-in types' among them. A parse that is refused while it builds one leaves it half-made. Builds
// them all, once Xerces is initialised.
void BuildProcessTables();

// Xerces gives no hook where it expands an entity inside a DTD. For each expansion it makes a reader, which
// the budget tells by the size of its block.
enum class Block { Other, Reader };
Block BlockOfSize(std::size_t size);

// What a parser of Xerces's keeps in its scanner, whose header is among Xerces's internals, and in the
// document that it builds, which it holds as Xerces implements it.

// The document type's declarations go to `handler`, which hands them on to the parser.
void SetDocTypeHandler(AbstractDOMParser& parser, DocTypeHandler& handler);
// With cached grammars, Xerces reads schema type information after freeing it.
void DropPSVIHandler(AbstractDOMParser& parser);
bool IsCachingGrammar(const AbstractDOMParser& parser);
// The number of the reader that the scanner reads from: one for the document, and one for each entity that is
// open in it.
XMLSize_t CurrentReader(const AbstractDOMParser& parser);
// Whether the scanner has read all of its input. Xerces takes a NUL after the root element for its end.
bool IsAtEnd(const AbstractDOMParser& parser);
// The line and column where the scanner is, in the last external entity, as Xerces's messages give them.
std::pair<XMLFileLoc, XMLFileLoc> Position(const AbstractDOMParser& parser);
// The document that the parser is building, or null.
const DOMDocument* DocumentBeingBuilt(const AbstractDOMParser& parser);

} // namespace Internals
