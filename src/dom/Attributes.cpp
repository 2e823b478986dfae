/*
 * Keeps an element's attribute array sorted by node name, for one attribute's owner or for a whole
 * subtree, and turns a removal that finds nothing into a DOM exception.
 */
#include "Attributes.h"

#include "Walk.h"
#include "XercesInternals.h"

#include <algorithm>

namespace {

// The order in which Xerces searches.
bool Precedes(DOMNode* one, DOMNode* other)
{
    return XMLString::compareString(one->getNodeName(), other->getNodeName()) < 0;
}

// An insertion sort: all but a few are in order already.
void Sort(const DOMElement& element)
{
    const std::span<DOMNode*> nodes = Internals::AttributeNodes(element);
    // The nodes before this one are sorted already. upper_bound finds its place among them, after
    // any equal names, and rotate moves it there.
    for (auto node = nodes.begin(); node != nodes.end(); ++node)
        std::rotate(std::upper_bound(nodes.begin(), node, *node, Precedes), node, node + 1);
}

} // namespace

void KeepInOrder(const DOMAttr* attribute)
{
    if (const DOMElement* owner = attribute ? attribute->getOwnerElement() : nullptr)
        Sort(*owner);
}

void KeepInOrderBelow(const DOMNode* root)
{
    Descendants walk(root);
    for (const DOMNode* node = root; node; node = walk.next()) {
        if (node->getNodeType() == DOMNode::ELEMENT_NODE)
            Sort(static_cast<const DOMElement&>(*node));
    }
}

DOMNode* RemoveFromAttributes(DOMNamedNodeMap* attributes, Text uri, Text localName)
{
    DOMNode* removed = Internals::RemoveAttribute(*attributes, uri, localName);
    // Callers get the removed node or an exception, never null.
    if (!removed)
        throw DOMException(DOMException::NOT_FOUND_ERR);
    return removed;
}
