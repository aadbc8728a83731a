#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace convoy::testing {

// A test name made from a case's description, as gtest accepts it: letters and digits are
// kept and every other run of characters becomes one '_' ("W and D" -> "W_and_D").
inline std::string case_name(std::string_view what) {
    std::string name;
    for (const char c : what) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') {
        name.pop_back();
    }
    return name.empty() ? "unnamed" : name;
}

}  // namespace convoy::testing
