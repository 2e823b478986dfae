// xmlhost: the least program that can use the plug-in. It loads libxmlparser.so, runs one script and shuts
// the engine down.
#include "host/Embedding.h"
#include "host/LogControl.h"

#include <CLI/CLI.hpp>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string_view>

namespace {

enum ExitStatus { kSuccess = 0, kScriptFailed = 1, kCannotStart = 2 };

struct Options {
    std::vector<std::string> logTags;
    bool gcStress = false;
    unsigned seed = 1;
    std::string script;
    std::vector<std::string> scriptArgs;
};

using Entry = JSBool (*)(JSContext*, JSObject*);

// The plug-in lies beside this program, and stays loaded until the process ends.
Entry loadPlugIn()
{
    // The link gives the program's real path, so the plug-in is found whatever the working
    // directory is: /opt/x/xmlhost becomes /opt/x/libxmlparser.so.
    const auto path = std::filesystem::read_symlink("/proc/self/exe").replace_filename("libxmlparser.so");
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // dlsym knows linker names only and returns an untyped pointer, so this name and Entry must
    // both follow any change to the signature of VnAddXMLClasses.
    void* entry = library ? dlsym(library, "_Z15VnAddXMLClassesP9JSContextP8JSObject") : nullptr;
    if (!entry)
        throw std::runtime_error(std::string("cannot load the plug-in: ") + dlerror());
    return reinterpret_cast<Entry>(entry);
}

std::string readScript(const std::string& path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    std::string text;
    std::array<char, BUFSIZ> block{};
    // A file that did not open counts as 0 bytes and skips the loop. fread also gives 0 both at
    // the end and on an error, so the test below has to sort out all three cases.
    while (const std::size_t count = file ? std::fread(block.data(), 1, block.size(), file.get()) : 0)
        text.append(block.data(), count);
    if (!file || std::ferror(file.get()))
        throw std::system_error(errno, std::generic_category(), "cannot read " + path);
    return text;
}

JSBool print(JSContext* cx, JSObject*, uintN argc, jsval* argv, jsval*)
{
    std::string line;
    for (uintN i = 0; i < argc; ++i) {
        JSString* text = JS_ValueToString(cx, argv[i]);
        int length = 0;
        const char* bytes = text ? JS_GetStringBytes1(text, &length) : nullptr;
        if (!bytes)
            return JS_FALSE;
        line.append(i > 0 ? " " : "").append(bytes, static_cast<std::size_t>(length));
    }
    // The flush brings a failed write to light here, where it can still become a script error.
    if (std::cout << line << '\n' << std::flush)
        return JS_TRUE;
    JS_ReportError(cx, "print: cannot write to standard output");
    return JS_FALSE;
}

JSBool gc(JSContext* cx, JSObject*, uintN, jsval*, jsval*)
{
    JS_GC(cx);
    return JS_TRUE;
}

// UTF-8 as UTF-16, with U+FFFD for each piece that begins no character. A classic engine reads the bytes that
// it is given as Latin-1, unless it was built with JS_C_STRINGS_ARE_UTF8.
std::u16string Utf16(std::string_view bytes)
{
    std::u16string text;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        // 80 to BF only continue a character, C0 and C1 could only begin overlong forms, and F5
        // upwards would pass U+10FFFF. None of them can lead, hence length 0.
        const std::size_t length = lead < 0x80   ? 1
                                   : lead < 0xC2 ? 0
                                   : lead < 0xE0 ? 2
                                   : lead < 0xF0 ? 3
                                   : lead < 0xF5 ? 4
                                                 : 0;
        // The second byte's range leaves out overlong forms, surrogates and what lies past U+10FFFF.
        const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        // The shift leaves the lead byte's payload bits: the masks are 1F, 0F and 07 for lengths
        // 2, 3 and 4.
        char32_t c = length > 1 ? lead & (0x7F >> length) : lead;
        std::size_t read = 1;
        // Counts the bytes accepted so far. A byte that does not fit is left for the next round,
        // where it may begin a character: E2 82 41 gives one U+FFFD and then A.
        for (; read < length && at + read < bytes.size(); ++read) {
            const auto next = static_cast<unsigned char>(bytes[at + read]);
            if (next < (read == 1 ? low : 0x80) || next > (read == 1 ? high : 0xBF))
                break;
            c = c << 6 | (next & 0x3F);
        }
        if (length == 0 || read < length) {
            text += u'\uFFFD';
            at += read;
            continue;
        }
        // U+1F600 becomes D83D DE00: F600 >> 10 is 3D, and the low ten bits are 200. Subtracting
        // 0x10000 does not alter those bits, so the second unit takes them straight from c.
        if (c >= 0x10000)
            text += {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                     static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
        else
            text += static_cast<char16_t>(c);
        at += length;
    }
    return text;
}

bool defineGlobals(JSContext* cx, const std::vector<std::string>& scriptArgs)
{
    std::vector<jsval> strings;
    for (const std::string& argument : scriptArgs) {
        const std::u16string text = Utf16(argument);
        JSString* string = JS_NewUCStringCopyZ(cx, reinterpret_cast<const jschar*>(text.c_str()));
        if (!string)
            return false;
        strings.push_back(STRING_TO_JSVAL(string));
    }
    // A failed allocation turns into JSVAL_NULL, which the return statement tests before it uses
    // the array.
    jsval array = OBJECT_TO_JSVAL(JS_NewArrayObject(cx, static_cast<jsint>(strings.size()), strings.data()));

    JSFunctionSpec functions[] = {{"print", print, 0, 0, 0}, {"gc", gc, 0, 0, 0}, {}};
    JSObject* global = JS_GetGlobalObject(cx);
    return array != JSVAL_NULL && JS_SetProperty(cx, global, "scriptArgs", &array)
           && JS_DefineFunctions(cx, global, functions);
}

ExitStatus run(const Options& options)
{
    for (const std::string& tag : options.logTags)
        nLog::gSetTagActive(tag, true);
    // The script is read and the plug-in loaded before the engine starts, so a wrong path fails
    // with no engine to shut down.
    const std::string source = readScript(options.script);
    const Entry addXMLClasses = loadPlugIn();

    const Engine engine;
    const UniqueContext context = JS_NewContext();
    JSContext* cx = context.get();
    const nJs::cJSEmbedContext embedding(cx);
    const HandleScope scope(cx);
    if (!defineGlobals(cx, options.scriptArgs) || !addXMLClasses(cx, JS_GetGlobalObject(cx)))
        throw std::runtime_error("cannot add the XML classes: " + JS_TakePendingError(cx));

    // Stress begins once the globals and classes are in place, so their setup runs without it.
    JS_SetGCStress(cx, options.gcStress, options.seed);
    if (jsval result = JSVAL_VOID;
        JS_EvaluateScript(cx, source.data(), source.size(), options.script.c_str(), &result))
        return kSuccess;
    // A script can fail with no error pending, as when gHandleException answers an abort. The text
    // is then empty.
    const std::string error = JS_TakePendingError(cx);
    std::cerr << (error.empty() ? options.script + ": the script was ended" : error) << '\n';
    return kScriptFailed;
}

} // namespace

int main(int argc, char** argv)
try {
    Options options;
    CLI::App app("Runs a script that can use the XML classes.", "xmlhost");
    // Each --log takes one value, so in "--log error s.js" the script is not taken for a second
    // tag. Several tags need the option repeated.
    app.add_option("--log", options.logTags, "Also write this tag's log records to stderr")
        ->type_name("TAG")
        ->allow_extra_args(false)
        ->check(CLI::IsMember(nLog::gTagNames()));
    app.add_flag("--gc-stress", options.gcStress,
                 "Collect around every native call, and finalize in shuffled order");
    app.add_option("--seed", options.seed, "The seed of that order")->capture_default_str();
    app.add_option("SCRIPT", options.script, "The script, in UTF-8")->required();
    // Kept so that the ARGs can be counted after parsing. parse_order() lists the option once for
    // each, so "xmlhost s.js a b" counts 2, and scriptArgs is filled again from the last two
    // entries of argv.
    const CLI::Option* arguments = app.add_option("ARG", options.scriptArgs, "The script's scriptArgs");
    // After the first positional everything belongs to the script: in "xmlhost s.js --seed" the
    // last word is an ARG, not an option.
    app.positionals_at_end();
    app.footer("Exit status: 0; 1 after an uncaught error; 2 if the script could not be started.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // A request for help arrives as a ParseError too, with exit code 0. CLI11's other codes
        // all become kCannotStart.
        return app.exit(error) == 0 ? kSuccess : kCannotStart;
    }
    // CLI11 would split an argument of the form "[a,b]".
    options.scriptArgs.assign(argv + argc - std::ranges::count(app.parse_order(), arguments), argv + argc);
    return run(options);
} catch (const std::exception& error) {
    std::cerr << "xmlhost: " << error.what() << '\n';
    return kCannotStart;
}
