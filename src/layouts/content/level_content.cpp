/*
 * Turns the text of a level file into a LevelContent. parse_level passes read_level to
 * read_content as a callback; read_level checks the top-level keys, then fills the level section
 * by section and leaves the land to read_world. A field that can't be read is reported through the
 * shared ContentReader and replaced by a default, so reading goes on and later problems are still
 * found. Those defaults don't reach the caller as content, because a reported problem makes
 * parse_level return nothing. The timer and rotation helpers at the end stand apart from parsing,
 * except that read_level checks the time limit against the timer's formula.
 */
#include "layouts/content/level_content.h"

#include <algorithm>

#include <fmt/format.h>
#include <glm/gtc/constants.hpp>
#include <nlohmann/json.hpp>

#include "layouts/content/content_reader.h"

namespace convoy {
namespace {

using nlohmann::json;

constexpr std::string_view kTop = "top level";
// Bounds that keep a level something a layout can build in one screen.
constexpr std::size_t kMaxListLength = 1000;
constexpr int kMaxSoldiers = 50;

void read_world(const json& w, ContentReader& r, WorldContent& world) {
    // Stops only when the value is not an object. An unknown or missing key is reported, and the
    // other fields are still read.
    if (!r.object(w, kTop, "world", "world", {"theme", "seed", "relief", "scenery"}, {"theme", "seed"})) {
        return;
    }
    if (auto theme = r.text(w, "world", "theme", 40)) {
        const auto* found = std::find(kWorldThemeNames.begin(), kWorldThemeNames.end(), *theme);
        if (found == kWorldThemeNames.end()) {
            std::string names;
            for (const char* name : kWorldThemeNames) {
                names += (names.empty() ? "" : ", ") + std::string(name);
            }
            r.problem("world", "theme", fmt::format("must be one of {}", names));
        } else {
            // The name's index is cast straight to the enum, so kWorldThemeNames and WorldTheme
            // must keep the same order: "river" is found at index 2, which is kRiver.
            world.theme = static_cast<WorldTheme>(found - kWorldThemeNames.begin());
        }
    }
    world.seed = r.integer(w, "world", "seed", 0, 1000000).value_or(0);
    if (ContentReader::member(w, "relief") != nullptr) {
        // Relief is optional, so the fallback is the value already in `world`, 6 m by default, and
        // not 0.
        world.relief =
            static_cast<float>(r.number(w, "world", "relief", 0.0, 60.0, "m").value_or(world.relief));
    }
    if (ContentReader::member(w, "scenery") != nullptr) {
        world.scenery_density =
            static_cast<float>(r.number(w, "world", "scenery", 0.0, 3.0).value_or(world.scenery_density));
    }
}

void read_level(const json& doc, ContentReader& r, LevelContent& level) {
    if (!r.object(doc, kTop, "document", kTop,
                  {"level", "name", "time_limit_seconds", "start", "intro_camera", "checkpoints", "waypoints",
                   "water", "barriers", "finish", "hurdles", "soldiers", "ground", "ramps", "walls", "world"},
                  {"level", "name", "time_limit_seconds", "start", "intro_camera", "checkpoints", "waypoints",
                   "soldiers", "ground", "world"})) {
        return;
    }
    // The level number is read first because the expected time limit depends on it. Its range of 0
    // to kLevelCount - 1 keeps it inside the minutes table. For level 5 the table holds 6, so the
    // file must say (6 + 1) * 58 = 406.
    if (auto n = r.integer(doc, kTop, "level", 0, kLevelCount - 1)) {
        level.level = *n;
        if (auto limit = r.integer(doc, kTop, "time_limit_seconds", 1, 100000)) {
            level.time_limit_seconds = *limit;
            const int expected = level_time_limit_seconds(*n);
            if (*limit != expected) {
                r.problem(kTop, "time_limit_seconds",
                          fmt::format("must be {}, the level timer's limit for level {}", expected, *n));
            }
        }
    } else {
        (void)r.integer(doc, kTop, "time_limit_seconds", 1, 100000);
    }
    level.name = r.text(doc, kTop, "name", 200).value_or("");

    if (const json* v = ContentReader::member(doc, "start")) {
        level.start = r.pose(*v, kTop, "start", "start").value_or(ContentPose{});
    }
    if (const json* v = ContentReader::member(doc, "intro_camera")) {
        level.intro_camera = r.pose(*v, kTop, "intro_camera", "intro_camera").value_or(ContentPose{});
    }
    if (const json* v = ContentReader::member(doc, "ground")) {
        level.ground = r.box(*v, kTop, "ground", "ground").value_or(ContentBox{});
    }

    // Checks only the length. An absent key or a value that is not an array passes silently here,
    // since object() and the list readers report those. A wrong length doesn't stop the reading
    // below. A single waypoint gives "must hold 2 to 1000 entries".
    const auto bounded_list = [&](std::string_view key, std::size_t min) {
        const json* list = ContentReader::member(doc, key);
        if (list != nullptr && list->is_array() && (list->size() < min || list->size() > kMaxListLength)) {
            r.problem(kTop, key,
                      min == 0 ? fmt::format("must hold at most {} entries", kMaxListLength)
                               : fmt::format("must hold {} to {} entries", min, kMaxListLength));
        }
    };
    bounded_list("checkpoints", 1);
    bounded_list("waypoints", 2);
    for (std::string_view key : {"water", "barriers", "finish", "hurdles", "ramps", "walls"}) {
        bounded_list(key, 0);
    }

    level.checkpoints = r.box_list(doc, kTop, "checkpoints");
    level.water = r.box_list(doc, kTop, "water");
    level.finish = r.box_list(doc, kTop, "finish");
    level.hurdles = r.box_list(doc, kTop, "hurdles");
    level.ramps = r.box_list(doc, kTop, "ramps");
    level.walls = r.box_list(doc, kTop, "walls");

    if (const json* list = r.array(doc, kTop, "waypoints")) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            // A waypoint is a bare triple with no key of its own, so "point" fills the field part
            // of the problem line, as in "waypoints[3]: point: ...". A bad point is skipped, which
            // shifts the later ones, but such a level is not returned.
            if (auto p = r.position((*list)[i], indexed("waypoints", i), "point")) {
                level.waypoints.push_back(*p);
            }
        }
    }

    if (const json* list = r.array(doc, kTop, "barriers")) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string entry = indexed("barriers", i);
            const json& item = (*list)[i];
            if (!r.object(item, kTop, entry, entry, {"zone", "gate"}, {"zone", "gate"})) {
                continue;
            }
            // Zone and gate are both read before either is tested, so a barrier with two bad boxes
            // reports both in one pass.
            std::optional<ContentBox> zone;
            std::optional<ContentBox> gate;
            if (const json* z = ContentReader::member(item, "zone")) {
                zone = r.box(*z, entry, "zone", entry + ".zone");
            }
            if (const json* g = ContentReader::member(item, "gate")) {
                gate = r.box(*g, entry, "gate", entry + ".gate");
            }
            if (zone && gate) {
                level.barriers.push_back(BarrierContent{*zone, *gate});
            }
        }
    }

    if (const json* w = ContentReader::member(doc, "world")) {
        read_world(*w, r, level.world);
    }

    if (const json* s = ContentReader::member(doc, "soldiers")) {
        if (r.object(*s, kTop, "soldiers", "soldiers", {"position", "count", "target"},
                     {"position", "count", "target"})) {
            if (const json* p = ContentReader::member(*s, "position")) {
                level.soldiers.position = r.position(*p, "soldiers", "position").value_or(glm::vec3{0.0F});
            }
            level.soldiers.count = r.integer(*s, "soldiers", "count", 1, kMaxSoldiers).value_or(1);
            if (const json* t = ContentReader::member(*s, "target")) {
                level.soldiers.target = r.position(*t, "soldiers", "target").value_or(glm::vec3{0.0F});
            }
        }
    }
}

}  // namespace

int level_time_limit_seconds(int level) {
    // The test comes before the cast: -1 as a std::size_t would be a huge index. kLevelCount must
    // not exceed the length of kLevelTimeMinutes.
    if (level < 0 || level >= kLevelCount) {
        return 0;
    }
    return (kLevelTimeMinutes[static_cast<std::size_t>(level)] + 1) * 58;
}

glm::quat content_rotation(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    // Quaternion products don't commute, so the order of the factors matters; the rightmost turns
    // a vector first. With degrees (90, 90, 0), pitch takes +z to -y and yaw leaves it there. With
    // yaw and pitch swapped, +z would end at +x.
    return glm::angleAxis(r.y, glm::vec3(0.0F, 1.0F, 0.0F)) *
           glm::angleAxis(r.x, glm::vec3(1.0F, 0.0F, 0.0F)) *
           glm::angleAxis(r.z, glm::vec3(0.0F, 0.0F, 1.0F));
}

std::optional<LevelContent> parse_level(std::string_view text, const std::string& file,
                                        std::vector<std::string>& problems) {
    // Filled through the callback's reference, so it may be half read when a problem turns up; it
    // is then dropped.
    LevelContent level;
    if (read_content(text, file, problems,
                     [&level](const json& doc, ContentReader& r) { read_level(doc, r, level); })) {
        return level;
    }
    return std::nullopt;
}

}  // namespace convoy
