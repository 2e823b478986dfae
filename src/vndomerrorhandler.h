// The error handler of parsers: it asks Xerces to go on, and does nothing else.
#pragma once

#include "dom/Xerces.h"

class VnXMLDOMErrorHandler : public DOMErrorHandler {
public:
    bool handleError(const DOMError& error) override;
};
