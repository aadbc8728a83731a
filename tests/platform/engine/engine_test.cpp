/*
 * Steps a test engine frame by frame and checks what scripts on its objects can observe: the order
 * of hooks, when delayed calls and sequences run, when destruction and screen loads take effect,
 * and which objects a lookup finds. The scene tests build a few objects, step a number of frames
 * or seconds, then compare a shared journal or a few counters with exact values. Helper components
 * write to those through references, so the order of entries across objects is visible too. The
 * last tests cover seeded random ranges, button holds and volume limits.
 */
#include "platform/engine/engine.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/audio.h"
#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/ui_button.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

// Writes every hook it receives to a shared journal as "<name>.<hook>".
class Journal final : public Component {
public:
    // Holds a reference to the journal, not a copy, so the vector must live until the component's
    // last hook has run. Several components may share one vector, which is what makes their
    // relative order testable.
    Journal(std::vector<std::string>& out, std::string name) : out_(out), name_(std::move(name)) {}
    void awake() override { note("awake"); }
    void on_enable() override { note("enable"); }
    void on_disable() override { note("disable"); }
    // A sequence runs at once up to its first co_await, so "seq-begin" is noted while start is
    // still running. The zero-delay call is different: it waits for a later phase of the same
    // frame.
    void start() override {
        note("start");
        invoke("delayed", 0.0, [this] { note("delayed"); });
        start_sequence(sequence());
    }
    void update() override { note("update"); }
    void late_update() override { note("late"); }
    void on_destroy() override { note("destroy"); }
    void on_trigger_enter(SceneObject& other) override { note("trigger:" + other.name()); }

private:
    // Suspends once. The part after co_await runs in the following frame, after the updates and
    // before the late updates.
    TimedSequence sequence() {
        note("seq-begin");
        co_await next_frame();
        note("seq-step");
    }
    void note(const std::string& what) { out_.push_back(name_ + "." + what); }
    std::vector<std::string>& out_;
    std::string name_;
};

TEST(Engine, LayoutIsWokenInCreationOrderAndFramesRunInOrder) {
    std::vector<std::string> j;  // outlives the engine, whose teardown still writes to it
    TestEngine t;
    // The callback only describes the layout and runs when load_screen_now(0) builds it. It
    // captures j by reference so that the check inside it sees the live journal.
    t.add_screen("s", [&](Engine& e) {
        e.create_object("a").add_component<Journal>(j, "a");
        e.create_object("b").add_component<Journal>(j, "b");
        // Nothing wakes while the layout is being built.
        EXPECT_TRUE(j.empty());
    });
    ASSERT_TRUE(t->load_screen_now(0));
    EXPECT_EQ(j, (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable"}));
    j.clear();
    t.step_frames(1);
    // Each phase finishes for all objects before the next begins: starts, updates, due delayed
    // calls, late updates. Within a phase, a comes before b because it was created first.
    EXPECT_EQ(j, (std::vector<std::string>{"a.start", "a.seq-begin", "b.start", "b.seq-begin", "a.update",
                                           "b.update", "a.delayed", "b.delayed", "a.late", "b.late"}));
    j.clear();
    t.step_frames(1);
    // Start and the delayed call don't come back in the second frame. The sequences resume in the
    // slot that the delayed calls had in the first.
    EXPECT_EQ(j, (std::vector<std::string>{"a.update", "b.update", "a.seq-step", "b.seq-step", "a.late",
                                           "b.late"}));
}

// Components with nothing to do at update and late update (here: only a start) leave the
// frame passes once seen; the others keep every call, in creation order, also when the
// passes drop or take in components between frames.
TEST(Engine, ComponentsWithNothingToDoEachFrameLeaveThePassesWithoutChangingTheOthersCalls) {
    class StartOnly final : public Component {
    public:
        explicit StartOnly(std::vector<std::string>& out) : out_(out) {}
        void start() override { out_.push_back("idle.start"); }

    private:
        std::vector<std::string>& out_;
    };
    class LateOnly final : public Component {
    public:
        explicit LateOnly(std::vector<std::string>& out) : out_(out) {}
        void late_update() override { out_.push_back("late-only.late"); }

    private:
        std::vector<std::string>& out_;
    };
    std::vector<std::string> j;
    TestEngine t;
    t->create_object("idle").add_component<StartOnly>(j);
    t->create_object("late-only").add_component<LateOnly>(j);
    t.step_frames(3);
    // Three frames give one start and three late calls. If dropping the idle component also cost
    // its neighbour a turn, the list would be shorter.
    EXPECT_EQ(j,
              (std::vector<std::string>{"idle.start", "late-only.late", "late-only.late", "late-only.late"}));
    j.clear();
    // One added later, after the idle one has left the passes, and the idle one woken anew.
    SceneObject& later = t->create_object("b");
    // The object is active and no layout is being built, so awake and enable run inside this call.
    // That puts them ahead of everything the two frames add.
    later.add_component<Journal>(j, "b");
    SceneObject& idle = *t->find("idle");
    // Switching the object off and on again must not repeat its start, so no second "idle.start"
    // appears in the list below.
    idle.set_active(false);
    idle.set_active(true);
    t.step_frames(2);
    // The late-only component was created before b, so it keeps its place ahead of b in the late
    // pass, although b joined after several frames.
    EXPECT_EQ(j, (std::vector<std::string>{"b.awake", "b.enable", "b.start", "b.seq-begin", "b.update",
                                           "b.delayed", "late-only.late", "b.late", "b.update", "b.seq-step",
                                           "late-only.late", "b.late"}));
}

}  // namespace
}  // namespace convoy

namespace convoy {
namespace {

using testing::TestEngine;

// Counts what the scheduler runs for it.
class Waiter final : public Component {
public:
    int delayed_runs = 0;
    // Raised by both scaled() and forever(), so a test that reads it should start just one of the
    // two.
    int scaled_steps = 0;
    int real_steps = 0;
    bool sequence_finished = false;

    // The argument is taken by value, so the coroutine keeps its own copy across the wait. The
    // counters are reached through this, so the sequence may not be resumed after the component is
    // gone.
    TimedSequence scaled(double s) {
        co_await wait_seconds(s);
        ++scaled_steps;
        sequence_finished = true;
    }
    TimedSequence real(double s) {
        co_await wait_realtime(s);
        ++real_steps;
    }
    // Has no end of its own and stops only when the scheduler drops it. It suspends before the
    // first count, so n frames after starting it the counter has risen by n.
    TimedSequence forever() {
        for (;;) {
            co_await next_frame();
            ++scaled_steps;
        }
    }
};

// The engine is declared first because the constructor creates the object through it. The engine
// owns both the object and the component, so the two raw pointers are dead once the object is
// destroyed.
struct Fixture {
    TestEngine t;
    Waiter* w = nullptr;
    SceneObject* object = nullptr;
    Fixture() {
        object = &t->create_object("waiter");
        w = &object->add_component<Waiter>();
    }
};

TEST(Engine, TimeScaleZeroFreezesScaledWaitsButNotRealOnes) {
    Fixture f;
    f.w->invoke("op", 1.0, [&] { ++f.w->delayed_runs; });
    f.w->start_sequence(f.w->scaled(1.0));
    f.w->start_sequence(f.w->real(1.0));
    // Set after all three waits have begun, so the scale has to act on pending waits as well as on
    // new ones.
    f.t->time().set_time_scale(0.0);
    f.t.step_seconds(5.0);
    EXPECT_EQ(f.w->delayed_runs, 0);
    EXPECT_EQ(f.w->scaled_steps, 0);
    EXPECT_EQ(f.w->real_steps, 1);
    EXPECT_DOUBLE_EQ(f.t->time().scaled_time(), 0.0);

    f.t->time().set_time_scale(1.0);
    // The five frozen seconds counted for nothing, so the whole 1.0 s is still to run: 0.5 s is
    // too early, and the second 0.5 s reaches it.
    f.t.step_seconds(0.5);
    EXPECT_EQ(f.w->delayed_runs, 0);
    f.t.step_seconds(0.5);
    EXPECT_EQ(f.w->delayed_runs, 1);
    EXPECT_EQ(f.w->scaled_steps, 1);
}

TEST(Engine, ScaledWaitEndsOnTheFrameItsTimeIsReached) {
    // 6.5 s at 60 frames per second is 390 frames, even though the clock is a float sum.
    Fixture f;
    f.w->start_sequence(f.w->scaled(6.5));
    // After 389 frames the clock reads about 6.483 s, one frame short. The 390th must end the wait
    // even if the rounded sum lands a hair below 6.5.
    f.t.step_frames(389);
    EXPECT_FALSE(f.w->sequence_finished);
    f.t.step_frames(1);
    EXPECT_TRUE(f.w->sequence_finished);
}

TEST(Engine, DelayedCallsAndSequencesEndWithTheirObject) {
    Fixture f;
    f.w->invoke("op", 0.5, [&] { ++f.w->delayed_runs; });
    f.w->start_sequence(f.w->forever());
    // Two frames are about 0.033 s, so the 0.5 s call is still pending when the object is
    // destroyed.
    f.t.step_frames(2);
    int steps = f.w->scaled_steps;
    EXPECT_GT(steps, 0);
    // A Ref turns false when its target is destroyed, which the raw pointer in the fixture can't
    // show.
    Ref<Waiter> ref(f.w);
    f.object->destroy();
    // Destruction is deferred to the end of the frame: the object lives through it.
    EXPECT_TRUE(ref);
    f.t.step_frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(f.t->scheduler().sequence_count(), 0U);
    // The callback goes through f.w, which no longer points to a live component. It must therefore
    // be dropped with its object, not run when its 0.5 s are up.
    f.t.step_seconds(1.0);
    EXPECT_EQ(f.t->scheduler().delayed_count(), 0U);
}

TEST(Engine, DeactivationStopsSequencesButDisablingTheComponentDoesNot) {
    Fixture f;
    f.w->start_sequence(f.w->forever());
    f.w->set_enabled(false);
    f.t.step_frames(3);
    EXPECT_EQ(f.w->scaled_steps, 3);
    // Going off and on with no frame in between is enough to end the sequence. Activation doesn't
    // start it again, so the count stays at 3.
    f.object->set_active(false);
    f.object->set_active(true);
    f.t.step_frames(3);
    EXPECT_EQ(f.w->scaled_steps, 3);
    EXPECT_EQ(f.t->scheduler().sequence_count(), 0U);
}

TEST(Engine, DelayedCallCanBeCancelledByName) {
    Fixture f;
    f.w->invoke("a", 0.1, [&] { ++f.w->delayed_runs; });
    // The two calls add different amounts so that the total tells them apart: 10 means only b ran,
    // 11 means both, 1 means the wrong one was cancelled.
    f.w->invoke("b", 0.1, [&] { f.w->delayed_runs += 10; });
    EXPECT_TRUE(f.w->is_invoking("a"));
    f.w->cancel_invoke("a");
    EXPECT_FALSE(f.w->is_invoking("a"));
    f.t.step_seconds(0.2);
    EXPECT_EQ(f.w->delayed_runs, 10);
}

// Notes its hooks on a shared counter so the test can see destroyed components stay quiet.
class Probe final : public Component {
public:
    // The counter lives in the test, so it can still be read after the component has been
    // destroyed.
    explicit Probe(int& updates) : updates_(updates) {}
    void update() override { ++updates_; }

private:
    int& updates_;
};

TEST(Engine, ScreenLoadsAreDeferredLastRequestWinsAndBadIndexIsRefused) {
    TestEngine t;
    int updates = 0;
    t.add_screen("zero", [&](Engine& e) { e.create_object("in-zero").add_component<Probe>(updates); });
    t.add_screen("one", [](Engine& e) { e.create_object("in-one"); });
    t.add_screen("two", [](Engine& e) { e.create_object("in-two"); });
    ASSERT_TRUE(t->load_screen_now(0));
    SceneObject& keeper = t->create_object("keeper");
    t->survive_loads(keeper);
    Ref<SceneObject> keep(&keeper);

    // True means the request was accepted, not that the screen has changed. Request 2 replaces
    // request 1, and the refused 7 leaves request 2 standing.
    EXPECT_TRUE(t->screens().load(1));
    EXPECT_TRUE(t->screens().load(2));
    EXPECT_FALSE(t->screens().load(7));
    EXPECT_TRUE(t.log().contains(
        "screen load refused: index 7 is not in the screen list (0 to 2); staying on screen 0"));
    EXPECT_EQ(t->screens().current(), 0);
    EXPECT_NE(t->find("in-zero"), nullptr);  // still here until the end of the frame
    t.step_frames(1);
    // The old screen gets its full frame before the swap, hence one update. The next frame adds
    // none, as the component went with its screen.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(t->screens().current(), 2);
    EXPECT_EQ(t->find("in-zero"), nullptr);
    EXPECT_EQ(t->find("in-one"), nullptr);
    EXPECT_NE(t->find("in-two"), nullptr);
    ASSERT_TRUE(keep);
    EXPECT_TRUE(t->survives_loads(keeper));
    t.step_frames(1);
    EXPECT_EQ(updates, 1);
}

TEST(Engine, FindSeesActiveObjectsOnly) {
    TestEngine t;
    SceneObject& parent = t->create_object("parent");
    SceneObject& child = parent.create_child("child");
    child.set_tag("Vehicle");
    child.add_component<Waiter>();
    EXPECT_EQ(t->find("child"), &child);
    EXPECT_EQ(t->find_with_tag("Vehicle"), &child);
    EXPECT_NE(t->find_component<Waiter>(), nullptr);
    // Only the parent is switched off. The child's own switch stays on, so the lookups have to
    // respect the whole chain above it.
    parent.set_active(false);
    EXPECT_EQ(t->find("child"), nullptr);
    EXPECT_EQ(t->find_with_tag("Vehicle"), nullptr);
    EXPECT_EQ(t->find_component<Waiter>(), nullptr);
    EXPECT_EQ(parent.find_child("child"), &child);  // direct lookups still see it
}

TEST(Engine, ComponentOnInactiveObjectWakesOnFirstActivation) {
    std::vector<std::string> j;  // outlives the engine, whose teardown still writes to it
    TestEngine t;
    SceneObject& o = t->create_object("late");
    // Must come before add_component: on an active object the component would wake inside that
    // call.
    o.set_active(false);
    o.add_component<Journal>(j, "late");
    EXPECT_TRUE(j.empty());
    t.step_frames(1);
    EXPECT_TRUE(j.empty());
    o.set_active(true);
    EXPECT_EQ(j, (std::vector<std::string>{"late.awake", "late.enable"}));
    t.step_frames(1);
    // Activation wakes the component at once, but start waits for the next frame, so it is the
    // third entry.
    EXPECT_EQ(j.at(2), "late.start");
}

TEST(Engine, WorldTransformFollowsParent) {
    TestEngine t;
    SceneObject& parent = t->create_object("parent");
    parent.set_position({10.0F, 0.0F, 0.0F});
    parent.set_rotation(glm::angleAxis(glm::radians(90.0F), glm::vec3(0.0F, 1.0F, 0.0F)));
    SceneObject& child = parent.create_child("child");
    child.set_local_position({0.0F, 0.0F, 1.0F});
    // A quarter turn about y takes the local offset (0, 0, 1) to (1, 0, 0). Adding the parent's 10
    // on x gives (11, 0, 0).
    glm::vec3 p = child.position();
    EXPECT_NEAR(p.x, 11.0F, 1e-5);
    EXPECT_NEAR(p.z, 0.0F, 1e-5);
    // Takes a world position, which has to be turned back into the parent's frame: here the local
    // offset becomes (0, 2, -10).
    child.set_position({0.0F, 2.0F, 0.0F});
    EXPECT_NEAR(child.position().y, 2.0F, 1e-5);
    EXPECT_NEAR(child.position().x, 0.0F, 1e-5);
}

TEST(Engine, StagedTriggerEventsReachEnabledComponentsOnly) {
    std::vector<std::string> j;  // outlives the engine, whose teardown still writes to it
    TestEngine t;
    SceneObject& car = t->create_object("car");
    auto& on = car.add_component<Journal>(j, "on");
    auto& off = car.add_component<Journal>(j, "off");
    off.set_enabled(false);
    SceneObject& zone = t->create_object("zone");
    // Drops the notes left by waking and disabling, so that only the trigger remains to compare.
    j.clear();
    t->dispatch_trigger_enter(car, zone);
    EXPECT_EQ(j, (std::vector<std::string>{"on.trigger:zone"}));
    (void)on;
}

TEST(Engine, MainThreadQueueRunsPostedWorkAtTheStartOfTheNextFrame) {
    TestEngine t;
    int runs = 0;
    t->main_thread().post([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    t.step_frames(1);
    EXPECT_EQ(runs, 1);
}

TEST(Engine, RandomRangeIsHalfOpenAndSeeded) {
    RandomSource a(42);
    RandomSource b(42);
    bool saw_min = false;
    for (int i = 0; i < 1000; ++i) {
        // Both sources must be drawn from equally often, or their streams drift apart and the
        // equality check loses its meaning. Possible values are 3, 4 and 5.
        int v = a.range(3, 6);
        EXPECT_EQ(v, b.range(3, 6));
        EXPECT_GE(v, 3);
        EXPECT_LT(v, 6);
        saw_min = saw_min || v == 3;
    }
    EXPECT_TRUE(saw_min);
    // An empty range has no value to pick and yields its lower bound.
    EXPECT_EQ(a.range(4, 4), 4);
}

TEST(UiButtonHold, HeldFromPressToReleaseOrUntilHidden) {
    TestEngine t;
    SceneObject& object = t->create_object("gas");
    auto& button = object.add_component<UiButton>();
    EXPECT_FALSE(button.held());
    ASSERT_TRUE(button.press());
    button.hold_at({0.5F, -1.0F});
    EXPECT_TRUE(button.held());
    EXPECT_EQ(button.hold_point(), glm::vec2(0.5F, -1.0F));
    EXPECT_TRUE(button.release());
    EXPECT_FALSE(button.held());
    EXPECT_EQ(button.hold_point(), glm::vec2(0.0F));

    ASSERT_TRUE(button.press());
    // No release() is called here, so deactivation itself has to end the hold.
    object.set_active(false);  // a control hidden while held lets go
    EXPECT_FALSE(button.held());
    EXPECT_FALSE(button.press()) << "a hidden button takes no press";
    EXPECT_FALSE(button.held());
}

TEST(AudioSourceVolume, ClampedAndPassedToTheBackend) {
    TestEngine t;
    auto& source = t->create_object("src").add_component<AudioSource>();
    EXPECT_EQ(source.volume(), 1.0F);
    source.set_volume(2.0F);
    EXPECT_EQ(source.volume(), 1.0F);
    source.set_volume(-1.0F);
    EXPECT_EQ(t.audio().source_volume("src"), 0.0F);
    // NaN compares false with both limits, so a plain clamp would let it through to the backend.
    source.set_volume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(source.volume(), 0.0F);
    source.set_volume(0.25F);
    EXPECT_EQ(t.audio().source_volume("src"), 0.25F);
}

}  // namespace
}  // namespace convoy
