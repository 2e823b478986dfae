// A node as XML text.
#pragma once

#include "Xerces.h"

#include <optional>

// Nothing if the serializer gives up, as it does on a character that XML does not allow.
std::optional<std::u16string> Serialize(const DOMNode* node);
