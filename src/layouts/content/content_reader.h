#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

namespace convoy {

struct ContentBox;
struct ContentPose;

// Largest coordinate or edge length a content file may use, in metres.
inline constexpr float kMaxContentMetres = 10000.0F;

// Parses the text of a content file into `out`. False (with one problem written) when the
// text is not one JSON value. Never throws.
bool parse_content_json(std::string_view text, const std::string& file, nlohmann::json& out,
                        std::vector<std::string>& problems);

class ContentReader;

// Parses the text of content file `file` and hands the document to `read` with a reader
// that writes into `problems`. True when neither the parse nor `read` found a problem. A
// fault that throws while reading ends as a problem line ("file: could not be read (...)"),
// and a failure that left no line gets that line. Never throws.
bool read_content(std::string_view text, const std::string& file, std::vector<std::string>& problems,
                  const std::function<void(const nlohmann::json& doc, ContentReader& reader)>& read);

// Reads typed fields out of a parsed content file and writes one line per problem,
// "file: entry: field: problem", into the list it was given. Every read reports what is
// wrong and goes on, so one pass finds every problem of a file. An entry is the path of
// the object being read ("top level", "checkpoints[2]", "barriers[0].gate").
class ContentReader {
public:
    ContentReader(std::string file, std::vector<std::string>& problems);

    // True while no problem has been reported through this reader.
    [[nodiscard]] bool clean() const { return problems_.size() == first_problem_; }
    void problem(std::string_view entry, std::string_view field, std::string_view text);

    // Checks that `value` is an object whose keys are all in `allowed` and that holds
    // every key of `required`. `entry` names the object, `parent`/`field` where it sits
    // (a wrong type is reported there). False when `value` is not an object.
    bool object(const nlohmann::json& value, std::string_view parent, std::string_view field,
                std::string_view entry, std::initializer_list<std::string_view> allowed,
                std::initializer_list<std::string_view> required);

    // The member `key` of the object `obj`; null when it is absent.
    [[nodiscard]] static const nlohmann::json* member(const nlohmann::json& obj, std::string_view key);

    // Field readers: absent fields are left to `object()`'s required check and read as
    // empty; a present field of the wrong type or out of range is reported and read as empty.
    std::optional<double> number(const nlohmann::json& obj, std::string_view entry, std::string_view key,
                                 double min, double max, std::string_view unit = "");
    std::optional<int> integer(const nlohmann::json& obj, std::string_view entry, std::string_view key,
                               int min, int max);
    std::optional<std::string> text(const nlohmann::json& obj, std::string_view entry, std::string_view key,
                                    std::size_t max_length);
    std::optional<bool> boolean(const nlohmann::json& obj, std::string_view entry, std::string_view key);
    // A text that must be one of `names`: its index there. Another text is reported as
    // `unknown <what> "<text>" (one of <names>)`.
    std::optional<std::size_t> one_of(const nlohmann::json& obj, std::string_view entry, std::string_view key,
                                      std::span<const std::string_view> names, std::string_view what);
    // A colour: three numbers from 0 to 1 (red, green, blue).
    std::optional<glm::vec3> colour(const nlohmann::json& value, std::string_view entry,
                                    std::string_view key);
    // A position: three numbers within +-kMaxContentMetres.
    std::optional<glm::vec3> position(const nlohmann::json& value, std::string_view entry,
                                      std::string_view key);
    // A size: three positive numbers of at most kMaxContentMetres.
    std::optional<glm::vec3> size(const nlohmann::json& value, std::string_view entry, std::string_view key);
    // Euler angles in degrees, each from -360 to 360.
    std::optional<glm::vec3> rotation(const nlohmann::json& value, std::string_view entry,
                                      std::string_view key);

    // A box {"position", "size", "rotation"?} at `field` of the object `obj` (itself named
    // `parent`), or the value `value` when reading a list element named `entry`.
    std::optional<ContentBox> box(const nlohmann::json& value, std::string_view parent,
                                  std::string_view field, std::string_view entry);
    // A pose {"position", "rotation"?}.
    std::optional<ContentPose> pose(const nlohmann::json& value, std::string_view parent,
                                    std::string_view field, std::string_view entry);

    // A list of boxes under `key` of `obj` (absent: empty). Each element is an entry
    // named key[i].
    std::vector<ContentBox> box_list(const nlohmann::json& obj, std::string_view entry, std::string_view key);

    // The value of `key` when it is an array, else null (reported as a wrong type unless
    // absent).
    const nlohmann::json* array(const nlohmann::json& obj, std::string_view entry, std::string_view key);

private:
    using VectorRead = std::optional<glm::vec3> (ContentReader::*)(const nlohmann::json&, std::string_view,
                                                                   std::string_view);
    // The vector member `key` of a box's or a pose's object, read with `read` into `out` when
    // it is there (`out` keeps its value otherwise). False when it is wrong, or absent while
    // `required`.
    bool vector_member(const nlohmann::json& value, std::string_view entry, std::string_view key,
                       bool required, VectorRead read, glm::vec3& out);
    std::optional<glm::vec3> triple(const nlohmann::json& value, std::string_view entry, std::string_view key,
                                    float min, float max, bool exclusive_min, std::string_view wrong);

    std::string file_;
    std::vector<std::string>& problems_;
    std::size_t first_problem_ = 0;
};

// "name[i]".
[[nodiscard]] std::string indexed(std::string_view name, std::size_t index);

}  // namespace convoy
