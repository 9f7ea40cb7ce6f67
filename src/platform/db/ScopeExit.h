#pragma once
// Runs a function when the scope ends, also on an exception.

namespace kavro::db {

template <typename F>
struct ScopeExit {
    F f;
    ~ScopeExit() { f(); }
};
template <typename F>
ScopeExit(F) -> ScopeExit<F>;

} // namespace kavro::db
