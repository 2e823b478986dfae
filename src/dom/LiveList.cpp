#include "LiveList.h"

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

namespace {

constexpr std::size_t kLongList = 256;

bool Matches(const std::u16string& pattern, Text text)
{
    return XMLString::equals(pattern.c_str(), text) || pattern == u"*";
}

std::shared_ptr<LiveList> Share(std::weak_ptr<LiveList>& known, auto&&... arguments)
{
    auto list = known.lock();
    if (!list)
        known = list = std::make_shared<LiveList>(arguments...);
    return list;
}

bool HoldsAny(const DOMNode* subtree, const ElementFilter& filter)
{
    if (filter.accepts(subtree))
        return true;
    for (Descendants walk(subtree); const DOMNode* node = walk.next();) {
        if (filter.accepts(node))
            return true;
    }
    return false;
}

} // namespace

bool ElementFilter::operator<(const ElementFilter& other) const
{
    return std::tie(namespaceURI, name) < std::tie(other.namespaceURI, other.name);
}

bool ElementFilter::accepts(const DOMNode* node) const
{
    if (node->getNodeType() != DOMNode::ELEMENT_NODE)
        return false;
    if (!namespaceURI)
        return Matches(name, node->getNodeName());
    return Matches(*namespaceURI, node->getNamespaceURI()) && Matches(name, node->getLocalName());
}

LiveList::LiveList(LiveLists& lists, const DOMNode* root, std::optional<ElementFilter> filter)
    : m_lists(lists)
    , m_root(root)
    , m_filter(std::move(filter))
{
    if (!m_filter)
        return;
    auto& use = m_lists.m_filters[*m_filter];
    ++use.lists;
    m_elementChanges = &use.changes;
}

LiveList::~LiveList()
{
    if (!m_filter) {
        m_lists.m_childLists.erase(m_root);
        return;
    }
    if (--m_lists.m_filters.at(*m_filter).lists == 0)
        m_lists.m_filters.erase(*m_filter);
    m_lists.m_elementLists.erase({m_root, std::move(*m_filter)});
}

DOMNode* LiveList::item(XMLSize_t index) const
{
    findUpTo(index);
    return index < m_found.size() ? m_found[index] : nullptr;
}

XMLSize_t LiveList::getLength() const
{
    findUpTo(std::numeric_limits<XMLSize_t>::max());
    return m_found.size();
}

void LiveList::startOver() const
{
    m_found.clear();
    m_complete = false;
    if (m_elementChanges)
        m_changesSeen = *m_elementChanges;
}

void LiveList::childLeaves(const DOMNode* child) const
{
    if (!child->getPreviousSibling()) {
        if (!m_found.empty())
            m_found.pop_front();
    } else if (!child->getNextSibling()) {
        if (!m_found.empty() && m_found.back() == child)
            m_found.pop_back();
    } else {
        startOver();
    }
}

void LiveList::childHasMoved(const DOMNode* child, bool wasComing) const
{
    if (DOMNode* last = m_root->getLastChild(); last == child) {
        if (m_complete)
            m_found.push_back(last);
    } else if (DOMNode* first = m_root->getFirstChild(); first == child) {
        if (!m_found.empty())
            m_found.push_front(first);
    } else if (wasComing) {
        startOver();
    }
}

void LiveList::findUpTo(XMLSize_t index) const
{
    m_lists.settle();
    if (m_elementChanges && m_changesSeen != *m_elementChanges)
        startOver();
    while (!m_complete && m_found.size() <= index) {
        if (DOMNode* next = findNext())
            m_found.push_back(next);
        else
            m_complete = true;
        if (m_found.size() == kLongList)
            m_lists.keep(shared_from_this());
    }
}

DOMNode* LiveList::findNext() const
{
    if (!m_filter)
        return m_found.empty() ? m_root->getFirstChild() : m_found.back()->getNextSibling();

    if (m_found.empty())
        m_walk = Descendants(m_root);
    DOMNode* node = m_walk.next();
    while (node && !m_filter->accepts(node))
        node = m_walk.next();
    return node;
}

std::shared_ptr<LiveList> LiveLists::children(const DOMNode* parent)
{
    return Share(m_childLists[parent], *this, parent, std::nullopt);
}

std::shared_ptr<LiveList> LiveLists::elements(const DOMNode* root, ElementFilter filter)
{
    return Share(m_elementLists[{root, filter}], *this, root, filter);
}

void LiveLists::childrenChange(const DOMNode* parent)
{
    settle();
    if (const auto list = childrenOf(parent))
        list->startOver();
}

void LiveLists::elementsChange()
{
    settle();
    for (auto& [filter, use] : m_filters)
        ++use.changes;
}

void LiveLists::nodeMoves(const DOMNode* node, const DOMNode* newParent)
{
    settle();
    if (node->getNodeType() == DOMNode::ELEMENT_NODE || node->hasChildNodes()) {
        for (auto& [filter, use] : m_filters) {
            if (HoldsAny(node, filter))
                ++use.changes;
        }
    }
    if (m_childLists.empty())
        return;
    if (node->getNodeType() == DOMNode::DOCUMENT_FRAGMENT_NODE) {
        childrenChange(newParent);
        childrenChange(node);
        return;
    }
    m_move = {node, childrenOf(node->getParentNode()), childrenOf(newParent)};
    if (m_move.from)
        m_move.from->childLeaves(node);
}

void LiveLists::nodeEnds(const DOMNode* node)
{
    settle();
    for (auto& list : m_kept) {
        if (list && list->root() == node)
            list.reset();
    }
}

std::shared_ptr<LiveList> LiveLists::childrenOf(const DOMNode* parent)
{
    const auto known = m_childLists.find(parent);
    return known != m_childLists.end() ? known->second.lock() : nullptr;
}

void LiveLists::settle()
{
    if (!m_move.child)
        return;
    const auto [child, from, to] = std::exchange(m_move, {});
    if (from && from != to)
        from->childHasMoved(child, false);
    if (to)
        to->childHasMoved(child, true);
}

void LiveLists::keep(std::shared_ptr<const LiveList> list)
{
    if (std::ranges::find(m_kept, list) != m_kept.end())
        return;
    std::shift_right(m_kept.begin(), m_kept.end(), 1);
    m_kept.front() = std::move(list);
}
