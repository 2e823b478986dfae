// The objects of classic classes: their private data, and their finalization.
//
// A script makes such an object at nearly every step and drops it at once. SpiderMonkey would put each in its
// main heap, because it runs no finalizer for what dies in the nursery. So the objects waive theirs while
// they are young, and the engine layer keeps a list of them and finalizes those that a nursery collection
// leaves behind. Their memory, and that of their private data, is then used again while still in the cache.
//
// A classic engine finalizes the objects of one collection in no set order. So this one finalizes the last
// found first, and what a collection of the whole heap finds dead, young and old, together at its end.
#pragma once

#include "engine/Classic.h"

#include <js/Class.h>
#include <js/RootingAPI.h>

namespace engine {

class ClassicRuntime;

// SpiderMonkey's description of a classic class, in one runtime.
struct ClassAdapter : JSClass {
    ClassAdapter(ClassicRuntime& owner, classic::JSClass& described);

    // Null for an object that no classic class describes.
    static const ClassAdapter* of(const JSObject* object);

    ClassicRuntime& runtime;
    classic::JSClass& classic;
};

// All that a finalizer can see of an object.
struct Remains {
    const ClassAdapter* adapter = nullptr;
    void* data = nullptr;
};

// Null on failure.
JSObject* newObject(const ClassAdapter& adapter, JS::HandleObject prototype);

// Call at the end of each nursery collection, and at the end of each collection of the whole heap.
void finalizeYoungObjects(ClassicRuntime& runtime);
void finalizeDyingObjects(ClassicRuntime& runtime);

} // namespace engine
