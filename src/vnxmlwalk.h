// Walks over a subtree that use no stack, however deep it is.
#pragma once

#include "vnxmlxerces.h"

// The node after `node` in document order, or null at the end of `root`'s subtree. Keeps `depth` up to date.
inline DOMNode* NextInSubtree(const DOMNode* root, const DOMNode* node, std::size_t& depth)
{
    if (DOMNode* child = node->getFirstChild()) {
        ++depth;
        return child;
    }
    for (; node != root; node = node->getParentNode(), --depth) {
        if (DOMNode* sibling = node->getNextSibling())
            return sibling;
    }
    return nullptr;
}

// Throws unless Xerces can safely recurse over the subtree.
inline void RequireShallow(const DOMNode* root)
{
    std::size_t depth = 0;
    for (const DOMNode* node = root; node; node = NextInSubtree(root, node, depth)) {
        if (depth > kMaxDepth)
            throw DOMException(DOMException::NOT_SUPPORTED_ERR);
    }
}

// Calls visit(node, depth) for everything that goes when `root` goes: itself, its descendants, and their
// attributes, entities and notations.
void ForEachBelonging(DOMNode* root, const auto& visit, std::size_t depth = 0)
{
    const auto visitAll = [&](const DOMNamedNodeMap* map) {
        for (XMLSize_t i = 0; map && i < map->getLength(); ++i)
            ForEachBelonging(map->item(i), visit, depth + 1);
    };
    for (DOMNode* node = root; node; node = NextInSubtree(root, node, depth)) {
        visit(node, depth);
        visitAll(node->getAttributes());
        if (node->getNodeType() == DOMNode::DOCUMENT_TYPE_NODE) {
            visitAll(static_cast<DOMDocumentType*>(node)->getEntities());
            visitAll(static_cast<DOMDocumentType*>(node)->getNotations());
        }
    }
}
