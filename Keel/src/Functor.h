// Function objects, and the reference functor that lends one to the host behind an interface.
#pragma once

#include "host/Callable.h"

#pragma GCC visibility push(default)

namespace nFunctional_qor {

template <class Exception>
struct egThrow_ {
    template <class... Arguments>
    [[noreturn]] static yUnknown _(Arguments const&... arguments)
    {
        throw Exception(arguments...);
    }
};

} // namespace nFunctional_qor

namespace nFunctor {

// Calls the static operation of `Function`.
template <class Function>
struct ecFunc {
    auto operator()(auto const&... arguments) const { return Function::_(arguments...); }
};

// Gives the value that it holds.
template <class T>
struct ecConstant {
    T const& operator()() const { return value; }

    T value;
};

// Holds the result of a call, and hands it out in that call's place.
template <class T>
struct ecConstantCall : ecConstant<T> {};

// Calls `outer` with the result of `inner` as its first argument.
template <class Outer, class Inner>
struct ecCompose0At0 {
    auto operator()(auto const&... rest) const { return outer(inner(), rest...); }

    Outer outer;
    Inner inner;
};

template <class Callable, class Interface>
class ecvRefImpl;

template <class Callable, class Result, class... Arguments>
class ecvRefImpl<Callable, eiv<Result, Arguments...>> : public eiv<Result, Arguments...> {
public:
    Result vCall_eiv_nFunctor(Arguments const&... arguments) const override
    {
        return (*mCallable)(arguments...);
    }

protected:
    explicit ecvRefImpl(Callable const* callable)
        : mCallable(callable)
    {
    }

private:
    Callable const* mCallable;
};

// Implements `Interface` by a callable that it does not own.
template <class Callable, class Interface>
class ecvRef final : public ecvRefImpl<Callable, Interface> {
public:
    explicit ecvRef(Callable const& callable)
        : ecvRefImpl<Callable, Interface>(&callable)
    {
    }
};

} // namespace nFunctor

#pragma GCC visibility pop
