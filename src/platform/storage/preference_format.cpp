#include "platform/storage/preference_format.h"

#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace convoy {

namespace {

// A forgiving reader of one JSON object of key to integer. It walks the text once, keeps
// every member whose value is a 32-bit integer, reports every other member by key, and on a
// syntax fault keeps what it had read in full. Nested values are skipped with a counter and
// a stack of bracket kinds, not by recursion, so no input can exhaust the stack.
class PreferenceReader {
public:
    explicit PreferenceReader(std::string_view text) : text_(text) {}

    PreferenceLoad read() {
        skip_bom();
        skip_space();
        if (peek() != '{') {
            if (skip_value() && (skip_space(), at_end())) {
                fault("not a JSON object of key to integer");
            } else {
                syntax_fault();
            }
            return std::move(load_);
        }
        ++pos_;
        skip_space();
        if (peek() == '}') {
            ++pos_;
        } else if (!members()) {
            return std::move(load_);
        }
        skip_space();
        if (!at_end()) {
            syntax_fault();
        }
        return std::move(load_);
    }

private:
    enum class Kind { kInteger, kNumber, kString, kLiteral, kArray, kObject };

    [[nodiscard]] bool at_end() const { return pos_ >= text_.size(); }
    [[nodiscard]] char peek() const { return at_end() ? '\0' : text_[pos_]; }

    void skip_bom() {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
            pos_ = 3;
        }
    }
    void skip_space() {
        while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
            ++pos_;
        }
    }

    void fault(std::string message) { load_.problems.push_back(std::move(message)); }
    void syntax_fault() {
        std::size_t line = 1;
        std::size_t line_start = 0;
        for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                line_start = i + 1;
            }
        }
        fault("not valid JSON at line " + std::to_string(line) + ", column " +
              std::to_string(pos_ - line_start + 1) +
              (at_end() ? " (the text ends early)" : " (near " + quote_prefix(text_.substr(pos_), 16) + ")"));
    }

    // The members after '{'; false after a syntax fault.
    bool members() {
        for (;;) {
            skip_space();
            std::string key;
            if (!string(&key)) {
                syntax_fault();
                return false;
            }
            skip_space();
            if (peek() != ':') {
                syntax_fault();
                return false;
            }
            ++pos_;
            skip_space();
            const std::size_t start = pos_;
            std::optional<Kind> kind = value();
            if (!kind) {
                syntax_fault();
                return false;
            }
            const std::string_view token = text_.substr(start, pos_ - start);
            skip_space();
            // A member counts only once its end is seen: "12" of a file cut after "12" may
            // have been "1200".
            const char next = peek();
            if (next != ',' && next != '}') {
                syntax_fault();
                return false;
            }
            ++pos_;
            keep(key, *kind, token);
            if (next == '}') {
                return true;
            }
        }
    }

    void keep(const std::string& key, Kind kind, std::string_view token) {
        const std::string name = "key \"" + quote_prefix(key) + "\": ";
        switch (kind) {
            case Kind::kInteger:
                if (std::optional<std::int32_t> v = int32_of(token)) {
                    load_.values[key] = *v;
                    return;
                }
                fault(name + quote_prefix(token, 24) + " is out of the 32-bit integer range");
                return;
            case Kind::kNumber:
                fault(name + quote_prefix(token, 24) + " is not an integer");
                return;
            case Kind::kString:
                fault(name + "a string (" + quote_prefix(token, 24) + ") is not an integer");
                return;
            case Kind::kLiteral:
                fault(name + std::string(token) + " is not an integer");
                return;
            case Kind::kArray:
            case Kind::kObject:
                fault(name + (kind == Kind::kArray ? "an array" : "an object") +
                      (nested_too_deep_
                           ? " nested deeper than " + std::to_string(kPreferenceMaxDepth) + " levels"
                           : std::string()) +
                      " is not an integer");
                nested_too_deep_ = false;
                return;
        }
    }

    static std::optional<std::int32_t> int32_of(std::string_view token) {
        const bool negative = token.front() == '-';
        const std::string_view digits = negative ? token.substr(1) : token;
        if (digits.size() > 10) {
            return std::nullopt;
        }
        std::int64_t v = 0;
        for (char c : digits) {
            v = v * 10 + (c - '0');
        }
        v = negative ? -v : v;
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(v);
    }

    // One value of any kind; its kind, or nullopt on a syntax fault.
    std::optional<Kind> value() {
        const char c = peek();
        if (c == '"') {
            return string(nullptr) ? std::optional<Kind>(Kind::kString) : std::nullopt;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            return number();
        }
        if (c == '[' || c == '{') {
            return skip_nested() ? std::optional<Kind>(c == '[' ? Kind::kArray : Kind::kObject)
                                 : std::nullopt;
        }
        for (std::string_view word : {"true", "false", "null"}) {
            if (text_.substr(pos_, word.size()) == word) {
                pos_ += word.size();
                return Kind::kLiteral;
            }
        }
        return std::nullopt;
    }

    bool skip_value() { return value().has_value(); }

    std::optional<Kind> number() {
        auto digits = [this] {
            const std::size_t from = pos_;
            while (!at_end() && peek() >= '0' && peek() <= '9') {
                ++pos_;
            }
            return pos_ > from;
        };
        if (peek() == '-') {
            ++pos_;
        }
        if (peek() == '0') {
            ++pos_;
        } else if (!digits()) {
            return std::nullopt;
        }
        Kind kind = Kind::kInteger;
        if (peek() == '.') {
            ++pos_;
            if (!digits()) {
                return std::nullopt;
            }
            kind = Kind::kNumber;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            if (peek() == '+' || peek() == '-') {
                ++pos_;
            }
            if (!digits()) {
                return std::nullopt;
            }
            kind = Kind::kNumber;
        }
        return kind;
    }

    // An array or object with everything in it, checked for syntax only.
    bool skip_nested() {
        std::string open;  // the bracket kinds still open, innermost last
        for (;;) {
            const char c = peek();
            if (c == '[' || c == '{') {
                open.push_back(c);
                if (open.size() > static_cast<std::size_t>(kPreferenceMaxDepth)) {
                    nested_too_deep_ = true;
                }
                ++pos_;
                skip_space();
                if (peek() == (c == '[' ? ']' : '}')) {
                    // an empty one: closed below
                } else if (c == '{') {
                    if (!member_head()) {
                        return false;
                    }
                    continue;
                } else {
                    continue;
                }
            } else if (!value()) {
                return false;
            }
            // After a value (or an empty bracket): close brackets, or a comma for the next.
            for (;;) {
                skip_space();
                const char after = peek();
                if (after == ']' || after == '}') {
                    if (open.empty() || (after == ']') != (open.back() == '[')) {
                        return false;
                    }
                    open.pop_back();
                    ++pos_;
                    if (open.empty()) {
                        return true;
                    }
                    continue;
                }
                if (after != ',' || open.empty()) {
                    return false;
                }
                ++pos_;
                skip_space();
                if (open.back() == '{' && !member_head()) {
                    return false;
                }
                break;
            }
        }
    }

    // `"key" :` inside a nested object, leaving the reader at its value.
    bool member_head() {
        skip_space();
        if (!string(nullptr)) {
            return false;
        }
        skip_space();
        if (peek() != ':') {
            return false;
        }
        ++pos_;
        skip_space();
        return true;
    }

    // A JSON string with its escapes; its UTF-8 text goes to `out` when given. Raw bytes must
    // be valid UTF-8, so that every key kept can be written back.
    bool string(std::string* out) {
        if (peek() != '"') {
            return false;
        }
        ++pos_;
        for (;;) {
            if (at_end()) {
                return false;
            }
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c < 0x20) {
                return false;
            }
            if (c == '\\') {
                if (!escape(out)) {
                    return false;
                }
                continue;
            }
            const std::size_t length = utf8_length(pos_);
            if (length == 0) {
                return false;
            }
            if (out != nullptr) {
                out->append(text_.substr(pos_, length));
            }
            pos_ += length;
        }
    }

    bool escape(std::string* out) {
        ++pos_;  // the backslash
        const char c = peek();
        ++pos_;
        char plain = 0;
        switch (c) {
            case '"':
                plain = '"';
                break;
            case '\\':
                plain = '\\';
                break;
            case '/':
                plain = '/';
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            case 'u':
                return unicode_escape(out);
            default:
                return false;
        }
        if (out != nullptr) {
            out->push_back(plain);
        }
        return true;
    }

    std::optional<std::uint32_t> hex4() {
        if (pos_ + 4 > text_.size()) {
            return std::nullopt;
        }
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text_[pos_++];
            v <<= 4U;
            if (h >= '0' && h <= '9') {
                v |= static_cast<std::uint32_t>(h - '0');
            } else if (h >= 'a' && h <= 'f') {
                v |= static_cast<std::uint32_t>(h - 'a' + 10);
            } else if (h >= 'A' && h <= 'F') {
                v |= static_cast<std::uint32_t>(h - 'A' + 10);
            } else {
                return std::nullopt;
            }
        }
        return v;
    }

    bool unicode_escape(std::string* out) {
        std::optional<std::uint32_t> code = hex4();
        if (!code || (*code >= 0xDC00 && *code <= 0xDFFF)) {
            return false;  // a low surrogate without its high one
        }
        if (*code >= 0xD800 && *code <= 0xDBFF) {
            if (text_.substr(pos_, 2) != "\\u") {
                return false;
            }
            pos_ += 2;
            std::optional<std::uint32_t> low = hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) {
                return false;
            }
            code = 0x10000 + ((*code - 0xD800) << 10U) + (*low - 0xDC00);
        }
        if (out != nullptr) {
            append_utf8(*out, *code);
        }
        return true;
    }

    static void append_utf8(std::string& out, std::uint32_t code) {
        auto byte = [&out](std::uint32_t b) { out.push_back(static_cast<char>(b)); };
        if (code < 0x80) {
            byte(code);
        } else if (code < 0x800) {
            byte(0xC0 | (code >> 6U));
            byte(0x80 | (code & 0x3FU));
        } else if (code < 0x10000) {
            byte(0xE0 | (code >> 12U));
            byte(0x80 | ((code >> 6U) & 0x3FU));
            byte(0x80 | (code & 0x3FU));
        } else {
            byte(0xF0 | (code >> 18U));
            byte(0x80 | ((code >> 12U) & 0x3FU));
            byte(0x80 | ((code >> 6U) & 0x3FU));
            byte(0x80 | (code & 0x3FU));
        }
    }

    // Bytes of the well-formed UTF-8 sequence at `at` (no overlong forms, no surrogates, at
    // most U+10FFFF); 0 when it is not one.
    [[nodiscard]] std::size_t utf8_length(std::size_t at) const {
        auto byte = [this](std::size_t i) {
            return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0U;
        };
        const unsigned lead = byte(at);
        auto cont = [&](std::size_t i) { return (byte(at + i) & 0xC0U) == 0x80U; };
        if (lead < 0x80U) {
            return 1;
        }
        if (lead >= 0xC2U && lead <= 0xDFU) {
            return cont(1) ? 2 : 0;
        }
        if (lead >= 0xE0U && lead <= 0xEFU) {
            const unsigned second = byte(at + 1);
            if ((lead == 0xE0U && second < 0xA0U) || (lead == 0xEDU && second > 0x9FU)) {
                return 0;
            }
            return cont(1) && cont(2) ? 3 : 0;
        }
        if (lead >= 0xF0U && lead <= 0xF4U) {
            const unsigned second = byte(at + 1);
            if ((lead == 0xF0U && second < 0x90U) || (lead == 0xF4U && second > 0x8FU)) {
                return 0;
            }
            return cont(1) && cont(2) && cont(3) ? 4 : 0;
        }
        return 0;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    bool nested_too_deep_ = false;
    PreferenceLoad load_;
};

}  // namespace

PreferenceLoad parse_preferences(std::string_view text) {
    return PreferenceReader(text).read();
}

std::string format_preferences(const std::map<std::string, std::int32_t>& values) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        doc[key] = value;
    }
    // Keys read from a file are valid UTF-8; a key the game sets is plain ASCII. Replacing
    // bad bytes keeps a save from ever throwing.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string quote_prefix(std::string_view text, std::size_t most) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == most) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x7F || c == '\\') {
            out += "\\x";
            out.push_back(kHex[c >> 4U]);
            out.push_back(kHex[c & 0xFU]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace convoy
