#include "platform/vehicle/vehicle_effects.h"

#include <gtest/gtest.h>

#include "platform/particle_cloud.h"
#include "platform/physics/collider.h"
#include "vehicle_test_scene.h"

namespace convoy {
namespace {

using testing::DrivingScene;

struct StirringVehicle {
    DrivingScene scene;
    ParticleCloud* cloud = nullptr;
    VehicleBody* body = nullptr;
    VehicleEffects* effects = nullptr;
    StirringVehicle() {
        cloud = &scene.t->create_object("Effects").add_component<ParticleCloud>();
        cloud->capacity = 1000;
        body = &scene.vehicle("driven", testing::six_by_six());
        effects = &body->object().add_component<VehicleEffects>();
        effects->cloud = cloud;
        effects->exhaust = {1.0F, 1.5F, 2.0F};
    }
    // Particles above `height` (exhaust, smoke) and near the ground (dust, spray).
    [[nodiscard]] int above(float height) const {
        int n = 0;
        for (const Particle& p : cloud->particles()) {
            n += p.position.y > height ? 1 : 0;
        }
        return n;
    }
};

TEST(VehicleEffects, DustRisesBehindTheWheelsOnlyAtSpeedAndSmokeThickensWithTheThrottle) {
    StirringVehicle v;
    v.scene.t.step_seconds(1.0);
    const std::size_t idling = v.cloud->particles().size();
    EXPECT_GT(idling, 0U) << "a wisp from the exhaust at idle";
    EXPECT_EQ(v.above(2.0F), static_cast<int>(idling)) << "no dust while standing";
    DrivingInput full;
    full.throttle = 1.0F;
    v.body->hold_input(full);
    v.scene.t.step_seconds(4.0);
    v.cloud->clear();
    v.scene.t.step_seconds(0.5);
    const glm::vec3 at = v.body->object().position();
    int low_behind = 0;
    for (const Particle& p : v.cloud->particles()) {
        low_behind += p.position.y < 1.5F && p.position.z < at.z ? 1 : 0;
    }
    EXPECT_GT(low_behind, 5) << "dust behind the wheels at speed";
    EXPECT_GT(v.above(2.0F), static_cast<int>(idling)) << "more smoke with the throttle down";
}

TEST(VehicleEffects, WaterSplashesAndAFireSmokes) {
    StirringVehicle v;
    v.effects->has_exhaust = false;
    SceneObject& water = v.scene.t->create_object("Water");
    water.set_tag("water");
    water.set_position({0.0F, 1.0F, 0.0F});
    water.add_component<BoxCollider>(glm::vec3{20.0F, 4.0F, 20.0F}, true);
    v.scene.t.step_frames(3);
    EXPECT_TRUE(v.effects->in_water());
    EXPECT_GE(v.cloud->particles().size(), 30U) << "a splash as it enters";

    SceneObject& fire = v.scene.t->create_object("Fire1");
    fire.set_position({0.0F, 3.0F, 0.0F});
    fire.set_active(false);
    v.effects->fires = {&fire};
    v.scene.t.step_seconds(2.0);
    v.cloud->clear();
    v.scene.t.step_seconds(1.0);
    EXPECT_EQ(v.above(4.0F), 0) << "no smoke before it burns";
    fire.set_active(true);
    v.scene.t.step_seconds(1.0);
    EXPECT_GT(v.above(4.0F), 4) << "smoke rises over the fire";
}

}  // namespace
}  // namespace convoy
