// Xerces's table of ID attributes counts every entry that it has ever had, and each new value is one. At
// 800,000 it refuses more, and is left with a size of zero by which the next lookup or removal runs astray.
#pragma once

#include "Xerces.h"

// Makes the table usable again if it has come to that. Call it before Xerces looks up or removes an ID.
void MendIdTable(DOMDocument* document);
