#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/vehicle/vehicle_model.h"

namespace convoy {

// The vehicles as assets/vehicles.json describes them, in the index order used by the
// stored "vehicle", the vehicle selection and the level screen. SI units: kg, metres,
// m/s, newtons, degrees. Sizes are [width, height, length]. A vehicle is its entry alone:
// adding one to the file adds it to the stand and the level screen.

// The cargo trailer, hitched behind its truck by a breakable joint.
struct TrailerContent {
    float mass = 0.0F;
    glm::vec3 size{1.0F};
    int wheel_count = 4;
    float wheel_radius = 0.5F;
    float break_force = 0.0F;  // force on the hitch (N) above which the joint breaks
};

struct VehicleContent {
    std::string name;                        // the vehicle's object name on the stand and the level screen
    std::string title;                       // what the menus call it
    int price = 0;                           // in-game cash; vehicle 0 is free
    VehicleLook model = VehicleLook::kJeep;  // the built model it is drawn as
    glm::vec3 paint{0.5F};                   // the model's main paint, red, green, blue from 0 to 1
    std::string objective;                   // the objective dialog's text on a level with it
    std::string engine_voice;                // one of kEngineVoices: the voice of its engine clips
    float mass = 0.0F;
    glm::vec3 size{1.0F};
    int wheel_count = 4;
    float wheel_radius = 0.5F;
    float top_speed = 0.0F;           // m/s
    float engine_force = 0.0F;        // total drive force at the wheels, N
    float brake_force = 0.0F;         // total brake force, N
    float max_steering_angle = 0.0F;  // degrees at the front wheels
    float grip = 0.0F;                // the tyres' friction slip; larger holds the road harder
    std::optional<TrailerContent> trailer;
};

// The models a vehicle may be drawn as, by the names the vehicle file gives them.
inline constexpr std::array<std::string_view, 5> kVehicleModelNames{"tanker", "6x6", "humvee", "jeep",
                                                                    "cargo truck"};
inline constexpr std::array<VehicleLook, 5> kVehicleModels{VehicleLook::kOilTanker, VehicleLook::kSixBySix,
                                                           VehicleLook::kHumvee, VehicleLook::kJeep,
                                                           VehicleLook::kCargoTruck};

// The most vehicles a file may list: the level screen builds every one of them.
inline constexpr std::size_t kMaxVehicles = 64;

// Parses the vehicle file: 1 to kMaxVehicles vehicles with distinct names, vehicle 0 free, a
// cargo truck with its trailer. Problems are appended one line each. Returns the vehicles
// when the file has no problem. Never throws.
[[nodiscard]] std::optional<std::vector<VehicleContent>> parse_vehicles(std::string_view text,
                                                                        const std::string& file,
                                                                        std::vector<std::string>& problems);

}  // namespace convoy
