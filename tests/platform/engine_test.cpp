/*
 * Checks the order in which component hooks run, using two components that write to one shared
 * vector. Loading the screen wakes both; each of the two frames stepped afterwards is compared
 * entry by entry, with the vector cleared in between.
 */
#include "platform/engine.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/component.h"
#include "platform/scene_object.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

// Writes every hook it receives to a shared journal as "<name>.<hook>".
class Journal final : public Component {
public:
    Journal(std::vector<std::string>& out, std::string name) : out_(out), name_(std::move(name)) {}
    void awake() override { note("awake"); }
    void on_enable() override { note("enable"); }
    void on_disable() override { note("disable"); }
    void start() override {
        note("start");
        // A delay of zero doesn't mean at once: the call is queued and runs after this frame's
        // updates.
        invoke("delayed", 0.0, [this] { note("delayed"); });
        start_sequence(sequence());
    }
    void update() override { note("update"); }
    void late_update() override { note("late"); }
    void on_destroy() override { note("destroy"); }
    void on_trigger_enter(SceneObject& other) override { note("trigger:" + other.name()); }

private:
    TimedSequence sequence() {
        note("seq-begin");
        // The split point between frames: what comes before it runs inside start, what follows
        // runs one frame later.
        co_await next_frame();
        note("seq-step");
    }
    void note(const std::string& what) { out_.push_back(name_ + "." + what); }
    std::vector<std::string>& out_;
    std::string name_;
};

TEST(Engine, LayoutIsWokenInCreationOrderAndFramesRunInOrder) {
    TestEngine t;
    std::vector<std::string> j;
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
    // All starts come before the first update, and the delayed calls fall between the updates and
    // the late updates.
    EXPECT_EQ(j, (std::vector<std::string>{"a.start", "a.seq-begin", "b.start", "b.seq-begin", "a.update",
                                           "b.update", "a.delayed", "b.delayed", "a.late", "b.late"}));
    j.clear();
    t.step_frames(1);
    EXPECT_EQ(j, (std::vector<std::string>{"a.update", "b.update", "a.seq-step", "b.seq-step", "a.late",
                                           "b.late"}));
}

}  // namespace
}  // namespace convoy
