// What the engine layer offers its host beyond the classic API. A classic engine has none of this, so a
// plug-in must not see it: the host builds its services on it instead, and jsclassic.h leaves it out.
#pragma once

#include "engine/Classic.h"

#pragma GCC visibility push(default)

namespace engine {

// Announces memory that script objects hold outside the engine's heap. It brings the next collection nearer.
void NoteExternalMemory(JSContext* cx, std::size_t bytes);

} // namespace engine

#pragma GCC visibility pop
