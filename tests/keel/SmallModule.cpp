// The least module that is built on the framework.

#include "Load.h"

KEEL_FILE_PROLOGUE();

#ifdef CORE_ONLY
KEEL_FILE_EPILOGUE_CORE();
#else
KEEL_FILE_EPILOGUE();
#endif
