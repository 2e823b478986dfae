// The host's reporting: numbered messages from a catalogue, and their delivery to the running script.
#pragma once

#include "host/String.h"
#include "jsclassic.h"

#include <initializer_list>
#include <istream>
#include <string>

#pragma GCC visibility push(default)

enum tVnLogMessageSeverity { eVnSeverityNone, eVnSeverityWarning, eVnSeverityError };

// One message of a catalogue, with its arguments filled in. A catalogue is read on first use from the file of
// that name beside the host's library. A message that cannot be found is an error that lists its arguments.
class VnErrorException {
public:
    template <class... Arguments>
    VnErrorException(const char* catalogue, int number, Arguments... arguments)
    {
        compose(catalogue, number, {toText(arguments)...});
    }
    VnErrorException(const VnErrorException&) = default;
    VnErrorException& operator=(const VnErrorException&) = default;
    virtual ~VnErrorException();

    virtual const char* vGetErrorMsg_iVnException() const;
    tVnLogMessageSeverity GetErrorSeverity() const { return m_severity; }

private:
    static std::string toText(const char* text) { return text ? text : ""; }
    static std::string toText(int number) { return std::to_string(number); }
    void compose(const char* catalogue, int number, std::initializer_list<std::string> arguments);

    std::string m_text;
    tVnLogMessageSeverity m_severity = eVnSeverityError;
};

// Replaces a catalogue, for a host that keeps its messages elsewhere.
void VnLoadCatalogue(const std::string& name, std::istream& lines);

// An error raises a catchable Error in the script and answers false. Anything milder goes to the warning tag
// and answers true. The last argument is not used.
JSBool TallyReport(JSContext* cx, tVnLogMessageSeverity severity, const cStringCoeImpl& text,
                   tVnLogMessageSeverity);

#pragma GCC visibility pop
