/*
 * Turns the text of the vehicle file into a list of VehicleContent. parse_vehicles checks the
 * document and the length of its list, then calls read_vehicle for the entries in file order. Each
 * call appends exactly one element, even for an entry that is not an object, so an index in the
 * result equals the index in the file; the check for repeated names relies on this. Vehicles and
 * their trailers share the small readers for numbers, sizes and wheel counts. These give a
 * fallback after a problem so that reading can go on, and parse_vehicles returns nothing if a
 * problem was reported.
 */
#include "layouts/content/vehicle_content.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "layouts/content/content_reader.h"
#include "platform/engine/audio.h"

namespace convoy {
namespace {

using nlohmann::json;

constexpr std::string_view kTop = "top level";

// The fallback 0 may lie outside `min` to `max`; it only lets the reading go on. An absent key is
// not reported here, so the caller must list it as required in its object() call.
float read_float(ContentReader& r, const json& obj, std::string_view entry, std::string_view key, double min,
                 double max, std::string_view unit) {
    return static_cast<float>(r.number(obj, entry, key, min, max, unit).value_or(0.0));
}

// Vehicle sizes: [width, height, length], each from 0.5 to 30 m.
glm::vec3 read_size(ContentReader& r, const json& obj, std::string_view entry) {
    const json* value = ContentReader::member(obj, "size");
    if (value == nullptr) {
        return glm::vec3{1.0F};
    }
    // size() accepts edges up to kMaxContentMetres, so the narrower vehicle range is tested
    // afterwards: [2.5, 3, 31] passes size() and fails in_range because of the 31. When size()
    // itself fails, the result is empty and the second test is skipped, so one fault gives one
    // line.
    auto size = r.size(*value, entry, "size");
    const auto in_range = [](glm::vec3 s) {
        for (int i = 0; i < 3; ++i) {
            if (s[i] < 0.5F || s[i] > 30.0F) {
                return false;
            }
        }
        return true;
    };
    if (size && !in_range(*size)) {
        r.problem(entry, "size", "must be three numbers from 0.5 to 30 m (width, height, length)");
        return glm::vec3{1.0F};
    }
    return size.value_or(glm::vec3{1.0F});
}

// Wheels come in pairs, one on each side.
int read_wheels(ContentReader& r, const json& obj, std::string_view entry, int min) {
    auto wheels = r.integer(obj, entry, "wheel_count", min, 8);
    // integer() has already checked the range from `min` to 8, which leaves odd counts to catch: 5
    // is reported and read as `min`. Vehicles pass a minimum of 4, trailers 2.
    if (wheels && *wheels % 2 != 0) {
        r.problem(entry, "wheel_count", fmt::format("must be an even number from {} to 8", min));
        return min;
    }
    return wheels.value_or(min);
}

// `parent` is the vehicle's entry and `entry` the trailer's own path, such as
// "vehicles[2].trailer". A value that is not an object is reported there and gives no trailer.
std::optional<TrailerContent> read_trailer(ContentReader& r, const json& value, std::string_view parent,
                                           const std::string& entry) {
    if (!r.object(value, parent, "trailer", entry,
                  {"mass", "size", "wheel_count", "wheel_radius", "break_force"},
                  {"mass", "size", "wheel_count", "wheel_radius", "break_force"})) {
        return std::nullopt;
    }
    TrailerContent t;
    t.mass = read_float(r, value, entry, "mass", 100, 100000, "kg");
    t.size = read_size(r, value, entry);
    t.wheel_count = read_wheels(r, value, entry, 2);
    t.wheel_radius = read_float(r, value, entry, "wheel_radius", 0.1, 2, "m");
    t.break_force = read_float(r, value, entry, "break_force", 1000, 1e8, "N");
    return t;
}

void read_vehicle(ContentReader& r, const json& value, std::size_t index, std::vector<VehicleContent>& out) {
    const std::string entry = indexed("vehicles", index);
    // "trailer" is allowed but not required here, because whether it may be absent depends on the
    // model, which is checked at the end.
    if (!r.object(value, kTop, entry, entry,
                  {"name", "title", "price", "model", "paint", "objective", "engine_voice", "mass", "size",
                   "wheel_count", "wheel_radius", "top_speed", "engine_force", "brake_force",
                   "max_steering_angle", "grip", "trailer"},
                  {"name", "title", "price", "model", "paint", "objective", "engine_voice", "mass", "size",
                   "wheel_count", "wheel_radius", "top_speed", "engine_force", "brake_force",
                   "max_steering_angle", "grip"})) {
        out.emplace_back();  // keeps the later entries' indices for the name check
        return;
    }
    VehicleContent v;
    v.name = r.text(value, entry, "name", 64).value_or("");
    // `out` holds exactly the entries before this one. Empty names are skipped, so two entries
    // whose names could not be read don't count as duplicates. The loop doesn't stop at a match: a
    // third vehicle with the same name gets two lines, one for each earlier holder.
    for (std::size_t earlier = 0; earlier < out.size(); ++earlier) {
        if (!v.name.empty() && out[earlier].name == v.name) {
            r.problem(entry, "name",
                      fmt::format("\"{}\" is already the name of vehicles[{}]", v.name, earlier));
        }
    }
    v.title = r.text(value, entry, "title", 64).value_or("");
    v.price = r.integer(value, entry, "price", 0, 10000000).value_or(0);
    // A price that could not be read has become 0, so the first vehicle gets no second line for
    // it.
    if (index == 0 && v.price != 0) {
        r.problem(entry, "price", "must be 0: the first vehicle is free");
    }
    const auto model = r.one_of(value, entry, "model", kVehicleModelNames, "model");
    if (model) {
        // The two tables are parallel and must be changed together: "humvee" is index 2 in
        // kVehicleModelNames, and kVehicleModels[2] is kHumvee.
        v.model = kVehicleModels[*model];
    }
    if (const json* paint = ContentReader::member(value, "paint")) {
        v.paint = r.colour(*paint, entry, "paint").value_or(v.paint);
    }
    v.objective = r.text(value, entry, "objective", 200).value_or("");
    if (auto voice = r.one_of(value, entry, "engine_voice", kEngineVoices, "engine voice")) {
        v.engine_voice = kEngineVoices[*voice];
    }
    v.mass = read_float(r, value, entry, "mass", 100, 100000, "kg");
    v.size = read_size(r, value, entry);
    v.wheel_count = read_wheels(r, value, entry, 4);
    v.wheel_radius = read_float(r, value, entry, "wheel_radius", 0.1, 2, "m");
    v.top_speed = read_float(r, value, entry, "top_speed", 1, 100, "m/s");
    v.engine_force = read_float(r, value, entry, "engine_force", 100, 1e7, "N");
    v.brake_force = read_float(r, value, entry, "brake_force", 100, 1e7, "N");
    v.max_steering_angle = read_float(r, value, entry, "max_steering_angle", 1, 60, "degrees");
    v.grip = read_float(r, value, entry, "grip", 0.1, 10, "");
    if (const json* t = ContentReader::member(value, "trailer")) {
        v.trailer = read_trailer(r, *t, entry, entry + ".trailer");
    } else if (model && v.model == VehicleLook::kCargoTruck) {
        r.problem(entry, "trailer", "missing (the cargo truck pulls a trailer)");
    }
    out.push_back(std::move(v));
}

}  // namespace

std::optional<std::vector<VehicleContent>> parse_vehicles(std::string_view text, const std::string& file,
                                                          std::vector<std::string>& problems) {
    std::vector<VehicleContent> vehicles;
    const auto read = [&vehicles](const json& doc, ContentReader& r) {
        if (!r.object(doc, kTop, "document", kTop, {"vehicles"}, {"vehicles"})) {
            return;
        }
        const json* list = r.array(doc, kTop, "vehicles");
        // Null needs no report of its own: object() has reported an absent list and array() a
        // wrong type.
        if (list == nullptr) {
            return;
        }
        // The length is checked before an entry is read, so a list that is too long gives one line
        // and no entry problems. It also bounds the name check, which compares each vehicle with
        // the earlier ones: at most 64 * 63 / 2 = 2016 comparisons.
        if (list->empty() || list->size() > kMaxVehicles) {
            r.problem(kTop, "vehicles",
                      fmt::format("must list 1 to {} vehicles, not {}", kMaxVehicles, list->size()));
            return;
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            read_vehicle(r, (*list)[i], i, vehicles);
        }
    };
    if (read_content(text, file, problems, read)) {
        return vehicles;
    }
    return std::nullopt;
}

}  // namespace convoy
