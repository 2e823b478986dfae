// Who keeps a node alive.
//
// A Tree is a document together with all that scripts hold of it. Every private record of a node, a list or
// a map has a NodeHold, which keeps the tree alive and which the tree can find by its node. So a node is
// never released behind a script's back, and when a script does release one, every hold on it learns of it.
// That matters because Xerces uses a released node's memory for the next node that it makes.
#pragma once

#include "LiveList.h"

#include <unordered_map>
#include <vector>

class Tree;

class NodeHold {
public:
    NodeHold() = default;
    // Lets go. The last hold that reaches into a node whose owner has gone releases that node.
    ~NodeHold();
    NodeHold(const NodeHold&) = delete;
    NodeHold& operator=(const NodeHold&) = delete;

    // Called at most once. A list's record holds the list's root, and with it the list.
    void take(std::shared_ptr<Tree> tree, DOMNode* node, std::shared_ptr<LiveList> list = nullptr);

    // Lets go of the node but not of the tree.
    void drop();

    const std::shared_ptr<Tree>& tree() const { return m_tree; }
    DOMNode* node() const { return m_node; }
    bool isDropped() const { return m_tree && !m_node; }

private:
    friend Tree;

    void linkAt(NodeHold*& head);

    std::shared_ptr<Tree> m_tree;
    std::shared_ptr<LiveList> m_list;
    DOMNode* m_node = nullptr;
    DOMNode* m_orphan = nullptr; // the node whose owner has gone, and which counts this hold

    // The hold's place in its bucket of the tree's index.
    NodeHold* m_next = nullptr;
    NodeHold** m_linkToThis = nullptr;
};

class Tree {
public:
    explicit Tree(DOMDocument* adopted);

    // Null once a script has released the document.
    DOMDocument* document() const { return m_document.get(); }
    LiveLists& lists() { return m_lists; }

    // Releases a node, or the document, and drops every hold on what belonged to it. Throws, as Xerces
    // does, if the node has a parent or an owner.
    void release(DOMNode* node);

    // For the record that owns the node, when it goes. The node is released once it has neither parent nor
    // owner and no hold reaches into its subtree: now, or when the last of those holds goes, in whatever
    // order they go. A node that has a parent or an owner waits for the end of its document.
    void releaseIfUnreachable(DOMNode* node);

    // Xerces releases an attribute's children when it sets a value, and the attribute too when it removes
    // one by name. Call these just before. They do nothing for null, or if Xerces is going to refuse.
    void beforeNewValue(DOMAttr* attribute);
    void beforeRemoval(DOMAttr* attribute);

private:
    friend NodeHold;

    void makeRoom();
    NodeHold*& bucketOf(const DOMNode* node);
    void dropHoldsOn(const DOMNode* node);

    void settle(DOMNode* orphan);
    void settleDue();
    std::size_t countHoldsIn(DOMNode* orphan);
    void uncount(DOMNode* orphan);

    std::unique_ptr<DOMDocument> m_document;
    LiveLists m_lists;

    // The nodes whose owners have gone while holds reached into them, each with the number of those holds.
    // A hold may have moved away since, and one that came later is not counted: a count that comes to
    // naught only says when to look again, and the look decides.
    std::unordered_map<const DOMNode*, std::size_t> m_orphans;
    std::vector<DOMNode*> m_due; // orphans whose count has come to naught

    // The holds by node: a hash table whose links are the holds themselves, so that a new script object
    // costs no allocation here. Its size is a power of two.
    std::vector<NodeHold*> m_buckets;
    std::size_t m_holdCount = 0;
};

inline DOMAttr* AsAttribute(DOMNode* node)
{
    return node && node->getNodeType() == DOMNode::ATTRIBUTE_NODE ? static_cast<DOMAttr*>(node) : nullptr;
}

// Whether `node` is an attribute of `owner` that may be changed. Asked to set it there again, Xerces leaves
// it in the map but takes its owner away.
bool IsAlreadySet(DOMNode* node, const DOMNode* owner);
