#pragma once

#include <string>
#include <string_view>

namespace convoy {

// True for the links that the game hands to the outside world: "http://", "https://" and
// "market://" links (scheme in any case) without control characters. Anything else (file
// paths, "file:", "javascript:", text that an opener could take for an option) is not a
// link the game opens. Every Device that opens links applies this rule first.
[[nodiscard]] bool is_openable_link(std::string_view link);

class DebugLog;

// Whether a Device may open `link`: false for an empty link or one is_openable_link()
// refuses, each with its log line in `log`.
[[nodiscard]] bool may_open_link(const std::string& link, DebugLog& log);

// `text` as it may appear on one log line: control characters written as \xNN.
[[nodiscard]] std::string printable_link(std::string_view text);

}  // namespace convoy
