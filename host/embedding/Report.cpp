#include "host/Report.h"

#include "Log.dec.h"

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

namespace {

struct Message {
    tVnLogMessageSeverity severity;
    std::string pattern;
};

using Catalogue = std::map<int, Message>;

// A line that does not begin with a number is a comment.
Catalogue parseCatalogue(std::istream& lines)
{
    Catalogue catalogue;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        int number = 0;
        std::string severity;
        std::string pattern;
        if (std::getline(fields >> number >> severity >> std::ws, pattern))
            catalogue[number] = {severity == "warning" ? eVnSeverityWarning : eVnSeverityError, pattern};
    }
    return catalogue;
}

std::filesystem::path folderOfThisLibrary()
{
    Dl_info library{};
    dladdr(reinterpret_cast<void*>(&folderOfThisLibrary), &library);
    return std::filesystem::path(library.dli_fname).parent_path();
}

std::mutex gCataloguesMutex;
std::map<std::string, Catalogue> gCatalogues;

std::optional<Message> findMessage(const std::string& name, int number)
{
    const std::scoped_lock lock(gCataloguesMutex);
    if (!gCatalogues.contains(name)) {
        std::ifstream file(folderOfThisLibrary() / name);
        gCatalogues[name] = parseCatalogue(file);
    }
    const Catalogue& catalogue = gCatalogues[name];
    const auto found = catalogue.find(number);
    return found == catalogue.end() ? std::nullopt : std::optional(found->second);
}

// One pass, so that braces inside an argument stay as they are.
std::string fillIn(std::string_view pattern, std::initializer_list<std::string> arguments)
{
    std::string text;
    while (!pattern.empty()) {
        const bool braced = pattern.size() >= 3 && pattern[0] == '{' && pattern[2] == '}';
        if (const auto index = braced ? static_cast<std::size_t>(pattern[1] - '1') : arguments.size();
            index < arguments.size()) {
            text += std::data(arguments)[index];
            pattern.remove_prefix(3);
        } else {
            text += pattern.front();
            pattern.remove_prefix(1);
        }
    }
    return text;
}

} // namespace

VnErrorException::~VnErrorException() = default;

const char* VnErrorException::vGetErrorMsg_iVnException() const
{
    return m_text.c_str();
}

void VnErrorException::compose(const char* catalogue, int number,
                               std::initializer_list<std::string> arguments)
{
    if (const auto message = findMessage(catalogue, number)) {
        m_severity = message->severity;
        m_text = fillIn(message->pattern, arguments);
        return;
    }
    m_text = "message " + std::to_string(number) + " is not in " + catalogue;
    for (const std::string& argument : arguments)
        m_text += ", " + argument;
}

void VnLoadCatalogue(const std::string& name, std::istream& lines)
{
    const std::scoped_lock lock(gCataloguesMutex);
    gCatalogues[name] = parseCatalogue(lines);
}

JSBool TallyReport(JSContext* cx, tVnLogMessageSeverity severity, const cStringCoeImpl& text,
                   tVnLogMessageSeverity)
{
    if (severity < eVnSeverityError) {
        KEEL_LOG(nLog::nBasic::sWarningTag_, text);
        return JS_TRUE;
    }
    JS_ReportError(cx, "%s", text.c_str());
    return JS_FALSE;
}
