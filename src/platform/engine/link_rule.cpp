/*
 * Decides which links may leave the game and logs each refusal. may_open_link turns away an empty
 * link first, then asks is_openable_link, and passes refused text through printable_link so that
 * control characters cannot break up the log line.
 */
#include "platform/engine/link_rule.h"

#include <cstdio>

#include "platform/core/debug_log.h"

namespace convoy {

namespace {

bool is_control(char c) {
    auto u = static_cast<unsigned char>(c);
    // Plain char may be signed; without the cast, bytes from 0x80 up (UTF-8 text) could be
    // negative and count as below 0x20.
    return u < 0x20 || u == 0x7F;
}

// Only `a` is folded, so `b` must be lower case: "HTTP" matches "http", not the reverse.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string printable_link(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (is_control(c)) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

bool is_openable_link(std::string_view link) {
    for (char c : link) {
        if (is_control(c)) {
            return false;
        }
    }
    std::size_t sep = link.find("://");
    if (sep == std::string_view::npos || sep + 3 == link.size()) {
        return false;
    }
    std::string_view scheme = link.substr(0, sep);
    return equals_ignoring_case(scheme, "http") || equals_ignoring_case(scheme, "https") ||
           equals_ignoring_case(scheme, "market");
}

bool may_open_link(const std::string& link, DebugLog& log) {
    if (link.empty()) {
        log.write("empty link: nothing opened");
        return false;
    }
    if (!is_openable_link(link)) {
        log.write("link refused (only http, https and market links are opened): " + printable_link(link));
        return false;
    }
    return true;
}

}  // namespace convoy
