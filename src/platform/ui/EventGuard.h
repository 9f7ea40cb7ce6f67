#pragma once
// Exceptions never cross the Qt event loop: every slot and event handler of the library's forms runs
// its body through guard(). An exception goes to the application's error handler
// (platform/core/ErrorHandler.h: the error dialog once it is installed, an error box before); the
// silent abort (kavro::Abort) ends the event without any message.
#include "platform/core/ErrorHandler.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace kavro::ui {

// Runs body; true when it finished without an exception.
template <typename Body>
bool guard(Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        handleCurrentException();
        return false;
    }
}

namespace detail {

template <typename F, typename Tuple, std::size_t... I>
constexpr bool invocableWith(std::index_sequence<I...>)
{
    return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
}

// The largest number of leading signal arguments the slot accepts.
template <typename F, typename Tuple, std::size_t N = std::tuple_size_v<Tuple>>
constexpr std::size_t leadingArity()
{
    if constexpr (invocableWith<F, Tuple>(std::make_index_sequence<N>{}))
        return N;
    else if constexpr (N == 0)
        return std::size_t(-1);
    else
        return leadingArity<F, Tuple, N - 1>();
}

template <typename F, typename Tuple, std::size_t... I>
void invokeLeading(F& f, Tuple& args, std::index_sequence<I...>)
{
    std::invoke(f, std::get<I>(args)...);
}

template <typename F>
auto guardedSlot(F f)
{
    return [f = std::move(f)](auto&&... args) mutable -> void {
        auto tuple = std::forward_as_tuple(std::forward<decltype(args)>(args)...);
        using Tuple = decltype(tuple);
        constexpr std::size_t n = leadingArity<F, Tuple>();
        static_assert(n != std::size_t(-1), "the slot cannot take the signal's arguments");
        guard([&] { invokeLeading(f, tuple, std::make_index_sequence<n>{}); });
    };
}

} // namespace detail

// Connects a signal to a functor, or to a member function of context, running it through guard().
// The slot may take fewer arguments than the signal carries (the leading ones).
template <typename Sender, typename Signal, typename Context, typename Slot>
QMetaObject::Connection connectGuarded(const Sender* sender, Signal signal, const Context* context, Slot slot,
                                       Qt::ConnectionType type = Qt::AutoConnection)
{
    if constexpr (std::is_member_function_pointer_v<Slot>) {
        auto* target = const_cast<Context*>(context);
        return QObject::connect(sender, signal, context,
                                detail::guardedSlot(std::bind_front(slot, target)), type);
    } else {
        return QObject::connect(sender, signal, context, detail::guardedSlot(std::move(slot)), type);
    }
}

} // namespace kavro::ui
