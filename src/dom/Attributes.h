// An element's attributes, where Xerces takes one for another.
//
// Xerces keeps an element's attributes sorted by node name, and finds one by name with a binary search. But
// it renames an attribute where it stands when the attribute takes another prefix, and it puts an attribute
// in the place of one with its namespace and local name, whatever their prefixes. Either hides the attributes
// that the search would have passed on its way.
//
// An attribute from createAttribute, or from a parser without namespaces, has no local name, and Xerces takes
// any two such attributes for one when it looks by namespace and local name.
#pragma once

#include "Xerces.h"

// Sorts the attributes of the element that owns `attribute` again. Call it after anything that may have
// renamed an attribute there, or put one in the place of another. Nothing for null, or an attribute without
// an owner.
void KeepInOrder(const DOMAttr* attribute);

// The same for the attributes of every element in a subtree.
void KeepInOrderBelow(const DOMNode* root);

// Removes the attribute of this namespace and local name from an element's attributes, and puts its default,
// if it has one, in its place. (Xerces would look for a default of the names that it was given, and put it in
// the place of another attribute.)
DOMNode* RemoveFromAttributes(DOMNamedNodeMap* attributes, Text uri, Text localName);
