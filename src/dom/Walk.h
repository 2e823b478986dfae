// Walks over a subtree that do not recurse, however deep it is.
#pragma once

#include "Xerces.h"

#include <vector>

// Steps through a node's descendants in document order.
class Descendants {
public:
    Descendants() = default;
    explicit Descendants(const DOMNode* root)
        : m_path{root}
    {
    }

    // Null at the end, after which it is not to be called again.
    DOMNode* next()
    {
        DOMNode* node = m_path.back()->getFirstChild();
        for (; !node && m_path.size() > 1; m_path.pop_back())
            node = m_path.back()->getNextSibling();
        if (node)
            m_path.push_back(node);
        return node;
    }

    // How far below the root the last node lay.
    std::size_t depth() const { return m_path.size() - 1; }

private:
    // From the root down. Asking Xerces for a node's parent costs as much as ten steps.
    std::vector<const DOMNode*> m_path;
};

// Throws unless Xerces can safely recurse over the subtree. Gives the number of descendants.
inline std::size_t RequireShallow(const DOMNode* root)
{
    std::size_t count = 0;
    for (Descendants walk(root); walk.next(); ++count) {
        if (walk.depth() > kMaxDepth)
            throw DOMException(DOMException::NOT_SUPPORTED_ERR);
    }
    return count;
}

// Calls visit(node, depth) for everything that goes when `root` goes: itself, its descendants, and their
// attributes, entities and notations.
void ForEachBelonging(DOMNode* root, const auto& visit, std::size_t rootDepth = 0)
{
    Descendants walk(root);
    const auto visitAll = [&](const DOMNamedNodeMap* map) {
        for (XMLSize_t i = 0; map && i < map->getLength(); ++i)
            ForEachBelonging(map->item(i), visit, rootDepth + walk.depth() + 1);
    };
    for (DOMNode* node = root; node; node = walk.next()) {
        visit(node, rootDepth + walk.depth());
        visitAll(node->getAttributes());
        if (node->getNodeType() == DOMNode::DOCUMENT_TYPE_NODE) {
            visitAll(static_cast<DOMDocumentType*>(node)->getEntities());
            visitAll(static_cast<DOMDocumentType*>(node)->getNotations());
        }
    }
}
