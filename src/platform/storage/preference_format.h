#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace convoy {

// Result of reading a preferences file.
struct PreferenceLoad {
    std::map<std::string, std::int32_t> values;
    // One message per problem found ("not valid JSON at line 1, byte 13", "key \"cash\": 2.5
    // is not an integer"); empty when the text was sound. Values and keys are quoted by a
    // short prefix only.
    std::vector<std::string> problems;
};

// Values nested deeper than this (arrays in arrays ...) are damage.
inline constexpr int kPreferenceMaxDepth = 32;

// Parses the prefs.json format: one JSON object from key to 32-bit integer. One bad value of
// any kind (a float, an out-of-range number, a string, true/false/null, an array, an object)
// drops that key only and is reported. Text that is not a JSON object keeps the members read
// in full before the fault (the members of a file cut short) and reports the fault. Needs no
// recursion and no more memory than a copy of the keys: any input is safe.
[[nodiscard]] PreferenceLoad parse_preferences(std::string_view text);

// The prefs.json text of `values` ({"cash":1200,"levelno":2} and a newline).
[[nodiscard]] std::string format_preferences(const std::map<std::string, std::int32_t>& values);

// `text` for a message: at most `most` bytes, control and non-ASCII bytes as \xNN, and "..."
// when cut.
[[nodiscard]] std::string quote_prefix(std::string_view text, std::size_t most = 40);

}  // namespace convoy
