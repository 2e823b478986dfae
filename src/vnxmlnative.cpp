#include "vnxmlnative.h"

#include "vnxmltrace.h"

#include <cmath>

namespace {

const char* ClassText(const Call& call)
{
    return CVnXmlParserPrivate::GetObjectEClassStr(call.cx, call.obj);
}

JSBool TraceAndReport(const Call& call, const char* objectLabel, const Labels& labels, const char* kind,
                      const char* format, const auto&... message)
{
    VN_TRACE_AT(labels.where, format, objectLabel, labels.method, ClassText(call), message...);
    return Report(call.cx, eReportXercesException, kind, objectLabel, labels.method, ClassText(call));
}

} // namespace

jsval Arguments::next()
{
    return ++m_position <= m_call.argc ? m_call.argv[m_position - 1] : JSVAL_VOID;
}

DOMNode* Arguments::nextNode()
{
    const jsval value = next();
    const CVnXmlParserPrivate* record =
        JSVAL_IS_OBJECT(value) ? CVnXmlParserPrivate::GetRecord(m_call.cx, JSVAL_TO_OBJECT(value)) : nullptr;
    return record ? record->GetNodeFace() : nullptr;
}

bool Arguments::refuse(eXmlParserReport report, auto... expectedType)
{
    m_answer = Report(m_call.cx, report, m_label, static_cast<int>(m_position), expectedType...);
    return false;
}

bool Arguments::read(Text& text)
{
    const jsval value = next();
    if (m_position > m_call.argc)
        return refuse(eReportMissingArgument);
    m_mayHaveRunScript = m_mayHaveRunScript || JSVAL_IS_OBJECT(value);
    JSString* string = JS_ValueToString(m_call.cx, value);
    if (!string)
        return false;
    // A classic engine roots a new string only there. The next argument's conversion may collect.
    m_call.argv[m_position - 1] = STRING_TO_JSVAL(string);
    text = AsXMLCh(JS_GetStringChars(string));
    return text != nullptr;
}

// A whole number within the limit of an integer value, also one kept as a double, as the engine keeps -0.
bool Arguments::read(XMLSize_t& size)
{
    const jsval value = next();
    if (JSVAL_IS_DOUBLE(value)) {
        const jsdouble number = *JSVAL_TO_DOUBLE(value);
        // Within ±(2^30 - 1), as an integer value is on any classic engine.
        if (number != std::trunc(number) || std::abs(number) >= 0x1p30)
            return refuse(eReportBadIntegerArgument);
        size = static_cast<XMLSize_t>(static_cast<jsint>(number));
        return true;
    }
    size = static_cast<XMLSize_t>(JSVAL_TO_INT(value));
    return JSVAL_IS_INT(value) || refuse(eReportBadIntegerArgument);
}

bool Arguments::read(bool& flag)
{
    const jsval value = next();
    flag = JSVAL_TO_BOOLEAN(value);
    return JSVAL_IS_BOOLEAN(value) || refuse(eReportBadBooleanArgument);
}

bool Arguments::read(DOMNode*& node)
{
    node = nextNode();
    return node || refuse(eReportBadObjectArgument, "DOMNode");
}

bool Arguments::read(DOMAttr*& attribute)
{
    attribute = AsAttribute(nextNode());
    return attribute || refuse(eReportBadObjectArgument, "DOMAttr");
}

bool Arguments::read(CVnXmlParserPrivate*& record)
{
    record = CVnXmlParserPrivate::GetRecord(m_call.cx, m_call.obj);
    return true;
}

bool Arguments::read(Tree*& tree)
{
    const CVnXmlParserPrivate* record = CVnXmlParserPrivate::GetRecord(m_call.cx, m_call.obj);
    tree = record ? record->GetHold().tree().get() : nullptr;
    return true;
}

JSBool ReportXMLException(const Call& call, const char* objectLabel, const Labels& labels,
                          const std::string& message)
{
    return TraceAndReport(call, objectLabel, labels, "XMLException",
                          R"("%s.%s" on "%s" failed with XMLException. xerces message: %s)", message);
}

JSBool ReportCurrentException(const Call& call, const char* objectLabel, const Labels& labels)
{
    try {
        throw;
    } catch (const XMLException& exception) {
        return ReportXMLException(call, objectLabel, labels, Transcode(exception.getMessage()));
    } catch (const DOMException& exception) {
        return TraceAndReport(call, objectLabel, labels, "DOMException",
                              R"("%s.%s" on "%s" failed with DOMException. xerces message: %s)",
                              Transcode(exception.msg));
    } catch (...) {
        return TraceAndReport(
            call, objectLabel, labels, "Unexpected Exception",
            R"("%s.%s" on "%s" failed with ... Exception. xerces message: "Unexpected Exception ")");
    }
}
