/*
 * Plays checkpoint courses to their end, mostly by sending trigger events to the vehicle and in
 * some tests by driving it through real trigger boxes. An entry pays at once and starts a timeline
 * that reveals the next zone or, after the last one, leads to the win. A collected zone leaves the
 * container at the end of the frame, so the container's first child is the next to collect. The
 * course is counted 0.6 s after start, which is why build() normally steps 0.7 s before a test
 * begins.
 */
#include "game/level/check_point_manager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/level/stored_progress.h"
#include "level_scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/animation_flags.h"
#include "platform/ui/ui_text.h"

namespace convoy {
namespace {

using testing::LevelScene;

// A level with a course of `n` checkpoints (only the first active) and a vehicle that
// carries the course, with the cash text and its animation flags.
struct Course : LevelScene {
    SceneObject* vehicle = nullptr;
    SceneObject* container = nullptr;
    CheckPointManager* course = nullptr;
    AnimationFlags* cash_anim = nullptr;
    UiText* cash_text = nullptr;

    // A `settle` below 0.6 leaves the course uncounted when build() returns. `physics_zones` adds
    // trigger boxes for tests that drive through the course; without them, entries have to be sent
    // through enter().
    void build(int n, bool physics_zones = false, double settle = 0.7) {
        load([&](Engine& e) {
            SceneObject& cash = e.create_object("cash");
            cash_text = &cash.add_component<UiText>();
            cash_anim = &cash.add_component<AnimationFlags>();
            gc->cashValue = cash_text;
            container = &e.create_object("checkPoints");
            for (int i = 0; i < n; ++i) {
                SceneObject& zone = container->create_child("cp" + std::to_string(i));
                zone.set_tag("checkPoint");
                zone.set_active(i == 0);
                if (physics_zones) {
                    // Zones stand at x = 20, 50, 80 and so on. At 40 m/s the 30 m between them
                    // take 0.75 s, longer than the 0.2 s a zone needs to be revealed.
                    zone.set_position({20.0F + 30.0F * static_cast<float>(i), 0, 0});
                    zone.add_component<BoxCollider>(glm::vec3(0.2F, 4, 4), true);
                }
            }
            vehicle = &e.create_object("truck");
            vehicle->set_tag("Vehicle");
            course = &vehicle->add_component<CheckPointManager>();
            course->textAnim = cash_anim;
        });
        t.step_seconds(settle);  // the course is counted 0.6 s after start
    }
    // The child is dereferenced unchecked, so the container must still hold a zone.
    SceneObject& next_zone() { return *container->child(0); }
    void enter(SceneObject& zone) { t->dispatch_trigger_enter(*vehicle, zone); }
    // The frame after the entry removes the collected zone, so the next call picks the following
    // one.
    void collect_next() {
        enter(next_zone());
        t.step_frames(1);
    }
    [[nodiscard]] int cash() { return t.prefs().get_int(progress::kCash); }
};

TEST(CheckPointManager, CountsTheCourseAfter0_6s) {
    Course c;
    c.build(5);
    EXPECT_EQ(c.course->course_length(), 5);
}

TEST(CheckPointManager, OneCollectionRunsOnItsTimeline) {
    Course c;
    c.build(3);
    // Taken before the entry, because this zone moves to index 0 once the first is gone.
    SceneObject* second = c.container->child(1);
    double t0 = c.now();
    c.enter(c.next_zone());
    // At once: the pick, the pay and its display, the animation, the vibration.
    EXPECT_EQ(c.cash(), 200);
    EXPECT_EQ(c.cash_text->text, "200");
    EXPECT_TRUE(c.cash_anim->get_bool("isCashAnim"));
    EXPECT_EQ(c.t.device().vibrations(), 1);
    EXPECT_TRUE(c.t.log().contains("counter = 0"));
    // 0.18 s and 0.22 s lie on either side of the reveal at 0.2 s. The cash animation outlasts the
    // reveal and is off by 0.32 s, when the checkpoint has also been counted.
    c.run_until(t0, 0.18);
    EXPECT_EQ(c.container->child_count(), 2U);  // the collected zone went at the frame's end
    EXPECT_FALSE(second->active_self());
    c.run_until(t0, 0.22);
    EXPECT_TRUE(second->active_self());
    EXPECT_TRUE(c.cash_anim->get_bool("isCashAnim"));
    EXPECT_TRUE(c.t.log().contains("spawaning"));
    c.run_until(t0, 0.32);
    EXPECT_FALSE(c.cash_anim->get_bool("isCashAnim"));
    EXPECT_EQ(c.course->counted(), 1);
}

TEST(CheckPointManager, CourseOfFiveRevealsInOrderAndWins1_9sAfterTheLast) {
    Course c;
    c.build(5);
    for (int i = 0; i < 4; ++i) {
        std::string expected = "cp" + std::to_string(i + 1);
        c.collect_next();
        // 0.3 s covers the 0.2 s reveal, so the next zone must be active before it is entered.
        c.t.step_seconds(0.3);
        ASSERT_EQ(c.next_zone().name(), expected);
        EXPECT_TRUE(c.next_zone().active_self());
        EXPECT_EQ(c.cash(), 200 * (i + 1));
        EXPECT_FALSE(c.won());
    }
    double t0 = c.now();
    c.enter(c.next_zone());
    // 1.85 s is just short of the win and 1.95 s just past it, though the course already counts as
    // complete.
    c.run_until(t0, 1.85);
    EXPECT_FALSE(c.won());
    EXPECT_TRUE(c.t.log().contains("not spawning"));
    EXPECT_TRUE(c.t.log().contains("game complete"));
    c.t.step_seconds(0.1);  // the win freezes scaled time
    EXPECT_TRUE(c.won());
    // Five checkpoints at 200 and the win's 1000 make 2000.
    EXPECT_EQ(c.cash(), 5 * 200 + 1000);
}

TEST(CheckPointManager, SingleCheckpointCourseCompletesOnItsEntry) {
    Course c;
    // The one zone is both first and last, so there is nothing to reveal and its entry pays 200
    // before the win adds 1000.
    c.build(1);
    c.collect_next();
    c.t.step_seconds(2.0);
    EXPECT_TRUE(c.won());
    EXPECT_EQ(c.cash(), 1200);
}

TEST(CheckPointManager, ZoneEnteredTwiceInOneInstantPaysAndCountsOnce) {
    Course c;
    c.build(2);
    SceneObject& zone = c.next_zone();
    c.enter(zone);
    // No frame runs between the two entries, so the zone still exists and can be reported again.
    // Pay, vibration and count must each come once.
    c.enter(zone);  // a second collider of the vehicle
    c.t.step_seconds(0.3);
    EXPECT_EQ(c.cash(), 200);
    EXPECT_EQ(c.t.device().vibrations(), 1);
    EXPECT_EQ(c.course->counted(), 1);
}

TEST(CheckPointManager, LastZoneEnteredTwiceInOneInstantWinsOnce) {
    Course c;
    c.build(1);
    SceneObject& zone = c.next_zone();
    c.enter(zone);
    c.enter(zone);
    c.t.step_seconds(2.0);
    c.t->time().set_time_scale(1.0);  // even with time running again, no second win comes
    c.t.step_seconds(3.0);
    // A win logs this line, so one occurrence together with 1200 cash rules out a second win and a
    // second payment.
    EXPECT_EQ(c.t.log().count("level no before win 0"), 1U);
    EXPECT_EQ(c.cash(), 200 + 1000);
    EXPECT_EQ(c.t.log().count("game complete"), 1U);
}

TEST(CheckPointManager, PauseHoldsTheScheduledChecksAndTheWin) {
    Course c;
    c.build(1);
    double t0 = c.now();
    c.enter(c.next_zone());
    // One second of the 1.9 s has passed, so 0.9 s remain. The ten paused seconds must not use
    // them up: at 0.85 s after resuming the win is still due, and at 0.95 s it has come.
    c.t.step_seconds(1.0);
    c.gc->pauseButtonPress();
    c.t.step_seconds(10.0);
    EXPECT_FALSE(c.won());
    c.gc->resumeButton();
    double resumed = c.now();
    c.run_until(resumed, 0.85);
    EXPECT_FALSE(c.won());
    c.t.step_seconds(0.1);
    EXPECT_TRUE(c.won());
    (void)t0;
}

// How many of the five checkpoints are collected before the finish is entered, and whether that
// must log the warning.
struct FinishCase {
    int collected;
    bool warns;
};
class FinishTooEarly : public ::testing::TestWithParam<FinishCase> {};

TEST_P(FinishTooEarly, WarnsOnlyWithMoreThanOneCheckpointLeft) {
    Course c;
    c.build(5);
    for (int i = 0; i < GetParam().collected; ++i) {
        c.collect_next();
        c.t.step_seconds(0.3);
    }
    SceneObject& finish = c.t->create_object("finish");
    finish.set_tag("Finish");
    // The cash is noted before the finish is entered, since the finish itself must pay nothing.
    // The three seconds that follow exceed the 1.9 s win delay, so a win started by the finish
    // would show.
    int cash = c.cash();
    c.enter(finish);
    c.t.step_seconds(3.0);
    EXPECT_EQ(c.t.log().contains("clear all check points first"), GetParam().warns);
    EXPECT_FALSE(c.won());
    EXPECT_EQ(c.cash(), cash);
}

// Two collected leave three and warn; four collected leave one, which is let through without a
// warning but still does not win.
INSTANTIATE_TEST_SUITE_P(Counts, FinishTooEarly, ::testing::Values(FinishCase{2, true}, FinishCase{4, false}),
                         [](const auto& info) {
                             // Gives names such as "2_collected", since googletest accepts
                             // letters, digits and underscores here.
                             return std::to_string(info.param.collected) + "_collected";
                         });

// A checkpoint entered before the course was counted counts it first: the course does not
// complete with a length of 0 but reveals the next checkpoint.
TEST(CheckPointManager, ACheckpointBeforeTheCountCountsTheCourseInsteadOfCompletingIt) {
    Course c;
    // 0.1 s ends before the count at 0.6 s. The entry then counts while the entered zone is still
    // a child of the container, so the length is 3 and not 2.
    c.build(3, false, 0.1);
    c.collect_next();
    c.t.step_seconds(3.0);
    EXPECT_EQ(c.course->course_length(), 3);
    EXPECT_EQ(c.course->counted(), 1);
    EXPECT_TRUE(c.next_zone().active_self());
    EXPECT_FALSE(c.won());
}

// Once the level has ended, won or failed (and even with time running again, as after a
// pause opened and closed over the fail dialog), no checkpoint pays and the course cannot
// complete.
TEST(CheckPointManager, NoCheckpointPaysOrCompletesTheCourseOnceTheLevelHasEnded) {
    for (const bool won : {false, true}) {
        Course c;
        c.build(2);
        won ? c.gc->gameWinMessage() : c.gc->gameFailMessage();
        // Read after the level has ended, so the win's own 1000 belongs to the baseline and a
        // checkpoint's 200 would stand out.
        const int cash = c.cash();
        c.t->time().set_time_scale(1.0);
        c.collect_next();
        c.collect_next();
        c.t.step_seconds(3.0);
        EXPECT_EQ(c.cash(), cash) << (won ? "won" : "failed");
        EXPECT_EQ(c.course->counted(), 0) << (won ? "won" : "failed");
        EXPECT_FALSE(c.t.log().contains("game complete")) << (won ? "won" : "failed");
    }
}

TEST(CheckPointManager, WaterFreezesTheVehicleAndFailsWithoutPay) {
    Course c;
    c.use_physics({0, -9.81F, 0});
    c.build(3);
    auto& body = c.vehicle->add_component<RigidBody>();
    c.vehicle->add_component<BoxCollider>();
    SceneObject& water = c.t->create_object("lake");
    water.set_tag("water");
    // No frame is stepped after this entry, so the freeze and the fail must both happen while the
    // event is handled.
    c.enter(water);
    EXPECT_TRUE(body.is_kinematic());
    EXPECT_TRUE(c.failed());
    EXPECT_EQ(c.gc->fail_reason(), FailReason::kInWater);
    EXPECT_TRUE(c.t.log().contains("game fail"));
    EXPECT_EQ(c.cash(), 0);
}

TEST(CheckPointManager, BarrierGateOpensOnEntryAndClosesOnExitAlsoReversingOut) {
    Course c;
    c.use_physics();
    c.build(1);
    SceneObject& barrier = c.t->create_object("barrier");
    barrier.set_tag("barrier");
    barrier.set_position({5, 0, 0});
    barrier.add_component<BoxCollider>(glm::vec3(2, 4, 4), true);
    auto& gate = barrier.create_child("gate").add_component<AnimationFlags>();
    auto& body = c.vehicle->add_component<RigidBody>();
    c.vehicle->add_component<BoxCollider>();
    body.set_velocity({5, 0, 0});
    c.t.step_until([&] { return c.vehicle->position().x > 4.5F; }, 5.0);
    EXPECT_TRUE(gate.get_bool("isopen"));
    EXPECT_FALSE(gate.get_bool("isclose"));
    body.set_velocity({-5, 0, 0});
    // Two seconds at -5 carry the vehicle about 10 units back from x = 4.5, out through the side
    // it entered by.
    c.t.step_seconds(2.0);
    EXPECT_FALSE(gate.get_bool("isopen"));
    EXPECT_TRUE(gate.get_bool("isclose"));
}

// On the real world: a vehicle driven at 40 m/s through thin checkpoint zones collects
// every one in order and wins.
TEST(CheckPointManager, FastVehicleCollectsARowOfRealZonesInOrderAndWins) {
    Course c;
    c.use_physics();
    c.build(4, true);
    c.vehicle->add_component<BoxCollider>(glm::vec3(1.0F));
    auto& body = c.vehicle->add_component<RigidBody>(1500.0F);
    // In a 1/60 s frame the vehicle covers 0.67 m, more than the 0.2 given for a zone's thickness.
    // It reaches the last zone, at x = 110, after about 2.75 s, so the win falls well inside the 8
    // s limit.
    body.set_velocity({40, 0, 0});
    c.t.step_until([&] { return c.won(); }, 8.0);
    EXPECT_TRUE(c.won());
    // The last of the four zones has no successor, which leaves three reveals.
    EXPECT_EQ(c.t.log().count("spawaning"), 3U);
    std::vector<std::string> counters;
    for (const auto& line : c.t.log().lines()) {
        // rfind() with position 0 matches at the start of the line alone, so this keeps the lines
        // that begin with the prefix, in log order.
        if (line.rfind("counter = ", 0) == 0) {
            counters.push_back(line);
        }
    }
    EXPECT_EQ(counters,
              (std::vector<std::string>{"counter = 0", "counter = 1", "counter = 2", "counter = 3"}));
    EXPECT_EQ(c.cash(), 4 * 200 + 1000);
}

}  // namespace
}  // namespace convoy
