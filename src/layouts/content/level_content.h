#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace convoy {

// Level content as the level files describe it (assets/levels/level_NN.json). Metres,
// y up, the ground's top at y = 0. Rotations are Euler angles in degrees applied as
// roll (z), then pitch (x), then yaw (y): see content_rotation(). An object's forward
// axis is +z, so yaw 0 faces +z and yaw 90 faces +x; a positive pitch tips the +z end down.

// A box: centre, full edge lengths along its own axes, rotation.
struct ContentBox {
    glm::vec3 position{0.0F};
    glm::vec3 size{1.0F};
    glm::vec3 rotation{0.0F};
};

// A point with an orientation.
struct ContentPose {
    glm::vec3 position{0.0F};
    glm::vec3 rotation{0.0F};
};

// A barrier: the trigger zone (tagged "barrier") and its gate, the zone's first child,
// which the course opens while the vehicle is inside the zone.
struct BarrierContent {
    ContentBox zone;
    ContentBox gate;
};

// The intro's soldiers ("armyMan", a group of `count`) and the point they walk to
// ("armyTarget").
struct SoldiersContent {
    glm::vec3 position{0.0F};
    int count = 1;
    glm::vec3 target{0.0F};
};

// The land a level is set in: its theme (the shape and colours of the ground, the road's
// surface, which scenery stands around), the seed that varies it, how high its hills rise
// and how thickly scenery is placed.
enum class WorldTheme { kGrassland, kForest, kRiver, kMountain, kDesert, kCanyon, kSnow };
inline constexpr std::array<const char*, 7> kWorldThemeNames{"grassland", "forest", "river", "mountain",
                                                             "desert",    "canyon", "snow"};
struct WorldContent {
    WorldTheme theme = WorldTheme::kGrassland;
    int seed = 0;                  // varies the land and the scenery placement
    float relief = 6.0F;           // metres: the height the theme's hills reach, 0 to 60
    float scenery_density = 1.0F;  // 0 (none) to 3 times the theme's own amount
};

struct LevelContent {
    int level = 0;                        // level number, the "levelno" that plays it
    std::string name;                     // shown to designers only
    int time_limit_seconds = 0;           // the level timer's limit, level_time_limit_seconds(level)
    ContentPose start;                    // "carPosition": where the vehicle stands at the start
    ContentPose intro_camera;             // the object tagged "startCam"
    std::vector<ContentBox> checkpoints;  // "checkPoints" children tagged "checkPoint", in order
    std::vector<glm::vec3> waypoints;     // "Waypoints Container", in driving order
    std::vector<ContentBox> water;        // trigger zones tagged "water"
    std::vector<BarrierContent> barriers;
    std::vector<ContentBox> finish;   // trigger zones tagged "Finish" (may be none)
    std::vector<ContentBox> hurdles;  // static obstacles tagged "hurdle"
    SoldiersContent soldiers;
    ContentBox ground;              // static scenery: the ground slab
    std::vector<ContentBox> ramps;  // static scenery
    std::vector<ContentBox> walls;  // static scenery
    WorldContent world;             // the land, road and scenery around the course
};

// The level timer's minutes value by level number; the limit is (M + 1) x 58 s.
inline constexpr std::array<int, 10> kLevelTimeMinutes{2, 3, 4, 3, 5, 6, 5, 4, 5, 3};
// The number of level files: level numbers 0 to 9 (1 to 9 playable from the menus).
inline constexpr int kLevelCount = 10;

// The time limit of a level in seconds of game time; 0 for a number outside the table.
[[nodiscard]] int level_time_limit_seconds(int level);

// The rotation that content Euler angles (degrees) stand for: yaw about y, then pitch
// about x, then roll about z, each in the object's own frame.
[[nodiscard]] glm::quat content_rotation(glm::vec3 degrees);

// Parses one level file. `file` names it in the problems, which are appended one line
// each ("file: entry: field: problem"). Returns the level when the file has no problem.
// Never throws.
[[nodiscard]] std::optional<LevelContent> parse_level(std::string_view text, const std::string& file,
                                                      std::vector<std::string>& problems);

}  // namespace convoy
