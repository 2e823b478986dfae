// Live node lists on which a loop takes linear time.
//
// Xerces's own lists count from the start for every item and every length. These remember what they have
// found until the tree tells them of a change that they cannot follow, and all script objects for one list
// share that.
#pragma once

#include "Walk.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <unordered_map>

class LiveLists;

// Which of a node's descendants a list holds: the elements of this name. "*" matches any name or namespace.
struct ElementFilter {
    std::optional<std::u16string> namespaceURI; // without it, `name` is a tag name and not a local name
    std::u16string name;

    bool operator<(const ElementFilter& other) const;
    bool accepts(const DOMNode* node) const;
};

class LiveList final : public DOMNodeList, public std::enable_shared_from_this<LiveList> {
public:
    // Without a filter, the list of root's children.
    LiveList(LiveLists& lists, const DOMNode* root, std::optional<ElementFilter> filter);
    ~LiveList() override;

    DOMNode* item(XMLSize_t index) const override;
    XMLSize_t getLength() const override;

    const DOMNode* root() const { return m_root; }
    void startOver() const;

private:
    friend LiveLists;

    // A list of children follows a child that leaves or comes in at either end. It forgets the child
    // before the call that moves it, and finds it again after, where the call has put it. By then the child
    // may have gone with another document, so that it is only compared with the list's own children.
    void childLeaves(const DOMNode* child) const;
    void childHasMoved(const DOMNode* child, bool wasComing) const;

    void findUpTo(XMLSize_t index) const;
    DOMNode* findNext() const;

    LiveLists& m_lists;
    const DOMNode* m_root;
    std::optional<ElementFilter> m_filter;

    mutable std::deque<DOMNode*> m_found;
    mutable Descendants m_walk; // with a filter: stands on the last node found
    mutable bool m_complete = false;
    const std::uint64_t* m_elementChanges = nullptr; // with a filter: its filter's count in LiveLists
    mutable std::uint64_t m_changesSeen = 0;
};

// The lists of one document that are in use. It must outlive them, and hear of every change of shape.
class LiveLists {
public:
    std::shared_ptr<LiveList> children(const DOMNode* parent);
    std::shared_ptr<LiveList> elements(const DOMNode* root, ElementFilter filter);

    // `parent` gains or loses children, none of which is or holds an element.
    void childrenChange(const DOMNode* parent);

    // Some element is about to get another name.
    void elementsChange();

    // `node` is about to go to `newParent`, or out of the tree if that is null.
    void nodeMoves(const DOMNode* node, const DOMNode* newParent);

    // `node` is released, and its address may become another node's.
    void nodeEnds(const DOMNode* node);

private:
    friend LiveList;

    std::shared_ptr<LiveList> childrenOf(const DOMNode* parent);
    void settle();
    void keep(std::shared_ptr<const LiveList> list);

    std::unordered_map<const DOMNode*, std::weak_ptr<LiveList>> m_childLists;
    std::map<std::pair<const DOMNode*, ElementFilter>, std::weak_ptr<LiveList>> m_elementLists;

    // For each filter that lists use, how many changes may have touched the elements that it accepts. A
    // list of elements starts over when that count has moved.
    struct FilterUse {
        std::uint64_t changes = 0;
        std::size_t lists = 0;
    };
    std::map<ElementFilter, FilterUse> m_filters;

    // The child that the last call has moved, with the lists of its parents before and after. Every read and
    // every change settles it first.
    struct Move {
        const DOMNode* child = nullptr;
        std::shared_ptr<const LiveList> from;
        std::shared_ptr<const LiveList> to;
    } m_move;

    // The last few lists that grew long. A loop that asks for its list anew at each turn holds no object on
    // it in between, and would count it again after every collection.
    std::array<std::shared_ptr<const LiveList>, 8> m_kept;
};
