// Compiled without RTTI: SpiderMonkey exports none for its proxy handlers.
#include "Indexer.h"

#include "Calls.h"

#include <js/Proxy.h>
#include <js/String.h>
#include <js/Wrapper.h>

#include <optional>

namespace engine {
namespace {

// SpiderMonkey keeps a negative index as a name: "-1", but not "-0" or "-01".
std::optional<classic::jsint> negativeIndex(JSLinearString* name)
{
    const std::size_t length = JS::GetLinearStringLength(name);
    const auto at = [name](std::size_t i) { return JS::GetLinearStringCharAt(name, i); };
    if (length < 2 || at(0) != u'-' || at(1) == u'0')
        return std::nullopt;

    std::int64_t magnitude = 0;
    for (std::size_t i = 1; i < length; ++i) {
        magnitude = magnitude * 10 + (at(i) - u'0');
        if (at(i) < u'0' || at(i) > u'9' || magnitude > classic::JSVAL_INT_LIMIT)
            return std::nullopt;
    }
    return static_cast<classic::jsint>(-magnitude);
}

// The index for which `receiver` answers itself, if `id` is one.
std::optional<classic::jsint> hookedIndex(JS::HandleValue receiver, JS::HandleId id)
{
    const ClassAdapter* adapter = receiver.isObject() ? ClassAdapter::of(&receiver.toObject()) : nullptr;
    if (!adapter || adapter->classic.getProperty == classic::JS_PropertyStub)
        return std::nullopt;
    if (id.isInt() && classic::INT_FITS_IN_JSVAL(id.toInt()))
        return id.toInt();
    return id.isString() ? negativeIndex(id.toLinearString()) : std::nullopt;
}

class Indexer final : public js::ForwardingProxyHandler {
public:
    constexpr Indexer()
        : ForwardingProxyHandler(&kFamily)
    {
    }

    bool get(JSContext* cx, JS::HandleObject proxy, JS::HandleValue receiver, JS::HandleId id,
             JS::MutableHandleValue result) const override
    {
        const auto index = hookedIndex(receiver, id);
        if (!index)
            return ForwardingProxyHandler::get(cx, proxy, receiver, id, result);
        const JS::RootedObject object(cx, &receiver.toObject());
        return getHook(object, *index, result);
    }

    // An assigned element would hide the hook.
    bool set(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::HandleValue value,
             JS::HandleValue receiver, JS::ObjectOpResult& result) const override
    {
        return hookedIndex(receiver, id)
                   ? result.succeed()
                   : ForwardingProxyHandler::set(cx, proxy, id, value, receiver, result);
    }

private:
    static constexpr char kFamily = 0;
};

constexpr Indexer kIndexer;

} // namespace

JSObject* newIndexer(JSContext* cx, JS::HandleObject parent)
{
    const JS::RootedValue target(cx, JS::ObjectOrNullValue(JS_NewObjectWithGivenProto(cx, nullptr, parent)));
    if (target.isNull())
        return nullptr;
    return js::NewProxyObject(cx, &kIndexer, target, nullptr, js::ProxyOptions().setLazyProto(true));
}

} // namespace engine
