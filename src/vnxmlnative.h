// The skeleton of every native. A native gives it labels and one Xerces call, and the skeleton
//
//   1. looks up `this`, and answers true at once for an object without a record;
//   2. checks and converts the arguments from left to right, and reports the first that is wrong;
//   3. makes the call, and traces and reports what that throws;
//   4. stores the result.
//
// The call is a member function of the class's Xerces interface, or a function that takes that interface
// first. Its signature says the rest: see Arguments for the parameters and StoreResult for the result.
#pragma once

#include "vnxmlfuncs.h"
#include "vnxmlprivate.h"
#include "vnxmlreport.h"

#include <functional>
#include <optional>
#include <source_location>
#include <tuple>

// What the engine gave a native.
struct Call {
    JSContext* cx;
    JSObject* obj;
    uintN argc;
    jsval* argv;
    jsval* rval;
};

// In place of a method label: the native has no handler, and leaves what Xerces throws to its wrapper.
inline constexpr const char* kNoHandler = nullptr;

// How a native is named in reports and traces, and where it stands.
struct Labels {
    Labels(const char* methodLabel, const char* functionLabel = nullptr,
           std::source_location place = std::source_location::current())
        : method(methodLabel)
        , function(functionLabel ? functionLabel : methodLabel)
        , where(place)
    {
    }

    const char* method;   // when the Xerces call fails
    const char* function; // when an argument is wrong
    std::source_location where;
};

// Parameters ------------------------------------------------------------------------------------------

// Reads one parameter after the other. When a read answers false, the native ends with answer().
class Arguments {
public:
    Arguments(const Call& call, const char* functionLabel)
        : m_call(call)
        , m_label(functionLabel)
    {
    }

    bool read(Text& text);      // any value, as its string form; may run script
    bool read(XMLSize_t& size); // an integer; a negative one is a very large size
    bool read(bool& flag);
    bool read(DOMNode*& node);
    bool read(DOMAttr*& attribute);

    // These take no script argument: they give the record of `this`, and its tree.
    bool read(CVnXmlParserPrivate*& record);
    bool read(Tree*& tree);

    JSBool answer() const { return m_answer; }
    bool mayHaveRunScript() const { return m_mayHaveRunScript; }

private:
    jsval next();
    DOMNode* nextNode();
    bool refuse(eXmlParserReport report, auto... expectedType);

    const Call& m_call;
    const char* m_label;
    uintN m_position = 0;
    JSBool m_answer = JS_FALSE;
    bool m_mayHaveRunScript = false;
};

// Results ---------------------------------------------------------------------------------------------

// A result whose script object owns it.
template <class T>
struct Owned {
    T* native;
};

// A node that is wrapped in the class of its type. Null gives undefined.
struct ByType {
    DOMNode* node;
};

// Any other object is wrapped in the class of the interface by which the call returns it. Null gives null.
template <class Interface>
extern Creator* const kCreator;
// clang-format off
template <> inline Creator* const kCreator<DOMAttr> = VnCreateAttrObject;
template <> inline Creator* const kCreator<DOMCDATASection> = VnCreateCDATASectionObject;
template <> inline Creator* const kCreator<DOMComment> = VnCreateCommentObject;
template <> inline Creator* const kCreator<DOMDocument> = VnCreateDocumentObject;
template <> inline Creator* const kCreator<DOMDocumentFragment> = VnCreateDocumentFragmentObject;
template <> inline Creator* const kCreator<DOMDocumentType> = VnCreateDocumentTypeObject;
template <> inline Creator* const kCreator<DOMElement> = VnCreateElementObject;
template <> inline Creator* const kCreator<DOMEntityReference> = VnCreateEntityReferenceObject;
template <> inline Creator* const kCreator<DOMNamedNodeMap> = VnCreateNamedNodeMapObject;
template <> inline Creator* const kCreator<DOMNode> = VnCreateNodeObject;
template <> inline Creator* const kCreator<DOMNodeList> = VnCreateNodeListObject;
template <> inline Creator* const kCreator<DOMProcessingInstruction> = VnCreateProcessingInstructionObject;
template <> inline Creator* const kCreator<DOMText> = VnCreateTextObject;
// clang-format on

// If the engine cannot make the result, it fails the call by itself.
template <std::derived_from<DOMNode> T>
void StoreResult(const Call& call, Owned<T> result)
{
    *call.rval = OBJECT_TO_JSVAL(kCreator<T>(call.cx, call.obj, result.native, true));
}

template <class T>
void StoreResult(const Call& call, T* native)
{
    *call.rval = OBJECT_TO_JSVAL(kCreator<T>(call.cx, call.obj, native, false));
}

inline void StoreResult(const Call& call, const std::shared_ptr<LiveList>& list)
{
    StoreResult<DOMNodeList>(call, list.get());
}

inline void StoreResult(const Call& call, ByType result)
{
    CreateNodeByType(call.cx, call.obj, result.node, call.rval, false);
}

// Null gives undefined.
inline void StoreResult(const Call& call, Text text)
{
    VnXmlSetXMLChValue(call.cx, call.obj, text, call.rval);
}

inline void StoreResult(const Call& call, const std::optional<std::u16string>& text)
{
    StoreResult(call, text ? text->c_str() : nullptr);
}

inline void StoreResult(const Call& call, XMLSize_t size)
{
    VnXmlSetIntValue(call.cx, call.obj, static_cast<unsigned int>(size), call.rval);
}

inline void StoreResult(const Call& call, DOMNode::NodeType type)
{
    VnXmlSetIntValue(call.cx, call.obj, type, call.rval);
}

inline void StoreResult(const Call& call, bool flag)
{
    VnXmlSetBoolValue(call.cx, call.obj, flag, call.rval);
}

// Failures --------------------------------------------------------------------------------------------

// Traces and reports the exception that is being handled, and gives the report's answer.
JSBool ReportCurrentException(const Call& call, const char* objectLabel, const Labels& labels);

// The same for a failure that counts as an XMLException although Xerces has thrown none.
JSBool ReportXMLException(const Call& call, const char* objectLabel, const Labels& labels,
                          const std::string& message);

// The skeleton ----------------------------------------------------------------------------------------

// A call's parameters after the object, as a tuple. (Declared only: it is used in decltype.)
template <class R, class Self, class... Parameters>
std::tuple<Parameters...> ParametersOf(R (Self::*)(Parameters...));
template <class R, class Self, class... Parameters>
std::tuple<Parameters...> ParametersOf(R (Self::*)(Parameters...) const);
template <class R, class Self, class... Parameters>
std::tuple<Parameters...> ParametersOf(R (*)(Self*, Parameters...));

// The natives of one class.
template <class Self>
struct Natives {
    const char* objectLabel;
    Self* (*getThisObject)(JSContext* cx, JSObject* obj);

    template <class Operation>
    JSBool method(const Call& call, const Labels& labels, Operation operation) const
    {
        if constexpr (std::is_class_v<Operation>)
            return run(call, labels, +operation); // a lambda, as a plain function
        else
            return run(call, labels, operation);
    }

    // A classic engine hands a getter what it last gave, on any object of the class, and one that gives no
    // value must give undefined.
    JSBool getter(JSContext* cx, JSObject* obj, jsval* vp, const Labels& labels, auto operation) const
    {
        *vp = JSVAL_VOID;
        return method({cx, obj, 0, nullptr, vp}, labels, operation);
    }

    // A classic engine makes what a setter leaves in *vp the value of the assignment. The converted argument
    // is rooted there only while the call needs it.
    JSBool setter(JSContext* cx, JSObject* obj, jsval* vp, const Labels& labels, auto operation) const
    {
        const jsval assigned = *vp;
        const JSBool answer = method({cx, obj, 1, vp, vp}, labels, operation);
        *vp = assigned;
        return answer;
    }

private:
    JSBool run(const Call& call, const Labels& labels, auto operation) const
    {
        Self* self = getThisObject(call.cx, call.obj);
        if (!self)
            return JS_TRUE;

        Arguments arguments(call, labels.function);
        decltype(ParametersOf(operation)) parameters;
        if (!std::apply([&](auto&... each) { return (arguments.read(each) && ...); }, parameters))
            return arguments.answer();

        // A script may have released `this`. No native takes both a text and a node, so it cannot have
        // released an argument that has been read.
        if (arguments.mayHaveRunScript() && !getThisObject(call.cx, call.obj))
            return JS_TRUE;

        const auto invoke = [&](auto... each) { return std::invoke(operation, self, each...); };
        using Result = decltype(std::apply(invoke, parameters));
        [[maybe_unused]] std::conditional_t<std::is_void_v<Result>, bool, Result> result{};
        try {
            if constexpr (std::is_void_v<Result>)
                std::apply(invoke, parameters);
            else
                result = std::apply(invoke, parameters);
        } catch (...) {
            if (labels.method == kNoHandler)
                throw;
            return ReportCurrentException(call, objectLabel, labels);
        }

        if constexpr (!std::is_void_v<Result>)
            StoreResult(call, result);
        return JS_TRUE;
    }
};
