// Compiled without access control: an attribute map has no public way to move its nodes.
#include "Attributes.h"

#include "Walk.h"

#include <xercesc/dom/impl/DOMAttrMapImpl.hpp>
#include <xercesc/dom/impl/DOMNodeVector.hpp>

namespace {

// The order in which Xerces searches.
bool Precedes(DOMNode* one, DOMNode* other)
{
    return XMLString::compareString(one->getNodeName(), other->getNodeName()) < 0;
}

// An insertion sort: all but a few are in order already.
void Sort(const DOMNode* element)
{
    DOMNodeVector* nodes = static_cast<DOMAttrMapImpl*>(element->getAttributes())->fNodes;
    for (XMLSize_t i = 1; nodes && i < nodes->size(); ++i) {
        DOMNode* node = nodes->elementAt(i);
        XMLSize_t place = i;
        for (; place > 0 && Precedes(node, nodes->elementAt(place - 1)); --place)
            nodes->setElementAt(nodes->elementAt(place - 1), place);
        if (place != i)
            nodes->setElementAt(node, place);
    }
}

} // namespace

void KeepInOrder(const DOMAttr* attribute)
{
    if (const DOMElement* owner = attribute ? attribute->getOwnerElement() : nullptr)
        Sort(owner);
}

void KeepInOrderBelow(const DOMNode* root)
{
    Descendants walk(root);
    for (const DOMNode* node = root; node; node = walk.next()) {
        if (node->getNodeType() == DOMNode::ELEMENT_NODE)
            Sort(node);
    }
}

DOMNode* RemoveFromAttributes(DOMNamedNodeMap* attributes, Text uri, Text localName)
{
    auto* map = static_cast<DOMAttrMapImpl*>(attributes);
    const int index = map->findNamePoint(uri, localName);
    if (index < 0)
        throw DOMException(DOMException::NOT_FOUND_ERR);
    return map->removeNamedItemAt(index);
}
