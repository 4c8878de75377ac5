#pragma once
// Callbacks from GTK, GLib and WebKit run inside C code: an exception must never unwind through
// it. Every callback we hand to them is wrapped with `guarded<function>`, which catches whatever
// escapes, hands it to the failure handler (the app reports it and ends with status 101) and
// returns a neutral value ("not handled") so the toolkit carries on until the loop stops.

#include <exception>
#include <functional>
#include <string>
#include <type_traits>

namespace morvane::platform::gtk {

// Receives the description of an error that escaped a callback. Set by the loop's owner.
void set_callback_failure_handler(std::function<void(std::string)> handler);
void callback_failed(std::exception_ptr error) noexcept;

// Runs one task the same way.
inline void run_guarded(const std::function<void()>& task) noexcept {
  try {
    task();
  } catch (...) {
    callback_failed(std::current_exception());
  }
}

template <auto Callback>
struct Guarded;

template <typename Result, typename... Args, Result (*Callback)(Args...)>
struct Guarded<Callback> {
  static Result call(Args... args) noexcept {
    try {
      return Callback(args...);
    } catch (...) {
      callback_failed(std::current_exception());
      if constexpr (!std::is_void_v<Result>) return Result{};
    }
  }
};

// The same function, made safe to hand to C: `G_CALLBACK(guarded<&on_event>)`.
template <auto Callback>
inline constexpr auto guarded = &Guarded<Callback>::call;

// The same for a lambda without captures: `G_CALLBACK(guard([](GtkWidget*, gpointer) { ... }))`.
template <typename Lambda, typename Result, typename... Args>
struct GuardedLambda {
  static Result call(Args... args) noexcept {
    try {
      return Lambda{}(args...);
    } catch (...) {
      callback_failed(std::current_exception());
      if constexpr (!std::is_void_v<Result>) return Result{};
    }
  }
};

template <typename Lambda, typename Result, typename... Args>
constexpr auto guarded_lambda(Result (Lambda::*)(Args...) const) {
  return &GuardedLambda<Lambda, Result, Args...>::call;
}

template <typename Lambda>
constexpr auto guard(Lambda) {
  return guarded_lambda<Lambda>(&Lambda::operator());
}

}  // namespace morvane::platform::gtk
