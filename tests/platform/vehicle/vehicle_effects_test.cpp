/*
 * Checks the particles a vehicle stirs up: dust from its wheels, exhaust smoke, a splash in water
 * and smoke over a fire. A helper scene gives the vehicle's effects one shared particle cloud, and
 * the tests drive, step time and count what is in it. Particles are told apart by position, since
 * high ones are smoke and low ones dust, or by turning the exhaust off. Clearing the cloud before
 * a measurement leaves just what rises during it.
 */
#include "platform/vehicle/vehicle_effects.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "platform/physics/collider.h"
#include "platform/world/particle_cloud.h"
#include "platform/world/terrain.h"
#include "vehicle_test_scene.h"

namespace convoy {
namespace {

using testing::DrivingScene;

// The pointers refer to objects inside scene, so they are valid only as long as this struct lives.
struct StirringVehicle {
    DrivingScene scene;
    ParticleCloud* cloud = nullptr;
    VehicleBody* body = nullptr;
    VehicleEffects* effects = nullptr;
    // The vehicle at `at`, on the scene's ground made land (a Terrain without a road)
    // unless `lay` lays something else first.
    explicit StirringVehicle(const std::function<void(testing::DrivingScene&, Terrain&)>& lay = {},
                             glm::vec3 at = {0, 0, 0}) {
        Terrain& land = scene.t->find("ground")->add_component<Terrain>();
        // An empty function tests false, so the default leaves the plain land. The callback runs
        // before the vehicle is made, so the ground is ready when it lands.
        if (lay) {
            lay(scene, land);
        }
        cloud = &scene.t->create_object("Effects").add_component<ParticleCloud>();
        cloud->capacity = 1000;
        body = &scene.vehicle("driven", testing::six_by_six(), at);
        effects = &body->object().add_component<VehicleEffects>();
        effects->cloud = cloud;
        // Placed high enough that its puffs count as above 2 m, which keeps them apart from dust
        // below 1.5 m.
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
    // Drops what rose while the vehicle was still gathering speed, so the counts below show half a
    // second at speed.
    v.cloud->clear();
    v.scene.t.step_seconds(0.5);
    const glm::vec3 at = v.body->object().position();
    int low_behind = 0;
    for (const Particle& p : v.cloud->particles()) {
        // The vehicle drives toward +Z, so a smaller z than its own means behind it.
        low_behind += p.position.y < 1.5F && p.position.z < at.z ? 1 : 0;
    }
    EXPECT_GT(low_behind, 5) << "dust behind the wheels at speed";
    EXPECT_GT(v.above(2.0F), static_cast<int>(idling)) << "more smoke with the throttle down";
}

// What the wheels and the exhaust stir up at full throttle stays small, thin and short-lived
// beside the vehicle (a 6x6, 2.5 m wide), so that the chase view sees it through them.
TEST(VehicleEffects, DustAndExhaustStaySmallTranslucentAndShortLived) {
    StirringVehicle v;
    DrivingInput full;
    full.throttle = 1.0F;
    v.body->hold_input(full);
    float widest = 0.0F;
    float thickest = 0.0F;
    float longest = 0.0F;
    int seen = 0;
    for (int frame = 0; frame < 240; ++frame) {
        v.scene.t.step_frames(1);
        // Looks at the cloud after each frame, because short-lived puffs could come and go between
        // wider samples. A particle is therefore counted once per frame it lives, so seen is not a
        // number of separate puffs.
        for (const Particle& p : v.cloud->particles()) {
            widest = std::max(widest, ParticleCloud::drawn_size(p));
            thickest = std::max(thickest, ParticleCloud::drawn_colour(p).a);
            longest = std::max(longest, p.life);
            ++seen;
        }
    }
    ASSERT_GT(seen, 100) << "nothing was stirred up";
    EXPECT_LT(widest, 2.5F) << "a puff as wide as the vehicle";
    EXPECT_LT(thickest, 0.35F);
    EXPECT_LE(longest, 1.0F);
}

// Dust comes from what each wheel touches, not from where the vehicle is.
TEST(VehicleEffects, DustRisesOnlyFromWheelsOnLooseGround) {
    using Lay = std::function<void(testing::DrivingScene&, Terrain&)>;
    auto road = [](RoadSurface surface) -> Lay {
        // Captures the surface by value, because the returned function runs after road() has
        // ended. The road reaches from z = -50 to 400, so a vehicle starting at 0 stays on it for
        // the whole run.
        return [surface](testing::DrivingScene&, Terrain& land) {
            land.road = {{0.0F, 0.0F, -50.0F}, {0.0F, 0.0F, 400.0F}};
            land.road_width = 9.0F;
            land.road_surface = surface;
        };
    };
    struct Case {
        const char* name;
        Lay lay;
        glm::vec3 start;
        bool airborne;  // lifted high at speed before the dust is counted
        bool dust;
    };
    const Case cases[] = {
        {"on the land off any road", {}, {0, 0, 0}, false, true},
        {"on a gravel road", road(RoadSurface::kGravel), {0, 0, 0}, false, true},
        {"on an asphalt road", road(RoadSurface::kAsphalt), {0, 0, 0}, false, false},
        {"on a concrete slab lying on the land",
         [](testing::DrivingScene& scene, Terrain&) {
             SceneObject& slab = scene.t->create_object("slab");
             // The slab is 1 high and centred at -0.1, so its top is at -0.1 + 0.5 = 0.4, the
             // height at which this case starts the vehicle.
             slab.set_position({0.0F, -0.1F, 150.0F});
             slab.add_component<BoxCollider>(glm::vec3(20.0F, 1.0F, 400.0F));
         },
         {0, 0.4F, 0},
         false,
         false},
        {"in the air at speed over the land", {}, {0, 0, 0}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so no ground or particles carry over.
        StirringVehicle v(c.lay, c.start);
        v.effects->has_exhaust = false;  // what rises is dust
        DrivingInput full;
        full.throttle = 1.0F;
        v.body->hold_input(full);
        v.scene.t.step_seconds(4.0);
        // Without this, a case that expects no dust could pass just because the vehicle was too
        // slow to raise any.
        ASSERT_GT(v.body->forward_speed(), v.effects->dust_speed + 2.0F);
        if (c.airborne) {
            // Forty metres up, the vehicle falls little more than a metre during the measurement
            // and cannot touch down. The two frames after the move let the wheels lose their
            // contact before the cloud is cleared.
            v.body->object().set_position(v.body->object().position() + glm::vec3{0.0F, 40.0F, 0.0F});
            v.scene.t.step_frames(2);
        }
        v.cloud->clear();
        v.scene.t.step_seconds(0.5);
        if (c.dust) {
            EXPECT_GT(v.cloud->particles().size(), 5U);
        } else {
            EXPECT_EQ(v.cloud->particles().size(), 0U);
        }
    }
}

TEST(VehicleEffects, WaterSplashesAndAFireSmokes) {
    StirringVehicle v;
    v.effects->has_exhaust = false;
    SceneObject& water = v.scene.t->create_object("Water");
    water.set_tag("water");
    water.set_position({0.0F, 1.0F, 0.0F});
    water.add_component<BoxCollider>(glm::vec3{20.0F, 4.0F, 20.0F}, true);
    // The water is laid around the standing vehicle, so it counts as entering within a few frames,
    // and the splash comes as one burst of 30 or more.
    v.scene.t.step_frames(3);
    EXPECT_TRUE(v.effects->in_water());
    EXPECT_GE(v.cloud->particles().size(), 30U) << "a splash as it enters";

    SceneObject& fire = v.scene.t->create_object("Fire1");
    fire.set_position({0.0F, 3.0F, 0.0F});
    fire.set_active(false);
    v.effects->fires = {&fire};
    // Gives the splash time to die away before the cloud is cleared and the count without fire
    // begins.
    v.scene.t.step_seconds(2.0);
    v.cloud->clear();
    v.scene.t.step_seconds(1.0);
    // The fire sits at height 3, so particles above 4 are smoke that has risen from it. It is
    // listed in fires but inactive, and must give none until activated.
    EXPECT_EQ(v.above(4.0F), 0) << "no smoke before it burns";
    fire.set_active(true);
    v.scene.t.step_seconds(1.0);
    EXPECT_GT(v.above(4.0F), 4) << "smoke rises over the fire";
}

}  // namespace
}  // namespace convoy
