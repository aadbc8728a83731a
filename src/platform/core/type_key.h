#pragma once

#include <type_traits>

namespace convoy {

namespace type_key_detail {
template <typename T>
struct Key {
    static constexpr char mark = 0;
};
}  // namespace type_key_detail

// A key of its own for each type, the same wherever it is asked for (an inline variable has
// one address in a program), compared as a pointer: type_info's equality may fall back on
// comparing the types' names as strings, which lookups made every frame cannot afford.
// Qualifiers do not count, as they do not for typeid.
using TypeKey = const void*;
template <typename T>
[[nodiscard]] constexpr TypeKey type_key() {
    return &type_key_detail::Key<std::remove_cv_t<T>>::mark;
}

}  // namespace convoy
