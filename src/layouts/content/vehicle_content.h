#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace convoy {

// The vehicles as assets/vehicles.json describes them, in the index order used by the
// stored "vehicle", the vehicle selection and the level screen. SI units: kg, metres,
// m/s, newtons, degrees. Sizes are [width, height, length].

// The cargo trailer, hitched behind its truck by a breakable joint.
struct TrailerContent {
    float mass = 0.0F;
    glm::vec3 size{1.0F};
    int wheel_count = 4;
    float wheel_radius = 0.5F;
    float break_force = 0.0F;  // force on the hitch (N) above which the joint breaks
};

struct VehicleContent {
    std::string name;   // the vehicle's object name, as the objective texts know it
    std::string title;  // what the menus call it
    int price = 0;      // in-game cash; vehicle 0 is free
    float mass = 0.0F;
    glm::vec3 size{1.0F};
    int wheel_count = 4;
    float wheel_radius = 0.5F;
    float top_speed = 0.0F;           // m/s
    float engine_force = 0.0F;        // total drive force at the wheels, N
    float brake_force = 0.0F;         // total brake force, N
    float max_steering_angle = 0.0F;  // degrees at the front wheels
    std::optional<TrailerContent> trailer;
};

// The vehicle names by index, fixed by the game.
inline constexpr std::array<std::string_view, 5> kVehicleNames{"truck_root", "6x6_root", "Hmmr", "car_root",
                                                               "newtruckTralier"};

// Parses the vehicle file: exactly the five vehicles of kVehicleNames in that order,
// vehicle 0 free, the cargo truck with its trailer. Problems are appended one line each.
// Returns the vehicles when the file has no problem. Never throws.
[[nodiscard]] std::optional<std::vector<VehicleContent>> parse_vehicles(std::string_view text,
                                                                        const std::string& file,
                                                                        std::vector<std::string>& problems);

}  // namespace convoy
