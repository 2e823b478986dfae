// The interfaces through which the host calls a module's functors back.
#pragma once

#pragma GCC visibility push(default)

// Stands for a type that does not matter, such as the result of a call that never returns.
struct yUnknown {};

// The empty result.
template <class>
struct value_void__templatedef {};

namespace nFunctor {

template <class Result, class... Arguments>
class eiv {
public:
    virtual ~eiv() = default;
    virtual Result vCall_eiv_nFunctor(Arguments const&... arguments) const = 0;
};

template <class Result>
using eiv0 = eiv<Result>;

template <class Result, class First, class Second>
using eiv2 = eiv<Result, First, Second>;

} // namespace nFunctor

#pragma GCC visibility pop
