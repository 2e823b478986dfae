// The plug-in's one entry. A host that loads libxmlparser.so with dlopen finds it under its mangled name,
// _Z15VnAddXMLClassesP9JSContextP8JSObject.
#pragma once

#include "jsclassic.h"

// Registers the seventeen XML classes on `obj`, the context's global object, and initialises Xerces.
// Answers false, with an error pending, if either fails. Each thread may call it for its own context.
[[gnu::visibility("default")]] JSBool VnAddXMLClasses(JSContext* cx, JSObject* obj);
