#include "IdTable.h"

#include "XercesInternals.h"

void MendIdTable(DOMDocument* document)
{
    Internals::IdTable table(*document);
    if (!table.isFull())
        return;
    const std::vector<DOMAttr*> entries = table.entries();
    if (entries.size() < table.count())
        table.refill(entries);
}
