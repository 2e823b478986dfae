// XMLParserObject: the only class that a script can construct. It turns XML into documents.
#include "dom/Memory.h"
#include "dom/SafeParser.h"
#include "vndomerrorhandler.h"
#include "vnxmlclass.h"

#include <new>
#include <stdexcept>

KEEL_FILE_PROLOGUE();

namespace {

constexpr auto parser_GetThisObject = GetThisOfKind<SafeParser, eParser>;
constexpr Natives<SafeParser> kParser{"parser", parser_GetThisObject};

JSBool VnXMLParserEnumerate(JSContext*, JSObject*)
{
    return JS_TRUE;
}

JSBool VnXMLParserCtor(JSContext* cx, JSObject* obj, uintN, jsval*, jsval* rval)
{
    if (!XMLPlatformUtils::fgTransService)
        throw std::runtime_error("the XML parser library is not initialised");
    static VnXMLDOMErrorHandler handler;
    auto* parser = new SafeParser(handler);
    *rval = OBJECT_TO_JSVAL(VnCreateParserObject(cx, obj, parser, true));
    nJs::gAnnounceMemory(cx, TakeMemoryGrowth());
    return JS_TRUE;
}

// Unlike the skeleton, this takes exactly one string, and tests that before it looks at `this`.
JSBool Parse(const Call& call, const Labels& labels, const char* refusalFormat,
             SafeParser::Outcome (SafeParser::*read)(std::string_view))
{
    if (call.argc != 1 || !JSVAL_IS_STRING(call.argv[0])) {
        VN_TRACE_AT(labels.where, refusalFormat, call.argc);
        return Report(call.cx, eReportMissingArgument, labels.function, static_cast<int>(call.argc) + 1);
    }
    SafeParser* parser = parser_GetThisObject(call.cx, call.obj);
    if (!parser)
        return JS_TRUE;
    SafeParser::Outcome outcome;
    try {
        // Memory may run out here too, which fails the parse.
        int length = 0;
        const char* bytes = JS_GetStringBytes1(JSVAL_TO_STRING(call.argv[0]), &length);
        if (length < 0)
            return ReportXMLException(call, kParser.objectLabel, labels,
                                      "the text is more than 2 GB of UTF-8");
        if (!bytes)
            return JS_FALSE;
        outcome = (parser->*read)({bytes, static_cast<std::size_t>(length)});
    } catch (const std::bad_alloc&) {
        return ReportXMLException(call, kParser.objectLabel, labels, "out of memory");
    } catch (...) {
        return ReportCurrentException(call, kParser.objectLabel, labels);
    }

    // Also after a failure, for a host that lets the script go on.
    StoreResult(call, Owned<DOMDocument>{outcome.document.release()});
    nJs::gAnnounceMemory(call.cx, TakeMemoryGrowth());
    return outcome.failure ? ReportXMLException(call, kParser.objectLabel, labels, *outcome.failure)
                           : JS_TRUE;
}

JSBool parser_parseURI(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return Parse({cx, obj, argc, argv, rval}, "parseURI", "parser_parseURI failed - argc=%d",
                 &SafeParser::readURI);
}

JSBool parser_parse(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return Parse({cx, obj, argc, argv, rval}, "parse", "parser_parse failed - argc=%d",
                 &SafeParser::readText);
}

JSBool parser_resetDocumentPool(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kParser.method({cx, obj, argc, argv, rval}, "resetDocumentPool", &SafeParser::resetDocumentPool);
}

JSBool parser_release(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kParser.method({cx, obj, argc, argv, rval}, "release",
                          [](SafeParser* parser, CVnXmlParserPrivate* record) {
                              delete parser;
                              record->ForgetObject();
                          });
}

JSBool parser_setFeature(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kParser.method({cx, obj, argc, argv, rval}, {"setFeature", "parser_setFeature"},
                          [](SafeParser* parser, Text name, bool value) {
                              if (parser->getDomConfig()->canSetParameter(name, value))
                                  parser->getDomConfig()->setParameter(name, value);
                          });
}

JSBool parser_getFeature(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kParser.method(
        {cx, obj, argc, argv, rval}, {"getFeature", "parser_getFeature"},
        [](SafeParser* parser, Text name) { return parser->getDomConfig()->getParameter(name) != nullptr; });
}

JSBool parser_canSetFeature(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval)
{
    return kParser.method({cx, obj, argc, argv, rval}, {"canSetFeature", "parser_canSetFeature"},
                          [](SafeParser* parser, Text name, bool value) {
                              return parser->getDomConfig()->canSetParameter(name, value);
                          });
}

constinit JSClass vn_XMLParserClass = ClassRecord("XMLParserObject", VnXMLParserEnumerate);

JSFunctionSpec xmlparser_methods[] = {
    {"parseURI", nJs::egChoose<parser_parseURI>(), 1, 0, 0},
    {"parse", nJs::egChoose<parser_parse>(), 1, 0, 0},
    MethodRow<parser_resetDocumentPool>("resetDocumentPool", 0),
    MethodRow<parser_release>("release", 0),
    MethodRow<parser_setFeature>("setFeature", 2),
    MethodRow<parser_getFeature>("getFeature", 1),
    MethodRow<parser_canSetFeature>("canSetFeature", 2),
    {"load", nJs::egChoose<parser_parseURI>(), 1, 0, 0},
    {"loadXML", nJs::egChoose<parser_parse>(), 1, 0, 0},
    {},
};

constinit JSPropertySpec xmlparser_properties[] = {{}};

} // namespace

JSObject* VnCreateParserObject(JSContext* cx, JSObject* obj, void* native, bool toDelete)
{
    return CreateObject(cx, obj, vn_XMLParserClass, eParser, native, toDelete);
}

JSObject* kdAddXMLParserClass(JSContext* cx, JSObject* obj, JSObject* parentProto)
{
    return AddClass(cx, obj, parentProto, vn_XMLParserClass, xmlparser_properties, xmlparser_methods,
                    nJs::egChoose<VnXMLParserCtor>());
}

KEEL_FILE_EPILOGUE();
