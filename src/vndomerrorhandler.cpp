#include "vndomerrorhandler.h"

#include "Load.h"

KEEL_FILE_STREAMS();

bool VnXMLDOMErrorHandler::handleError(const DOMError&)
{
    return true;
}
