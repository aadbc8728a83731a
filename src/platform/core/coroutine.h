#pragma once

// The coroutine library types under their C++20 names. The standard <coroutine> header is
// used wherever the library ships it; libc++ 14 (emscripten's) has only the Coroutines TS
// header, whose types are the same ones under std::experimental. Clang 14 finds
// coroutine_traits there by itself and warns at every co_await that the namespace is going
// away; that is the library's state, not a fault in the coroutine, so the warning is off for
// the files that include this one.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>

#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"

namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
