// The classic embedding API under its plain names. Everything outside engine/ includes this header;
// the engine layer cannot, because SpiderMonkey uses many of the same names.
#pragma once

#include "engine/Classic.h"

using namespace classic;
