// SpiderMonkey has no get hook for classes. A class that wants one gets a proxy into its prototype chain,
// behind its own prototype: its named members stay on the engine's fast path, and only what they do not
// answer reaches the proxy.
#pragma once

#include <jsapi.h>

namespace engine {

// A link for a prototype chain, in front of `parent`, that sends integer ids to the receiver's get hook.
JSObject* newIndexer(JSContext* cx, JS::HandleObject parent);

} // namespace engine
