// Compiled without access control: the table has no public way to be read or emptied.
#include "IdTable.h"

#include <xercesc/dom/impl/DOMDocumentImpl.hpp>
#include <xercesc/dom/impl/DOMNodeIDMap.hpp>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace {

// The last size to which Xerces grows the table.
constexpr XMLSize_t kLargestSize = 999983;

bool IsEntry(const DOMAttr* slot)
{
    constexpr auto removed = static_cast<std::uintptr_t>(-1);
    return slot && reinterpret_cast<std::uintptr_t>(slot) != removed;
}

} // namespace

void MendIdTable(DOMDocument* document)
{
    DOMNodeIDMap* table = static_cast<DOMDocumentImpl*>(document)->getNodeIDMap();
    if (!table || table->fNumEntries < table->fMaxEntries)
        return;
    if (table->fSize == 0)
        table->fSize = kLargestSize;
    if (table->fSize != kLargestSize)
        return;

    const std::span slots(table->fTable, table->fSize);
    std::vector<DOMAttr*> entries;
    std::ranges::copy_if(slots, std::back_inserter(entries), IsEntry);
    if (entries.size() == table->fNumEntries)
        return;
    std::ranges::fill(slots, nullptr);
    table->fNumEntries = 0;
    for (DOMAttr* attribute : entries)
        table->add(attribute);
}
