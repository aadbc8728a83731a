/*
 * Turns JSON text into checked values and records faults as lines of the form "file: entry: field:
 * problem". read_content bounds the nesting, parses the text and hands the document to a callback
 * together with a ContentReader, whose methods test a value's type and range before returning it.
 * An absent key gives an empty result without a line, while a wrong value gives an empty result
 * and a line; missing required keys are reported by object(). Reading goes on after a fault, so
 * that one pass can report many. Results must therefore not be used until read_content has
 * returned true.
 */
#include "layouts/content/content_reader.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "layouts/content/level_content.h"

namespace convoy {
namespace {

using nlohmann::json;

// Joins the keys for a message, such as "position, size, rotation".
std::string key_list(std::initializer_list<std::string_view> keys) {
    std::string out;
    for (std::string_view key : keys) {
        if (!out.empty()) {
            out += ", ";
        }
        out += key;
    }
    return out;
}

bool contains(std::initializer_list<std::string_view> keys, std::string_view key) {
    for (std::string_view k : keys) {
        if (k == key) {
            return true;
        }
    }
    return false;
}

// Numbers in messages without trailing zeros: 10000, 0.5, 1e+06.
std::string show(double value) {
    return fmt::format("{:g}", value);
}

// Keys can be anything a file holds; keep the problem line one printable line.
std::string printable(std::string_view key) {
    std::string out;
    // A key of 70 bytes is cut to its first 64 and followed by "...", so a huge key cannot flood
    // the problem list.
    for (char c : key.substr(0, 64)) {
        // Without the cast, bytes of non-ASCII UTF-8 text would be negative where char is signed,
        // and each would turn into '?'.
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7F) ? '?' : c;
    }
    if (key.size() > 64) {
        out += "...";
    }
    return out;
}

// Deepest nesting of arrays and objects that a content file may use. The files need five
// levels; the bound keeps every later walk of the document (copies, comparisons, which
// recurse) far from the end of the stack.
constexpr int kMaxNesting = 64;

// Nesting depth of the JSON text, counted over brackets outside strings; stops counting
// once past kMaxNesting. The text need not be valid JSON.
int nesting_depth(std::string_view text) {
    // For {"a": [1, 2]} the brace raises the depth to 1 and the bracket to 2, so the result is 2.
    // A plain value such as 7 gives 0.
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            // A backslash shields just the next character: in "\"" the inner quote does not end
            // the string, while in "\\" the second backslash uses up the escape and the following
            // quote does end it.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // Stopping here returns 65, one past the bound, which is all the caller needs to
            // refuse the text; the rest of a large file is not scanned.
            if (deepest > kMaxNesting) {
                break;
            }
        } else if (c == ']' || c == '}') {
            // Stray closing brackets can take the depth below zero. The count is then too low, but
            // such text is not valid JSON and the parser stops at the first of them.
            --depth;
        }
    }
    return deepest;
}

}  // namespace

// Each failure adds exactly one problem line and leaves out as it was, since the assignment
// happens only after a successful parse.
bool parse_content_json(std::string_view text, const std::string& file, json& out,
                        std::vector<std::string>& problems) {
    // Must come before the parse, so that an overly deep document is never built.
    if (nesting_depth(text) > kMaxNesting) {
        problems.push_back(
            fmt::format("{}: nested deeper than {} levels of lists and objects", file, kMaxNesting));
        return false;
    }
    try {
        out = json::parse(text.begin(), text.end());
        return true;
    } catch (const json::parse_error& e) {
        // Gives just the byte position, because the exception's own message quotes the text it
        // last read, which may be part of a value in the file.
        problems.push_back(fmt::format("{}: not valid JSON (syntax error at byte {})", file, e.byte));
    } catch (const std::exception& e) {
        problems.push_back(fmt::format("{}: not valid JSON ({})", file, e.what()));
    }
    return false;
}

bool read_content(std::string_view text, const std::string& file, std::vector<std::string>& problems,
                  const std::function<void(const json& doc, ContentReader& reader)>& read) {
    // The list may already hold lines about other files, so an empty check would not tell whether
    // this call added one.
    const std::size_t before = problems.size();
    try {
        json doc;
        if (!parse_content_json(text, file, doc, problems)) {
            return false;
        }
        ContentReader reader(file, problems);
        read(doc, reader);
        if (reader.clean()) {
            return true;
        }
    } catch (const std::exception& e) {
        // The readers check every type before reading it; this is the last guard so that a
        // fault of ours still ends as a problem line rather than a crash.
        problems.push_back(fmt::format("{}: could not be read ({})", file, e.what()));
    }
    // Keeps the rule that a false result comes with at least one new line. If the list had two
    // lines on entry and still has two here, a general one is added as the third.
    if (problems.size() == before) {
        problems.push_back(fmt::format("{}: could not be read", file));
    }
    return false;
}

// Names a list element the way problem lines show it: "walls" and 2 give "walls[2]".
std::string indexed(std::string_view name, std::size_t index) {
    return fmt::format("{}[{}]", name, index);
}

// Keeps a reference to the caller's list, which must outlive the reader, and remembers where this
// reader's own lines begin in it.
ContentReader::ContentReader(std::string file, std::vector<std::string>& problems)
    : file_(std::move(file)), problems_(problems), first_problem_(problems.size()) {}

// Only the field passes through printable(), since object() hands in unknown keys straight from
// the file; callers must pass an entry and a text that are fit to print.
void ContentReader::problem(std::string_view entry, std::string_view field, std::string_view text) {
    problems_.push_back(fmt::format("{}: {}: {}: {}", file_, entry, printable(field), text));
}

// A value that is not an object is reported under parent and field, where it was found; faults
// inside it are reported under entry. The result is true even when keys are unknown or missing:
// those are recorded as problems, and the caller can go on to read the members that are there.
bool ContentReader::object(const json& value, std::string_view parent, std::string_view field,
                           std::string_view entry, std::initializer_list<std::string_view> allowed,
                           std::initializer_list<std::string_view> required) {
    if (!value.is_object()) {
        problem(parent, field, "must be an object");
        return false;
    }
    for (const auto& item : value.items()) {
        if (!contains(allowed, item.key())) {
            problem(entry, item.key(), "unknown key (expected " + key_list(allowed) + ")");
        }
    }
    for (std::string_view key : required) {
        if (member(value, key) == nullptr) {
            problem(entry, key, "missing");
        }
    }
    return true;
}

// The result points into obj, so it is valid only while obj lives unchanged. A key whose value is
// null counts as present: it gives a non-null pointer and then fails the caller's type check.
const json* ContentReader::member(const json& obj, std::string_view key) {
    if (!obj.is_object()) {
        return nullptr;
    }
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// Both bounds are allowed values. An empty result means either an absent key or a reported fault;
// a caller that must tell them apart can ask member().
std::optional<double> ContentReader::number(const json& obj, std::string_view entry, std::string_view key,
                                            double min, double max, std::string_view unit) {
    const json* value = member(obj, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_number()) {
        const double number = value->get<double>();
        if (std::isfinite(number) && number >= min && number <= max) {
            return number;
        }
    }
    // The unit brings its own space: bounds 0 and 10 with unit "m" end in "from 0 to 10 m", and
    // without a unit nothing follows the 10.
    problem(entry, key,
            fmt::format("must be a number from {} to {}{}{}", show(min), show(max), unit.empty() ? "" : " ",
                        unit));
    return std::nullopt;
}

std::optional<int> ContentReader::integer(const json& obj, std::string_view entry, std::string_view key,
                                          int min, int max) {
    const json* value = member(obj, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // The parser stores 3.0 as a floating-point number, so it is refused even though its value is
    // whole.
    if (value->is_number_integer()) {
        // Unsigned values above the signed range must not wrap into range.
        if (value->is_number_unsigned()) {
            const auto u = value->get<std::uint64_t>();
            // Compared in 64 bits before narrowing: 4294967297 cast straight to a 32-bit int would
            // become 1 and could pass. Once u is within max, it also fits the signed type used for
            // the lower bound.
            if (u <= static_cast<std::uint64_t>(max) && static_cast<std::int64_t>(u) >= min) {
                return static_cast<int>(u);
            }
        } else {
            // The parser stores whole numbers without a minus sign as unsigned, so from a file it
            // is the negative ones, such as -5, that arrive here.
            const auto i = value->get<std::int64_t>();
            if (i >= min && i <= max) {
                return static_cast<int>(i);
            }
        }
    }
    problem(entry, key, fmt::format("must be a whole number from {} to {}", min, max));
    return std::nullopt;
}

// An empty string counts as a fault, not as an absent value. The length is measured in bytes, so a
// non-ASCII character takes up more than one.
std::optional<std::string> ContentReader::text(const json& obj, std::string_view entry, std::string_view key,
                                               std::size_t max_length) {
    const json* value = member(obj, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_string()) {
        const auto& s = value->get_ref<const std::string&>();
        if (!s.empty() && s.size() <= max_length) {
            return s;
        }
    }
    problem(entry, key, fmt::format("must be a text of 1 to {} characters", max_length));
    return std::nullopt;
}

std::optional<bool> ContentReader::boolean(const json& obj, std::string_view entry, std::string_view key) {
    const json* value = member(obj, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // No conversion is made: 0, 1 and "true" are refused.
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    problem(entry, key, "must be true or false");
    return std::nullopt;
}

// Returns the position in names, so "b" among "a", "b", "c" gives 1. Callers that turn the
// position into an enum or an array index depend on the order of names. The match is exact,
// including case.
std::optional<std::size_t> ContentReader::one_of(const json& obj, std::string_view entry,
                                                 std::string_view key,
                                                 std::span<const std::string_view> names,
                                                 std::string_view what) {
    const json* value = member(obj, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_string()) {
        const auto& s = value->get_ref<const std::string&>();
        const auto found = std::find(names.begin(), names.end(), s);
        if (found != names.end()) {
            return static_cast<std::size_t>(found - names.begin());
        }
        // A wrong name is quoted back to help find a misspelling, cut and cleaned by printable();
        // a value of another type gets the list of names alone.
        problem(entry, key,
                fmt::format("unknown {} \"{}\" (one of {})", what, printable(s), fmt::join(names, ", ")));
        return std::nullopt;
    }
    problem(entry, key, fmt::format("must be one of {}", fmt::join(names, ", ")));
    return std::nullopt;
}

std::optional<glm::vec3> ContentReader::colour(const json& value, std::string_view entry,
                                               std::string_view key) {
    return triple(value, entry, key, 0.0F, 1.0F, false,
                  "must be three numbers from 0 to 1 (red, green, blue)");
}

// The shared check behind colour, position, size and rotation. Whichever element is wrong, the
// caller's single message is reported once for the whole triple. With exclusive_min and a min of
// 0, an element of 0 is refused and 0.5 passes; max itself is allowed in both cases.
std::optional<glm::vec3> ContentReader::triple(const json& value, std::string_view entry,
                                               std::string_view key, float min, float max, bool exclusive_min,
                                               std::string_view wrong) {
    bool good = value.is_array() && value.size() == 3;
    glm::vec3 out{0.0F};
    if (good) {
        for (std::size_t i = 0; i < 3 && good; ++i) {
            const json& element = value[i];
            if (!element.is_number()) {
                good = false;
                break;
            }
            const double number = element.get<double>();
            // The range is tested on the double, before narrowing to float, so a huge number is
            // refused here and is not rounded or overflowed first. The element is stored even when
            // it fails, which does no harm because out is then not returned.
            good = std::isfinite(number) && (exclusive_min ? number > min : number >= min) && number <= max;
            out[static_cast<glm::length_t>(i)] = static_cast<float>(number);
        }
    }
    if (!good) {
        problem(entry, key, wrong);
        return std::nullopt;
    }
    return out;
}

std::optional<glm::vec3> ContentReader::position(const json& value, std::string_view entry,
                                                 std::string_view key) {
    return triple(value, entry, key, -kMaxContentMetres, kMaxContentMetres, false,
                  fmt::format("must be three numbers from {} to {}", show(-kMaxContentMetres),
                              show(kMaxContentMetres)));
}

std::optional<glm::vec3> ContentReader::size(const json& value, std::string_view entry,
                                             std::string_view key) {
    // The common fault (a zero or negative edge) gets the short message; only an edge
    // beyond the bound mentions it.
    bool positive = value.is_array() && value.size() == 3;
    if (positive) {
        for (const json& element : value) {
            // The order matters: is_number() must come before get<double>(), which throws on a
            // string or a list, and once positive is false the remaining elements are not read.
            positive = positive && element.is_number() && element.get<double>() > 0.0;
        }
    }
    if (!positive) {
        problem(entry, key, "must be three positive numbers");
        return std::nullopt;
    }
    // All three edges are known to be positive numbers by now, so a failure here comes from the
    // upper bound.
    return triple(value, entry, key, 0.0F, kMaxContentMetres, true,
                  fmt::format("must be three positive numbers of at most {}", show(kMaxContentMetres)));
}

std::optional<glm::vec3> ContentReader::rotation(const json& value, std::string_view entry,
                                                 std::string_view key) {
    return triple(value, entry, key, -360.0F, 360.0F, false, "must be three angles from -360 to 360 degrees");
}

// Empty when the value is not an object, a required member is missing or a member is faulty. An
// unknown key is reported but the box is still returned. Without a rotation, the default of
// ContentBox stays.
std::optional<ContentBox> ContentReader::box(const json& value, std::string_view parent,
                                             std::string_view field, std::string_view entry) {
    if (!object(value, parent, field, entry, {"position", "size", "rotation"}, {"position", "size"})) {
        return std::nullopt;
    }
    ContentBox out;
    // Each member is read (and its problems reported) even after an earlier one failed.
    bool good = vector_member(value, entry, "position", true, &ContentReader::position, out.position);
    // The call stands to the left of && so that it runs even when good is already false; the other
    // way round, a bad position would hide a bad size.
    good = vector_member(value, entry, "size", true, &ContentReader::size, out.size) && good;
    good = vector_member(value, entry, "rotation", false, &ContentReader::rotation, out.rotation) && good;
    if (!good) {
        return std::nullopt;
    }
    return out;
}

std::optional<ContentPose> ContentReader::pose(const json& value, std::string_view parent,
                                               std::string_view field, std::string_view entry) {
    // A pose has no size, so a "size" key here is reported as unknown.
    if (!object(value, parent, field, entry, {"position", "rotation"}, {"position"})) {
        return std::nullopt;
    }
    ContentPose out;
    bool good = vector_member(value, entry, "position", true, &ContentReader::position, out.position);
    good = vector_member(value, entry, "rotation", false, &ContentReader::rotation, out.rotation) && good;
    if (!good) {
        return std::nullopt;
    }
    return out;
}

// Reads one member through whichever of position, size or rotation is passed as read. The result
// says whether the owner may still be used: an absent optional member counts as good, an absent
// required one does not.
bool ContentReader::vector_member(const json& value, std::string_view entry, std::string_view key,
                                  bool required, VectorRead read, glm::vec3& out) {
    const json* given = member(value, key);
    if (given == nullptr) {
        // A missing required member has been reported by object() already.
        return !required;
    }
    const std::optional<glm::vec3> v = (this->*read)(*given, entry, key);
    // On a fault, out keeps the value it had.
    out = v.value_or(out);
    return v.has_value();
}

// Null covers both an absent key and a value that is no list, and only the second is reported. An
// empty list gives a valid pointer, so callers simply loop zero times.
const json* ContentReader::array(const json& obj, std::string_view entry, std::string_view key) {
    const json* value = member(obj, key);
    if (value == nullptr) {
        return nullptr;
    }
    if (!value->is_array()) {
        problem(entry, key, "must be a list");
        return nullptr;
    }
    return value;
}

// Faulty boxes are left out and the rest move up: of three boxes with a bad second one, two are
// returned, and the third is at index 1. Problem lines still use the index from the file.
std::vector<ContentBox> ContentReader::box_list(const json& obj, std::string_view entry,
                                                std::string_view key) {
    std::vector<ContentBox> out;
    const json* list = array(obj, entry, key);
    if (list == nullptr) {
        return out;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string name = indexed(key, i);
        // The name serves twice: as the field when the element is no object ("entry: walls[2]:
        // must be an object") and as the entry for faults inside it ("walls[2]: size: missing").
        if (auto b = box((*list)[i], entry, name, name)) {
            out.push_back(*b);
        }
    }
    return out;
}

}  // namespace convoy
