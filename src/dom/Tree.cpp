#include "Tree.h"

#include "IdTable.h"
#include "Walk.h"
#include "XercesInternals.h"

#include <utility>

namespace {

bool IsWritable(const DOMAttr* attribute)
{
    return attribute && !Internals::IsReadOnly(*attribute);
}

// Xerces gives up halfway through the read-only content of an entity, and goes on using a parsed entity
// reference as the pattern for new ones.
bool CanXercesRelease(const DOMNode* node)
{
    const DOMNode::NodeType type = node->getNodeType();
    return type != DOMNode::ENTITY_REFERENCE_NODE && type != DOMNode::ENTITY_NODE
           && type != DOMNode::DOCUMENT_TYPE_NODE;
}

} // namespace

NodeHold::~NodeHold()
{
    if (!m_node)
        return;
    drop();
    try {
        m_tree->settleDue();
    } catch (...) { // This runs inside the collector, where nobody can be told
    }
}

void NodeHold::take(std::shared_ptr<Tree> tree, DOMNode* node, std::shared_ptr<LiveList> list)
{
    tree->makeRoom();
    m_tree = std::move(tree);
    m_list = std::move(list);
    m_node = node;
    linkAt(m_tree->bucketOf(node));
    ++m_tree->m_holdCount;
}

void NodeHold::drop()
{
    if (!m_node)
        return;
    *m_linkToThis = m_next;
    if (m_next)
        m_next->m_linkToThis = m_linkToThis;
    --m_tree->m_holdCount;
    m_node = nullptr;
    m_list.reset();
    if (m_orphan)
        m_tree->uncount(std::exchange(m_orphan, nullptr));
}

void NodeHold::linkAt(NodeHold*& head)
{
    m_next = std::exchange(head, this);
    m_linkToThis = &head;
    if (m_next)
        m_next->m_linkToThis = &m_next;
}

Tree::Tree(DOMDocument* adopted)
    : m_document(adopted)
    , m_buckets(8)
{
}

void Tree::release(DOMNode* node)
{
    if (node == m_document.get()) {
        for (NodeHold* const& first : m_buckets) {
            while (first)
                first->drop();
        }
        m_document.reset();
        m_orphans.clear();
        m_due.clear();
        return;
    }
    if (Internals::IsOwned(*node))
        throw DOMException(DOMException::INVALID_ACCESS_ERR);

    MendIdTable(document());
    bool recycle = true;
    ForEachBelonging(node, [&](DOMNode* part, std::size_t depth) {
        dropHoldsOn(part);
        if (DOMAttr* attribute = AsAttribute(part))
            Internals::ForgetId(*attribute);
        recycle = recycle && depth <= kMaxDepth && CanXercesRelease(part);
    });
    // Nothing can reach the subtree now. If Xerces cannot take its memory back, that goes with the document.
    if (recycle)
        node->release();
}

void Tree::releaseIfUnreachable(DOMNode* node)
{
    settle(node);
    settleDue();
}

void Tree::beforeNewValue(DOMAttr* attribute)
{
    if (!IsWritable(attribute))
        return;
    MendIdTable(document());
    m_lists.childrenChange(attribute);
    for (DOMNode* next = attribute->getFirstChild(); next;) {
        DOMNode* child = std::exchange(next, next->getNextSibling());
        if (CanXercesRelease(child))
            dropHoldsOn(child);
        else
            release(attribute->removeChild(child));
    }
}

void Tree::beforeRemoval(DOMAttr* attribute)
{
    beforeNewValue(attribute);
    if (IsWritable(attribute))
        dropHoldsOn(attribute);
}

void Tree::makeRoom()
{
    if (m_holdCount < m_buckets.size())
        return;
    for (NodeHold* hold : std::exchange(m_buckets, std::vector<NodeHold*>(m_buckets.size() * 4))) {
        while (hold) {
            NodeHold* moved = std::exchange(hold, hold->m_next);
            moved->linkAt(bucketOf(moved->m_node));
        }
    }
}

// Nodes lie some 64 bytes apart, in the order of their making, so a walk finds its buckets in the cache.
NodeHold*& Tree::bucketOf(const DOMNode* node)
{
    return m_buckets[reinterpret_cast<std::uintptr_t>(node) / 64 & (m_buckets.size() - 1)];
}

void Tree::dropHoldsOn(const DOMNode* node)
{
    m_lists.nodeEnds(node);
    if (!m_orphans.empty())
        m_orphans.erase(node);
    for (NodeHold* next = bucketOf(node); next;) {
        if (NodeHold* hold = std::exchange(next, next->m_next); hold->m_node == node)
            hold->drop();
    }
}

// The owner of `orphan` has gone. Releases it if nothing reaches into it, or counts what does.
void Tree::settle(DOMNode* orphan)
{
    if (Internals::IsOwned(*orphan))
        return;
    if (const std::size_t count = countHoldsIn(orphan))
        m_orphans[orphan] = count;
    else
        release(orphan);
}

// Settles each orphan whose count has come to naught, unless it has been released or counted again since.
void Tree::settleDue()
{
    while (!m_due.empty()) {
        DOMNode* orphan = m_due.back();
        m_due.pop_back();
        if (const auto found = m_orphans.find(orphan); found != m_orphans.end() && found->second == 0) {
            m_orphans.erase(found);
            settle(orphan);
        }
    }
}

// A hold that another orphan counted has moved here: that one no longer counts it.
std::size_t Tree::countHoldsIn(DOMNode* orphan)
{
    std::size_t count = 0;
    ForEachBelonging(orphan, [&](const DOMNode* part, std::size_t) {
        for (NodeHold* hold = bucketOf(part); hold; hold = hold->m_next) {
            if (hold->m_node != part)
                continue;
            if (hold->m_orphan && hold->m_orphan != orphan)
                uncount(hold->m_orphan);
            hold->m_orphan = orphan;
            ++count;
        }
    });
    return count;
}

void Tree::uncount(DOMNode* orphan)
{
    if (const auto found = m_orphans.find(orphan); found != m_orphans.end() && found->second > 0) {
        if (--found->second == 0)
            m_due.push_back(orphan);
    }
}

bool IsAlreadySet(DOMNode* node, const DOMNode* owner)
{
    const DOMAttr* attribute = AsAttribute(node);
    return IsWritable(attribute) && attribute->getOwnerElement() == owner;
}
