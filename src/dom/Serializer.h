// A node as XML text, which a parser reads back as the same tree. Xerces's serializer declared namespaces
// twice, lost those of attributes, wrote text that ends a comment early, took quadratic time over comments,
// and ran the parts of an entity's declaration together; so a writer of our own does the nodes that an
// element can hold, the document, and an entity.
#pragma once

#include "Xerces.h"

#include <optional>

// Nothing where XML cannot express what the node holds, such as a character that it forbids.
std::optional<std::u16string> Serialize(const DOMNode* node);

// Notes whether a parser read the document with namespaces, which its text is then written for. Xerces keeps
// no such note: a document read without them has names without local parts, but so has a node that
// createElement makes.
void NoteNamespaces(DOMDocument& document, bool withNamespaces);
