/*
 * Drives a PointerTracker by hand, without a window or real events, to pin down how pointers hold
 * buttons. A down ties a pointer to a button and to the rectangle it was pressed in, moves of that
 * pointer shift the button's hold point, and an up lets go. The tracker's decisions reach the
 * buttons through the callback in Pad, and the handlers bound there write the journal. The tests
 * compare that journal as a whole, so a release that is missing, doubled or out of order fails
 * them.
 */
#include "platform/window/pointer_tracker.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/scene_object.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

// Both rectangles are 200 wide and 100 high, with centres at (200, 250) and (1000, 250). Pad's
// buttons have no UiRect, so the tests hand one of these over with each down.
const ScreenRect kLeftRect{{100.0F, 200.0F}, {300.0F, 300.0F}};
const ScreenRect kRightRect{{900.0F, 200.0F}, {1100.0F, 300.0F}};

// Buttons that write their presses and releases in one journal, with the hold point their
// pressed handler saw.
struct Pad {
    // Declared first and so destroyed last: the tracker, which may still point at a button, goes
    // before the engine that owns the objects.
    TestEngine t;
    std::vector<std::string> journal;
    PointerTracker tracker{[](UiButton& b, bool press) { press ? b.press() : b.release(); }};

    UiButton& button(const std::string& name) {
        auto& b = t->create_object(name).add_component<UiButton>();
        // The hold point is read inside the handler, because a read after down() returns could not
        // tell whether it was set before the press or after it. The handlers keep the address of
        // this Pad, so a Pad must stay where it was made.
        b.bind_pressed([this, &b, name] {
            const glm::vec2 p = b.hold_point();
            // std::to_string writes a float with six decimals, which is why the expected entries
            // read "-1.000000,1.000000".
            journal.push_back("press " + name + " " + std::to_string(p.x) + "," + std::to_string(p.y));
        });
        b.bind_released([this, name] { journal.push_back("release " + name); });
        return b;
    }
};

TEST(PointerTracker, HoldPointRunsFromMinusOneToOneAcrossTheRect) {
    struct Case {
        glm::vec2 point;
        glm::vec2 expected;
    };
    // Expected values are the offset from the centre divided by half the size. For (150, 275) that
    // is (150 - 200) / 100 = -0.5 and (275 - 250) / 50 = 0.5. Points outside are not clamped: x =
    // 400 gives 2.
    const std::array<Case, 6> cases{{
        {{200.0F, 250.0F}, {0.0F, 0.0F}},    // centre
        {{100.0F, 200.0F}, {-1.0F, -1.0F}},  // top-left corner
        {{300.0F, 300.0F}, {1.0F, 1.0F}},    // bottom-right corner
        {{150.0F, 275.0F}, {-0.5F, 0.5F}},
        {{400.0F, 250.0F}, {2.0F, 0.0F}},  // dragged out to the right by a width
        {{200.0F, 150.0F}, {0.0F, -2.0F}},
    }};
    for (const Case& c : cases) {
        const glm::vec2 got = hold_point_in(kLeftRect, c.point);
        EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.point.x << "," << c.point.y;
        EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.point.x << "," << c.point.y;
    }
    // An axis without extent gives the centre, not a division by zero.
    const glm::vec2 flat = hold_point_in(ScreenRect{{10.0F, 10.0F}, {10.0F, 30.0F}}, {50.0F, 30.0F});
    // The x axis has no width and gives 0 although the point lies 40 to the right, while y still
    // counts: (30 - 20) / 10 = 1.
    EXPECT_EQ(flat, (glm::vec2{0.0F, 1.0F}));
}

TEST(PointerTracker, TwoPointersHoldTwoButtonsAndEachUpReleasesItsOwn) {
    const PointerId mouse = PointerId::the_mouse();
    const PointerId finger = PointerId::touch(7, 0);
    const PointerId other_finger = PointerId::touch(7, 1);
    // Differs from `finger` in the first number alone, so a tracker that compared just the second
    // would take the two for one pointer.
    const PointerId same_finger_other_screen = PointerId::touch(8, 0);
    struct Case {
        PointerId first;
        PointerId second;
        bool first_up_first;
    };
    const std::array<Case, 4> cases{{
        {finger, other_finger, true},
        {finger, other_finger, false},
        {mouse, finger, false},
        {finger, same_finger_other_screen, true},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_up_first ? "first up first" : "second up first");
        Pad pad;
        UiButton& gas = pad.button("Gas");
        UiButton& left = pad.button("Left");
        pad.tracker.down(c.first, &gas, kRightRect, {1000.0F, 250.0F});
        pad.tracker.down(c.second, &left, kLeftRect, {200.0F, 250.0F});
        EXPECT_TRUE(gas.held());
        EXPECT_TRUE(left.held());
        EXPECT_TRUE(pad.tracker.holds(gas));
        EXPECT_TRUE(pad.tracker.holds(left));

        pad.tracker.up(c.first_up_first ? c.first : c.second);
        UiButton& still = c.first_up_first ? left : gas;
        UiButton& let_go = c.first_up_first ? gas : left;
        EXPECT_TRUE(still.held());
        EXPECT_FALSE(let_go.held());
        EXPECT_FALSE(pad.tracker.holds(let_go));

        pad.tracker.up(c.first_up_first ? c.second : c.first);
        EXPECT_FALSE(still.held());
        EXPECT_EQ(pad.tracker.holding(), 0U);
        const std::string first_release = c.first_up_first ? "release Gas" : "release Left";
        const std::string second_release = c.first_up_first ? "release Left" : "release Gas";
        // The presses keep the order of the downs in all cases; the releases follow the order of
        // the ups.
        EXPECT_EQ(pad.journal,
                  (std::vector<std::string>{"press Gas 0.000000,0.000000", "press Left 0.000000,0.000000",
                                            first_release, second_release}));
    }
}

TEST(PointerTracker, HoldPointIsSetBeforeThePressAndFollowsOnlyItsPointer) {
    Pad pad;
    UiButton& wheel = pad.button("Wheel");
    const PointerId finger = PointerId::touch(1, 3);
    pad.tracker.down(finger, &wheel, kLeftRect, {100.0F, 300.0F});
    EXPECT_EQ(pad.journal, std::vector<std::string>{"press Wheel -1.000000,1.000000"});

    // A move carries no rectangle: the point is measured in the one given at the down, so (300,
    // 200) is its top-right corner.
    pad.tracker.move(finger, {300.0F, 200.0F});
    EXPECT_EQ(wheel.hold_point(), (glm::vec2{1.0F, -1.0F}));
    pad.tracker.move(finger, {500.0F, 250.0F});  // dragged off the wheel
    EXPECT_EQ(wheel.hold_point(), (glm::vec2{3.0F, 0.0F}));
    EXPECT_TRUE(wheel.held());
    // Pointers that hold nothing move and lift without touching it.
    pad.tracker.move(PointerId::the_mouse(), {100.0F, 200.0F});
    // This pointer and the one lifted next each share one number with the holding finger, touch(1,
    // 3), and must still count as strangers.
    pad.tracker.move(PointerId::touch(1, 4), {100.0F, 200.0F});
    pad.tracker.up(PointerId::touch(2, 3));
    EXPECT_EQ(wheel.hold_point(), (glm::vec2{3.0F, 0.0F}));
    EXPECT_TRUE(wheel.held());

    pad.tracker.up(finger);  // released off the wheel all the same
    EXPECT_FALSE(wheel.held());
    EXPECT_EQ(pad.journal.back(), "release Wheel");
    pad.tracker.move(finger, {200.0F, 250.0F});
    pad.tracker.up(finger);
    EXPECT_EQ(pad.journal.size(), 2U);
}

TEST(PointerTracker, SecondPointerOnAHeldButtonKeepsItHeldUntilTheLastLetsGo) {
    Pad pad;
    UiButton& wheel = pad.button("Wheel");
    const PointerId a = PointerId::touch(1, 0);
    const PointerId b = PointerId::touch(1, 1);
    pad.tracker.down(a, &wheel, kLeftRect, {100.0F, 250.0F});
    pad.tracker.down(b, &wheel, kLeftRect, {250.0F, 250.0F});
    EXPECT_EQ(pad.journal.size(), 1U) << "the second finger presses no second time";
    // The second finger's move must be remembered though the button does not show it yet. Once the
    // first finger lifts, the hold point becomes 1, from x = 300, and not the 0.5 of the place
    // where the second finger came down.
    pad.tracker.move(b, {300.0F, 250.0F});
    EXPECT_EQ(wheel.hold_point(), (glm::vec2{-1.0F, 0.0F})) << "the first finger steers";

    pad.tracker.up(a);
    EXPECT_TRUE(wheel.held());
    EXPECT_EQ(wheel.hold_point(), (glm::vec2{1.0F, 0.0F})) << "the finger left on it takes over";
    pad.tracker.move(b, {200.0F, 250.0F});
    EXPECT_EQ(wheel.hold_point(), (glm::vec2{0.0F, 0.0F}));

    pad.tracker.up(b);
    EXPECT_FALSE(wheel.held());
    EXPECT_EQ(pad.journal, (std::vector<std::string>{"press Wheel -1.000000,0.000000", "release Wheel"}));
}

TEST(PointerTracker, LostUpsAndLostInputReleaseWhatWasHeld) {
    Pad pad;
    UiButton& gas = pad.button("Gas");
    UiButton& brake = pad.button("Brake");
    UiButton& horn = pad.button("Horn");
    const PointerId mouse = PointerId::the_mouse();
    // A second down without the up between: the first button is let go first.
    pad.tracker.down(mouse, &gas, kLeftRect, {200.0F, 250.0F});
    pad.tracker.down(mouse, &brake, kRightRect, {1000.0F, 250.0F});
    EXPECT_FALSE(gas.held());
    EXPECT_TRUE(brake.held());
    // A down on nothing holds nothing (and lets go of what the pointer held).
    pad.tracker.down(mouse, nullptr, {}, {5.0F, 5.0F});
    EXPECT_FALSE(brake.held());
    EXPECT_EQ(pad.tracker.holding(), 0U);

    pad.tracker.down(mouse, &gas, kLeftRect, {200.0F, 250.0F});
    pad.tracker.down(PointerId::touch(1, 0), &horn, kRightRect, {1000.0F, 250.0F});
    // Two fingers share the horn, so release_all() has to release it once and not once per
    // pointer.
    pad.tracker.down(PointerId::touch(1, 1), &horn, kRightRect, {1000.0F, 250.0F});
    pad.journal.clear();
    pad.tracker.release_all();
    EXPECT_EQ(pad.journal, (std::vector<std::string>{"release Gas", "release Horn"}));
    EXPECT_FALSE(gas.held());
    EXPECT_FALSE(horn.held());
    // The ups that come later find nothing to release.
    pad.tracker.up(mouse);
    pad.tracker.up(PointerId::touch(1, 0));
    EXPECT_EQ(pad.journal.size(), 2U);
}

TEST(PointerTracker, ButtonGoneWhileHeldIsForgottenWithoutARelease) {
    Pad pad;
    UiButton& gas = pad.button("Gas");
    UiButton& brake = pad.button("Brake");
    const PointerId a = PointerId::touch(1, 0);
    const PointerId b = PointerId::touch(1, 1);
    pad.tracker.down(a, &gas, kLeftRect, {200.0F, 250.0F});
    pad.tracker.down(b, &brake, kRightRect, {1000.0F, 250.0F});
    gas.object().destroy();
    // The object is gone from the engine after this frame, as the find below confirms. The tracker
    // must then drop its entry for Gas: the later move and up of `a` may not reach the destroyed
    // button.
    pad.t.step_frames(1);
    ASSERT_EQ(pad.t->find("Gas"), nullptr);
    pad.tracker.move(a, {250.0F, 250.0F});
    pad.tracker.up(a);
    pad.tracker.release_all();
    EXPECT_EQ(pad.journal, (std::vector<std::string>{"press Gas 0.000000,0.000000",
                                                     "press Brake 0.000000,0.000000", "release Brake"}));
}

}  // namespace
}  // namespace convoy
