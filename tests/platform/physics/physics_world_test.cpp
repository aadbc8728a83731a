/*
 * Runs PhysicsWorld on a test engine and compares the resulting events, positions and query
 * results with worked-out values. World installs the physics service with a 1/60 s step and builds
 * zones (trigger boxes) and bodies (solid boxes with a RigidBody), whose PhysicsJournal logs their
 * hooks as strings in order of arrival. A test places objects, steps frames or simulated seconds,
 * then usually compares a whole journal, so a missing, doubled or reordered event fails. Overlap
 * queries need no step first: they answer for the colliders as they are at the call.
 */
#include "platform/physics/physics_world.h"

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/breakable_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

// Writes every physics event its object receives as "<hook>:<other object>".
class PhysicsJournal final : public Component {
public:
    std::vector<std::string> events;
    float last_force = 0.0F;
    void on_trigger_enter(SceneObject& other) override { events.push_back("enter:" + other.name()); }
    void on_trigger_exit(SceneObject& other) override { events.push_back("exit:" + other.name()); }
    void on_collision_enter(SceneObject& other) override { events.push_back("collide:" + other.name()); }
    void on_joint_break(float force) override {
        events.push_back("break");
        last_force = force;
    }
    // For tests where other events may be mixed in and only the number of one kind matters, such
    // as the towing test.
    [[nodiscard]] long count(const std::string& e) const {
        return std::count(events.begin(), events.end(), e);
    }
};

// A world without gravity unless a test wants it, so bodies keep the velocity they get.
struct World {
    // Declared before the world reference because members are initialised in declaration order,
    // and install needs a finished engine.
    TestEngine t;
    PhysicsWorld& world;
    explicit World(glm::vec3 gravity = glm::vec3(0.0F))
        : world(PhysicsWorld::install(t.engine(), PhysicsSettings{1.0 / 60.0, 8, gravity})) {}

    SceneObject& zone(const std::string& name, glm::vec3 at, glm::vec3 size) {
        SceneObject& o = t->create_object(name);
        o.set_position(at);
        // The flag makes the box a trigger. A zone gets no RigidBody, so it moves only when a test
        // moves it.
        o.add_component<BoxCollider>(size, true);
        o.add_component<PhysicsJournal>();
        return o;
    }
    // The default one-metre cube reaches 0.5 m from its centre, which the expected contact and
    // resting positions below build on.
    SceneObject& body(const std::string& name, glm::vec3 at, glm::vec3 size = glm::vec3(1.0F)) {
        SceneObject& o = t->create_object(name);
        o.set_position(at);
        o.add_component<BoxCollider>(size);
        o.add_component<RigidBody>(100.0F);
        o.add_component<PhysicsJournal>();
        return o;
    }
    // The lookup is dereferenced unchecked, so the object must carry a journal. zone() and body()
    // add one; objects made directly with create_object have one only if the test adds it.
    static PhysicsJournal& journal(SceneObject& o) { return *o.get_component<PhysicsJournal>(); }
};

TEST(PhysicsWorld, IsAnEngineServiceSteppedInTheFrameOrderAndHeldByThePause) {
    World w;
    ASSERT_EQ(w.t->services().find<PhysicsWorld>(), &w.world);
    SceneObject& b = w.body("car", {0, 0, 0});
    b.get_component<RigidBody>()->set_velocity({6, 0, 0});
    w.t.step_seconds(1.0);
    EXPECT_EQ(w.world.steps_run(), 60U);
    EXPECT_NEAR(b.position().x, 6.0F, 0.05F);
    // With a time scale of zero the engine still runs frames for a second, but no physics step may
    // follow: the counter stays at 60 and the car stays at 6 m.
    w.t->time().set_time_scale(0.0);
    w.t.step_seconds(1.0);
    EXPECT_EQ(w.world.steps_run(), 60U);
    EXPECT_NEAR(b.position().x, 6.0F, 0.05F);
}

// A body driven through a row of thin zones collects each one, once, in order, at any speed.
class FastBodyThroughZones : public ::testing::TestWithParam<float> {};

// Body and zone overlap along only 0.1 + 0.5 = 0.6 m of travel. A step covers 1 m at 60 m/s and 5
// m at 300 m/s, so looking for overlaps only where steps end would miss zones; the path between
// has to be swept.
TEST_P(FastBodyThroughZones, EveryZoneIsEnteredAndLeftOnceInOrder) {
    World w;
    std::vector<SceneObject*> zones;
    for (int i = 0; i < 8; ++i) {
        zones.push_back(
            &w.zone("zone" + std::to_string(i), {5.0F + 7.3F * static_cast<float>(i), 0, 0}, {0.1F, 4, 4}));
    }
    SceneObject& car = w.body("car", {0, 0, 0}, {0.5F, 0.5F, 0.5F});
    car.get_component<RigidBody>()->set_velocity({GetParam(), 0, 0});
    // The zones stand from 5 m to 5 + 7 * 7.3 = 56.1 m, so at 70 m the car has left the last one
    // and its exit is in the journal too.
    w.t.step_until([&] { return car.position().x > 70.0F; }, 30.0);

    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i) {
        expected.push_back("enter:zone" + std::to_string(i));
        expected.push_back("exit:zone" + std::to_string(i));
    }
    EXPECT_EQ(World::journal(car).events, expected);
    for (SceneObject* z : zones) {
        EXPECT_EQ(World::journal(*z).events, (std::vector<std::string>{"enter:car", "exit:car"}))
            << z->name();
    }
}

// 10 m/s stays inside a zone for some steps; 60 and 300 m/s cross a zone within one step.
INSTANTIATE_TEST_SUITE_P(Speeds, FastBodyThroughZones, ::testing::Values(10.0F, 60.0F, 300.0F),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param)) + "_m_per_s";
                         });

// A body that stays in a wide zone meanwhile still collects the thin zones it crosses within
// a step: the zone it is in already is left out of its sweeps, the others are not.
TEST(PhysicsWorld, BodyInsideAWideZoneCollectsTheThinZonesItCrosses) {
    for (const float speed : {60.0F, 300.0F}) {
        World w;
        // Spans x from -10 to 50, so the car starts inside it and leaves it after the thin zones
        // at 12.3, 22 and 31.7. That is why its enter comes first and its exit last.
        w.zone("wide", {20, 0, 0}, {60, 4, 4});
        for (int i = 0; i < 3; ++i) {
            w.zone("thin" + std::to_string(i), {12.3F + 9.7F * static_cast<float>(i), 0, 0}, {0.1F, 4, 4});
        }
        SceneObject& car = w.body("car", {0, 0, 0}, {0.5F, 0.5F, 0.5F});
        car.get_component<RigidBody>()->set_velocity({speed, 0, 0});
        w.t.step_until([&] { return car.position().x > 70.0F; }, 30.0);
        EXPECT_EQ(World::journal(car).events,
                  (std::vector<std::string>{"enter:wide", "enter:thin0", "exit:thin0", "enter:thin1",
                                            "exit:thin1", "enter:thin2", "exit:thin2", "exit:wide"}))
            << speed << " m/s";
    }
}

TEST(PhysicsWorld, BodyThatReversesOutOfAZoneGetsOneEnterAndOneExit) {
    World w;
    SceneObject& gate = w.zone("barrier", {5, 0, 0}, {2, 4, 4});
    SceneObject& car = w.body("car", {0, 0, 0});
    auto* rb = car.get_component<RigidBody>();
    rb->set_velocity({5, 0, 0});
    // The barrier spans x from 4 to 6 and the car's front is 0.5 m ahead of its centre, so they
    // touch from 3.5 on. Turning back just past 4.5 happens inside the zone, and the exit comes on
    // the side of the enter.
    w.t.step_until([&] { return car.position().x > 4.5F; }, 5.0);
    rb->set_velocity({-5, 0, 0});
    w.t.step_seconds(2.0);
    EXPECT_LT(car.position().x, 2.0F);
    EXPECT_EQ(World::journal(car).events, (std::vector<std::string>{"enter:barrier", "exit:barrier"}));
    EXPECT_EQ(World::journal(gate).events, (std::vector<std::string>{"enter:car", "exit:car"}));
}

// Whichever side leaves the world, the side that stays gets exactly one exit at once.
struct LeaveCase {
    const char* name;
    // Picks which of the two objects is handed to leave; the other one's journal is checked.
    bool zone_leaves;
    // A plain function pointer, so the lambdas in the case list must not capture anything.
    void (*leave)(SceneObject&);
};

class SideLeaves : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(SideLeaves, TheOtherSideGetsOneExit) {
    World w;
    SceneObject& zone = w.zone("zone", {0, 0, 0}, {4, 4, 4});
    SceneObject& car = w.body("car", {0, 0, 0});
    w.t.step_frames(2);
    ASSERT_EQ(World::journal(car).events, (std::vector<std::string>{"enter:zone"}));
    SceneObject& leaving = GetParam().zone_leaves ? zone : car;
    SceneObject& staying = GetParam().zone_leaves ? car : zone;
    PhysicsJournal& stays = World::journal(staying);
    // Drops the enter from the setup, so the final comparison sees only what the leaving causes.
    stays.events.clear();
    // Copied before leave runs, because the destroy cases may end the object that the reference
    // names.
    std::string gone = leaving.name();
    GetParam().leave(leaving);
    w.t.step_frames(3);
    EXPECT_EQ(stays.events, (std::vector<std::string>{"exit:" + gone}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SideLeaves,
    ::testing::Values(LeaveCase{"ZoneDestroyed", true, [](SceneObject& o) { o.destroy(); }},
                      LeaveCase{"ZoneDeactivated", true, [](SceneObject& o) { o.set_active(false); }},
                      LeaveCase{"ZoneColliderDisabled", true,
                                [](SceneObject& o) { o.get_component<BoxCollider>()->set_enabled(false); }},
                      LeaveCase{"BodyDestroyed", false, [](SceneObject& o) { o.destroy(); }},
                      LeaveCase{"BodyDeactivated", false, [](SceneObject& o) { o.set_active(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsWorld, ZoneReactivatedAroundABodyIsEnteredAgain) {
    World w;
    SceneObject& zone = w.zone("zone", {0, 0, 0}, {4, 4, 4});
    SceneObject& car = w.body("car", {0, 0, 0});
    w.t.step_frames(2);
    // Nothing moves in this test. Deactivating must end the pair with an exit; if the pair were
    // remembered, the zone's return would look like an overlap that never stopped and raise no
    // second enter.
    zone.set_active(false);
    w.t.step_frames(2);
    zone.set_active(true);
    w.t.step_frames(2);
    EXPECT_EQ(World::journal(car).events,
              (std::vector<std::string>{"enter:zone", "exit:zone", "enter:zone"}));
}

TEST(PhysicsWorld, ZonesAndStaticSceneryWithoutABodyRaiseNoTriggerEvents) {
    World w;
    SceneObject& zone = w.zone("zone", {0, 0, 0}, {4, 4, 4});
    SceneObject& rock = w.t->create_object("rock");
    // Placed at the origin, inside the zone for the whole test. With no RigidBody on either
    // object, the overlap raises nothing.
    rock.add_component<BoxCollider>(glm::vec3(1.0F));
    w.t.step_frames(5);
    EXPECT_TRUE(World::journal(zone).events.empty());
}

TEST(PhysicsWorld, ZoneMovedByGameCodeOverABodyIsEntered) {
    World w;
    SceneObject& zone = w.zone("zone", {20, 0, 0}, {2, 2, 2});
    SceneObject& car = w.body("car", {0, 0, 0});
    w.t.step_frames(2);
    EXPECT_TRUE(World::journal(car).events.empty());
    // The car is at rest, so the enter has to come from noticing that the zone moved, and within a
    // single frame.
    zone.set_position({0, 0, 0});
    w.t.step_frames(1);
    EXPECT_EQ(World::journal(car).events, (std::vector<std::string>{"enter:zone"}));
}

// Scenery is placed in the world once and again only when its object (or an ancestor)
// moves; zones on or under a body travel with it.
TEST(PhysicsWorld, SceneryAndZonesArePlacedWhereTheirObjectsAreNow) {
    struct Case {
        const char* name;
        // Builds the scene, steps it, moves something; returns the journal to check.
        std::function<PhysicsJournal&(World&)> run;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a wall moved into a body's path is hit there",
         [](World& w) -> PhysicsJournal& {
             SceneObject& car = w.body("car", {0, 0, 0});
             SceneObject& wall = w.t->create_object("wall");
             wall.set_position({0, 0, 50});
             wall.add_component<BoxCollider>(glm::vec3(10, 10, 1));
             w.t.step_frames(5);
             // The wall's near face is now at 2.5 and the car's front at 0.5, so at 5 m/s they
             // meet after 0.4 s. Had the wall stayed at 50 in the physics world, the car would hit
             // nothing in this second.
             wall.set_position({0, 0, 3});
             car.get_component<RigidBody>()->set_velocity({0, 0, 5});
             w.t.step_seconds(1.0);
             return World::journal(car);
         },
         {"collide:wall"}},
        {"a zone under a moved parent is entered where the parent put it",
         [](World& w) -> PhysicsJournal& {
             SceneObject& car = w.body("car", {0, 0, 0});
             SceneObject& gate = w.t->create_object("gate");
             gate.set_position({0, 0, 40});
             SceneObject& zone = gate.create_child("zone");
             zone.add_component<BoxCollider>(glm::vec3(2.0F), true);
             w.t.step_frames(3);
             // Only the parent is moved. The child's own local position is unchanged, so a check
             // of that alone would leave the zone at 40 and the car without an enter.
             gate.set_position({0, 0, 0});
             w.t.step_frames(1);
             return World::journal(car);
         },
         {"enter:zone"}},
        {"a zone on a moving body meets the scenery it reaches, before the body does",
         [](World& w) -> PhysicsJournal& {
             SceneObject& car = w.body("car", {0, 0, 0});
             // The car is inactive while the bumper is added, so the bumper's centre is already
             // set when the collider becomes active.
             car.set_active(false);
             auto& bumper = car.add_component<BoxCollider>(glm::vec3(0.5F), true);
             bumper.center = {0, 0, 1};
             car.set_active(true);
             SceneObject& post = w.t->create_object("post");
             post.set_position({0, 0, 6});
             post.add_component<BoxCollider>(glm::vec3(0.5F));
             auto& seen = post.add_component<PhysicsJournal>();
             car.get_component<RigidBody>()->set_velocity({0, 0, 4});
             // The bumper's front is at 1.25 and the post's near face at 5.75: 4.5 m at 4 m/s take
             // about 1.1 s. After half a second nothing has met yet. The car's own front, at 0.5,
             // arrives after about 1.3 s, so the zone's enter precedes the collision.
             w.t.step_seconds(0.5);
             EXPECT_TRUE(seen.events.empty());
             w.t.step_seconds(1.0);
             return seen;
         },
         {"enter:car", "collide:car"}},
        {"a zone on a body and a zone of the scenery meet as a pair of their own",
         [](World& w) -> PhysicsJournal& {
             SceneObject& car = w.body("car", {0, 0, 0});
             // The car now has two colliders, its solid cube and this zone. Each forms its own
             // pair with the finish zone, so the finish logs "enter:car" twice, once per collider
             // and not once per object.
             car.add_component<BoxCollider>(glm::vec3(3.0F), true);
             w.zone("finish", {0, 0, 30}, {4, 4, 4});
             w.t.step_frames(2);
             car.set_position({0, 0, 30});
             w.t.step_frames(3);
             return World::journal(*w.t->find("finish"));
         },
         {"enter:car", "enter:car"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case. The journal that run returns belongs to an object in it, so
        // the events must be compared before this scope ends.
        World w;
        EXPECT_EQ(c.run(w).events, c.expected);
    }
}

TEST(PhysicsWorld, BodyLandingOnTheGroundCollidesOnceAndFollowsPhysics) {
    World w({0, -9.81F, 0});
    SceneObject& ground = w.t->create_object("ground");
    ground.add_component<BoxCollider>(glm::vec3(50, 1, 50));
    ground.add_component<PhysicsJournal>();
    SceneObject& crate = w.body("crate", {0, 3, 0});
    w.t.step_seconds(3.0);
    EXPECT_NEAR(crate.position().y, 1.0F, 0.05F);  // resting on the ground's top at 0.5
    // The crate falls 2 m in about 0.64 s and then rests for the remaining time. The lasting
    // contact must not be reported again on later steps.
    EXPECT_EQ(World::journal(crate).events, (std::vector<std::string>{"collide:ground"}));
    EXPECT_EQ(World::journal(ground).events, (std::vector<std::string>{"collide:crate"}));
}

// Scenery and zones far from every body are kept out of Bullet's world; a body teleported
// there, or a query there, meets them as if they had always been in.
TEST(PhysicsWorld, FarSceneryAndZonesAreMetWhereverABodyOrAQueryComes) {
    World w({0, -9.81F, 0});
    SceneObject& ground = w.t->create_object("ground");
    ground.add_component<BoxCollider>(glm::vec3(50, 1, 50));
    const glm::vec3 far{6000, 0, -4000};
    SceneObject& far_ground = w.t->create_object("far ground");
    far_ground.set_position(far);
    Collider& far_solid = far_ground.add_component<BoxCollider>(glm::vec3(50, 1, 50));
    far_ground.add_component<PhysicsJournal>();
    // Spans y from 0 to 6 above the far ground. A crate put at height 3 starts inside it and is
    // still inside when it rests at 1, so no exit comes until it is taken home.
    SceneObject& far_zone = w.zone("far zone", far + glm::vec3(0, 3, 0), {6, 6, 6});
    SceneObject& crate = w.body("crate", {0, 3, 0});
    w.t.step_seconds(2.0);
    EXPECT_NEAR(crate.position().y, 1.0F, 0.05F);
    // A query far away.
    EXPECT_EQ(w.world.overlap_sphere(far, 10.0F, kAllLayers),
              (std::vector<Collider*>{&far_solid, far_zone.get_component<Collider>()}));
    w.t.step_seconds(1.0);
    // A body far away: it enters the zone and lands on the far ground.
    World::journal(crate).events.clear();
    // The journal was cleared just before, since it held the landing on the home ground. From here
    // the crate must find both the zone and the far ground, which no body had been near so far.
    crate.set_position(far + glm::vec3(0, 3, 0));
    w.t.step_seconds(2.0);
    EXPECT_NEAR(crate.position().y, far.y + 1.0F, 0.05F);
    EXPECT_EQ(World::journal(crate).events,
              (std::vector<std::string>{"enter:far zone", "collide:far ground"}));
    EXPECT_EQ(World::journal(far_ground).events, (std::vector<std::string>{"collide:crate"}));
    // Back home: out of the zone.
    crate.set_position({0, 3, 0});
    w.t.step_seconds(2.0);
    // The zone saw one visit only: the query made earlier at this place raised no event, and the
    // jump home counts as leaving.
    EXPECT_EQ(World::journal(far_zone).events, (std::vector<std::string>{"enter:crate", "exit:crate"}));
    EXPECT_NEAR(crate.position().y, 1.0F, 0.05F);
}

TEST(PhysicsWorld, ObjectMovedByGameCodeTeleportsItsBody) {
    World w({0, -9.81F, 0});
    SceneObject& crate = w.body("crate", {0, 0, 0});
    w.t.step_frames(10);
    crate.set_position({100, 50, 0});
    w.t.step_frames(1);
    EXPECT_NEAR(crate.position().x, 100.0F, 1e-3F);
    // After about ten steps of falling the crate moves some 0.03 m per step, so the tolerance has
    // room for the one step that follows the move but not for a lost teleport.
    EXPECT_NEAR(crate.position().y, 50.0F, 0.1F);
}

TEST(PhysicsWorld, KinematicBodyIsNoLongerMovedByPhysicsButStillEntersZones) {
    World w({0, -9.81F, 0});
    SceneObject& car = w.body("car", {0, 10, 0});
    w.t.step_frames(30);
    auto* rb = car.get_component<RigidBody>();
    // By now the car has fallen for half a second and has speed. Becoming kinematic must clear
    // that speed, and the position is compared exactly because physics may no longer write it at
    // all.
    rb->set_kinematic(true);
    glm::vec3 held = car.position();
    w.t.step_seconds(1.0);
    EXPECT_EQ(car.position(), held);
    EXPECT_EQ(rb->velocity(), glm::vec3(0.0F));
    // Created around a body that does not move, so the enter cannot depend on motion of either
    // side.
    w.zone("water", held, {3, 3, 3});
    w.t.step_frames(1);
    EXPECT_EQ(World::journal(car).events, (std::vector<std::string>{"enter:water"}));
}

TEST(PhysicsWorld, BodyAddedAtRunTimeToStaticSceneryMakesItFallWithItsMass) {
    World w({0, -9.81F, 0});
    SceneObject& hurdle = w.t->create_object("hurdle");
    hurdle.set_position({0, 10, 0});
    hurdle.add_component<BoxCollider>(glm::vec3(1.0F));
    w.t.step_frames(30);
    EXPECT_EQ(hurdle.position().y, 10.0F);
    auto& rb = hurdle.add_component<RigidBody>(1000.0F);
    w.t.step_frames(30);
    EXPECT_EQ(rb.mass(), 1000.0F);
    // Half a second of free fall is 0.5 * 9.81 * 0.25, about 1.2 m, which takes the hurdle from 10
    // to about 8.8. The exact comparison before the body was added shows that scenery is left
    // alone.
    EXPECT_LT(hurdle.position().y, 9.0F);
}

// A load hanging from a world anchor: past the break force the joint breaks once and
// reports a force of at least the limit; below it, it holds.
struct JointCase {
    float load_kg;
    float break_force;
    bool breaks;
};

// With gravity at 10, the load's weight in newtons is ten times its mass. 100 kg pull with 1000 N,
// which breaks limits of 500 and 990 but not 2000; 10 kg pull with 100 N and stay below 500.
class JointUnderLoad : public ::testing::TestWithParam<JointCase> {};

TEST_P(JointUnderLoad, BreaksOnceOnlyPastItsBreakForce) {
    World w({0, -10.0F, 0});
    SceneObject& cargo = w.t->create_object("cargo");
    cargo.add_component<BoxCollider>(glm::vec3(1.0F));
    cargo.add_component<RigidBody>(GetParam().load_kg);
    auto& joint = cargo.add_component<BreakableJoint>();
    // The middle of the cube's top face, so the load hangs straight down and does not swing.
    joint.anchor = {0, 0.5F, 0};
    joint.break_force = GetParam().break_force;
    PhysicsJournal& journal = cargo.add_component<PhysicsJournal>();
    w.t.step_seconds(2.0);
    if (GetParam().breaks) {
        EXPECT_EQ(journal.events, (std::vector<std::string>{"break"}));
        EXPECT_TRUE(joint.broken());
        EXPECT_GE(journal.last_force, GetParam().break_force * 0.99F);
        // The reported force may exceed the weight while the joint takes up the load, but by no
        // more than half: 1500 N for 100 kg.
        EXPECT_LE(journal.last_force, GetParam().load_kg * 10.0F * 1.5F);
        // Two seconds of free fall would be about 20 m, so this bound still passes if the joint
        // holds for a while before it breaks.
        EXPECT_LT(cargo.position().y, -5.0F);  // it fell once free
    } else {
        EXPECT_TRUE(journal.events.empty());
        EXPECT_FALSE(joint.broken());
        EXPECT_NEAR(cargo.position().y, 0.0F, 0.05F);
    }
}

INSTANTIATE_TEST_SUITE_P(Loads, JointUnderLoad,
                         ::testing::Values(JointCase{100.0F, 500.0F, true}, JointCase{100.0F, 990.0F, true},
                                           JointCase{10.0F, 500.0F, false},
                                           JointCase{100.0F, 2000.0F, false}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.load_kg)) + "kg_" +
                                    (info.param.breaks ? "breaks" : "holds") + "_" +
                                    std::to_string(info.index);
                         });

TEST(PhysicsWorld, JointBetweenTwoBodiesBreaksWhenTheyArePulledApart) {
    World w;
    SceneObject& truck = w.body("truck", {0, 0, 0});
    SceneObject& trailer = w.body("trailer", {-1.5F, 0, 0});
    auto& hitch = trailer.add_component<BreakableJoint>();
    hitch.connected_body = truck.get_component<RigidBody>();
    // Given in the trailer's own space: -1.5 + 0.75 puts the joint at x = -0.75, midway between
    // the two centres and in the gap between the boxes.
    hitch.anchor = {0.75F, 0, 0};
    hitch.break_force = 5000.0F;
    w.t.step_frames(5);
    truck.get_component<RigidBody>()->set_velocity({1, 0, 0});
    w.t.step_frames(30);
    EXPECT_FALSE(hitch.broken());
    EXPECT_GT(trailer.position().x, -1.4F);  // towed along
    // To share this speed the 100 kg trailer would have to gain about 100 m/s. Within one step
    // that takes 100 * 100 * 60 = 600,000 N, far past the limit of 5000. The earlier 1 m/s needs
    // about 3000 N by the same sum, so the hitch held.
    truck.get_component<RigidBody>()->set_velocity({200, 0, 0});
    w.t.step_frames(30);
    EXPECT_TRUE(hitch.broken());
    EXPECT_EQ(World::journal(trailer).count("break"), 1);
    // The break is reported to the object that carries the joint, not to the body it was connected
    // to.
    EXPECT_EQ(World::journal(truck).count("break"), 0);
}

TEST(PhysicsWorld, SphereOverlapFindsCollidersWithinRadiusOnMaskedLayers) {
    World w;
    auto place = [&](const std::string& name, glm::vec3 at, int layer, bool trigger) -> Collider& {
        SceneObject& o = w.t->create_object(name);
        o.set_position(at);
        o.set_layer(layer);
        return o.add_component<BoxCollider>(glm::vec3(1.0F), trigger);
    };
    Collider& near0 = place("near0", {10, 0, 0}, 0, false);
    Collider& near3 = place("near3", {0, 0, 19}, 3, false);
    Collider& zone = place("zone", {0, 5, 0}, 0, true);
    place("far", {25, 0, 0}, 0, false);
    Collider& edge = place("edge", {20.4F, 0, 0}, 0, false);  // its face at 19.9
    // Results come in the order the colliders were created, not by distance: near3 at 19 m stands
    // before the zone at 5 m. Triggers are found like solids, and a shape counts when its surface
    // is in reach even if its centre is not, as with edge.
    EXPECT_EQ(w.world.overlap_sphere({0, 0, 0}, 20.0F, kAllLayers),
              (std::vector<Collider*>{&near0, &near3, &zone, &edge}));
    // The mask has one bit per layer, so 1U << 3 selects layer 3 alone and a mask of zero selects
    // nothing.
    EXPECT_EQ(w.world.overlap_sphere({0, 0, 0}, 20.0F, 1U << 3), (std::vector<Collider*>{&near3}));
    EXPECT_EQ(w.world.overlap_sphere({0, 0, 0}, 20.0F, 0U), (std::vector<Collider*>{}));
    // A collider moved by game code is found where it is now.
    near3.object().set_position({0, 0, 30});
    EXPECT_EQ(w.world.overlap_sphere({0, 0, 0}, 20.0F, 1U << 3), (std::vector<Collider*>{}));
}

// Several solid colliders on one turned object: a query meets each piece where the object's
// pose puts it, and only the pieces it touches.
struct PieceCase {
    const char* name;
    glm::vec3 center;
    float radius;
    std::vector<int> found;  // pieces, by their index
};
class OverlapOfPieces : public ::testing::TestWithParam<PieceCase> {};

TEST_P(OverlapOfPieces, FindsThePiecesItTouchesWhereTheObjectsPosePutsThem) {
    World w;
    SceneObject& blocks = w.t->create_object("blocks");
    blocks.set_rotation(glm::angleAxis(glm::radians(90.0F), glm::vec3(0, 1, 0)));  // +x turns to -z
    std::vector<Collider*> pieces;
    for (int i = 0; i < 3; ++i) {
        auto& c = blocks.add_component<BoxCollider>(glm::vec3(1.0F));
        // Local x of 0, 5 and 10, which the object's turn puts at world z of 0, -5 and -10.
        c.center = glm::vec3(5.0F * static_cast<float>(i), 0, 0);
        pieces.push_back(&c);
    }
    w.t.step_frames(1);
    std::vector<Collider*> expected;
    for (int i : GetParam().found) {
        expected.push_back(pieces[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(w.world.overlap_sphere(GetParam().center, GetParam().radius, kAllLayers), expected);
}

// At z = -7.5 the nearest faces of pieces 1 and 2 are at -5.5 and -9.5, both 2 m away, so a radius
// of 2.2 reaches both and 1.5 neither. The query at x = 5 would find piece 1 if the rotation were
// ignored.
INSTANTIATE_TEST_SUITE_P(Queries, OverlapOfPieces,
                         ::testing::Values(PieceCase{"OneFarPiece", {0, 0, -10}, 1.0F, {2}},
                                           PieceCase{"BetweenTwoReachingBoth", {0, 0, -7.5F}, 2.2F, {1, 2}},
                                           PieceCase{"BetweenTwoReachingNeither", {0, 0, -7.5F}, 1.5F, {}},
                                           PieceCase{"WhereAnUnturnedPieceWouldBe", {5, 0, 0}, 1.0F, {}},
                                           PieceCase{"OverAll", {0, 0, -5}, 6.0F, {0, 1, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Scenery of many solid colliders on one object (the level's prop blocks) is built once
// for a run of them; each must still count from the moment it is added until it is taken.
TEST(PhysicsWorld, EachColliderOfAnObjectCountsFromItsAddingToItsTaking) {
    World w;
    SceneObject& rocks = w.t->create_object("rocks");
    auto rock = [&](SceneObject& on, float z) -> Collider& {
        auto& c = on.add_component<BoxCollider>(glm::vec3(2.0F));
        c.center = {0, 0, z};
        return c;
    };
    Collider& a = rock(rocks, 10.0F);
    Collider& b = rock(rocks, 20.0F);
    // Asked without a step in between: a collider must be found as soon as it has been added.
    EXPECT_EQ(w.world.overlap_sphere({0, 0, 20}, 0.5F, kAllLayers), (std::vector<Collider*>{&b}));
    // Another object's collider between two of them, then one more of the first.
    SceneObject& post = w.t->create_object("post");
    Collider& p = rock(post, 40.0F);
    // Added after the post's collider has interrupted the run of this object's pieces. It must
    // still be reported as a piece of rocks, next to b, and p must stay with the post.
    Collider& c = rock(rocks, 30.0F);
    EXPECT_EQ(w.world.overlap_sphere({0, 0, 25}, 6.0F, kAllLayers), (std::vector<Collider*>{&b, &c}));
    EXPECT_EQ(w.world.overlap_sphere({0, 0, 40}, 0.5F, kAllLayers), (std::vector<Collider*>{&p}));
    // The first two taken away: a body goes through where they stood and meets the third.
    a.set_enabled(false);
    b.set_enabled(false);
    // The sphere reaches from 9 to 21, where it would touch both a and b, so an empty result shows
    // that both are gone.
    EXPECT_EQ(w.world.overlap_sphere({0, 0, 15}, 6.0F, kAllLayers), (std::vector<Collider*>{}));
    SceneObject& car = w.body("car", {0, 0, 0});
    car.get_component<RigidBody>()->set_velocity({0, 0, 20});
    w.t.step_seconds(2.0);
    EXPECT_EQ(World::journal(car).events, (std::vector<std::string>{"collide:rocks"}));
    // The remaining piece has its near face at 29 and the car's front is 0.5 m ahead of its
    // centre, so the car is stopped near 28.5, after about 1.4 s. Passing 25 shows that nothing
    // held it at 10 or 20.
    EXPECT_LT(car.position().z, 29.0F);
    EXPECT_GT(car.position().z, 25.0F);
}

TEST(PhysicsWorld, CollidersEnabledBeforeTheWorldIsInstalledAreTakenIn) {
    TestEngine t;
    SceneObject& zone = t->create_object("zone");
    zone.add_component<BoxCollider>(glm::vec3(4.0F), true);
    SceneObject& car = t->create_object("car");
    car.add_component<BoxCollider>(glm::vec3(1.0F));
    car.add_component<RigidBody>();
    auto& journal = car.add_component<PhysicsJournal>();
    // Installed last on purpose: the colliders and the body are already active, so install has to
    // pick up what exists instead of relying on being told as they are enabled.
    PhysicsWorld::install(t.engine(), PhysicsSettings{1.0 / 60.0, 8, glm::vec3(0.0F)});
    t.step_frames(2);
    EXPECT_EQ(journal.events, (std::vector<std::string>{"enter:zone"}));
}

TEST(PhysicsWorld, HookThatDeactivatesTheOtherZoneOfTheSameStepSkipsItsEnter) {
    World w;
    SceneObject& a = w.zone("a", {0, 0, 0}, {4, 4, 4});
    SceneObject& b = w.zone("b", {0, 0, 0}, {4, 4, 4});
    // The body hides zone b as soon as it enters zone a.
    struct Hider final : Component {
        // Not owned. The test sets it right after adding the component and before any step, so the
        // hook does not meet a null pointer.
        SceneObject* target = nullptr;
        void on_trigger_enter(SceneObject& other) override {
            if (other.name() == "a") {
                // Both zones cover the same space, so their enters fall due in the same step.
                // Hiding b while the enter for a is being delivered must cancel the one still
                // waiting, for the car and for b alike, and no exit may follow for an enter that
                // was never reported.
                target->set_active(false);
            }
        }
    };
    SceneObject& car = w.body("car", {0, 0, 0});
    car.add_component<Hider>().target = &b;
    w.t.step_frames(3);
    EXPECT_EQ(World::journal(car).events, (std::vector<std::string>{"enter:a"}));
    EXPECT_TRUE(World::journal(b).events.empty());
    (void)a;
}

}  // namespace
}  // namespace convoy
