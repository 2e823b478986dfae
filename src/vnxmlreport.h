// The numbered messages of "xmlparser.frm" that the module raises.
#pragma once

#include "host/Report.h"

// The comments give each message's arguments. Argument positions count from 1.
enum eXmlParserReport {
    eReportXercesInitFailed = 10,
    eReportXercesException = 11,    // kind of exception, object label, method label, class text
    eReportMissingArgument = 22,    // function label, position
    eReportBadIntegerArgument = 23, // function label, position
    eReportBadBooleanArgument = 24, // function label, position
    eReportBadObjectArgument = 26,  // function label, position, expected type
    eReportNotImplemented = 40,     // method name
};

// Gives the host's answer, which becomes the native's: true lets the script go on.
[[gnu::cold]] JSBool Report(JSContext* cx, eXmlParserReport number, auto... arguments)
{
    const VnErrorException error("xmlparser.frm", number, arguments...);
    const cStringCoeImpl text(error.vGetErrorMsg_iVnException());
    return TallyReport(cx, error.GetErrorSeverity(), text, eVnSeverityNone);
}
