// The error handler of parsers and serializers: it asks Xerces to go on, and does nothing else.
#pragma once

#include "vnxmlxerces.h"

class VnXMLDOMErrorHandler : public DOMErrorHandler {
public:
    bool handleError(const DOMError& error) override;
};
