// How the module's parsers make their documents: as Xerces does, but in a memory of the documents' own, so
// that a parser that is thrown away, with all that it left in the parsers' memory, takes nothing of a
// document that it gave.
#pragma once

#include "Xerces.h"

// Registers the implementation with Xerces's registry. Call it once Xerces is initialised, under its lock.
void InstallDocumentImplementation();

// What a parser names in `useImplementation` to make its documents so.
extern const XMLCh* const kOwnDocumentMemory;
