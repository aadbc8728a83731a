#include "game/level/timer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/level/stored_progress.h"
#include "layouts/content/level_content.h"
#include "level_scene.h"
#include "platform/ui/ui_text.h"

namespace convoy {
namespace {

using testing::LevelScene;

TEST(TimerDisplay, LeadingZerosAndColons) {
    struct Case {
        int min;
        float sec;
        const char* shown;
    };
    for (const Case& c : {Case{3, 58.9F, "03:58"}, Case{2, 7.5F, "02:07"}, Case{2, 10.0F, "02:10"},
                          Case{0, 0.4F, "00:00"}, Case{0, -0.2F, "00:00"}, Case{6, 9.99F, "06:09"}}) {
        EXPECT_EQ(timer_display(c.min, c.sec), c.shown) << c.min << " " << c.sec;
    }
}

TEST(TimerCountDown, AMinuteEndsAtWholeSecondZeroAndNeverShows00) {
    int min = 3;
    float sec = 59.0F;
    std::vector<std::string> shown;
    bool out = false;
    for (int frame = 0; frame < 60 * 60 && !out; ++frame) {
        out = count_down(min, sec, 1.0F / 60.0F);
        std::string text = timer_display(min, sec);
        if (shown.empty() || shown.back() != text) {
            shown.push_back(text);
        }
    }
    EXPECT_EQ(shown.front(), "03:58");
    auto at = std::find(shown.begin(), shown.end(), "03:01");
    ASSERT_NE(at, shown.end());
    EXPECT_EQ(*(at + 1), "02:59");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "03:00"), 0);
    EXPECT_FALSE(out);  // 60 s is not yet the limit of 232 s
}

// A Timer on a level screen, with its time text and controls, and the levels' time table as
// the level screen's layout gives it.
struct Clock : LevelScene {
    Timer* timer = nullptr;
    UiText* text = nullptr;
    SceneObject* controls = nullptr;
    void build(int levelno) {
        t.prefs().set_int(progress::kLevelNo, levelno);
        load([&](Engine& e) {
            SceneObject& time = e.create_object("time");
            text = &time.add_component<UiText>();
            controls = &e.create_object("controls");
            SceneObject& holder = e.create_object("timer");
            timer = &holder.add_component<Timer>();
            timer->LevelTime.assign(kLevelTimeMinutes.begin(), kLevelTimeMinutes.end());
            timer->time = &time;
            timer->controls = controls;
        });
    }
};

struct LimitCase {
    int levelno;
    double limit_seconds;
    const char* first_display;
};
class TimerLimit : public ::testing::TestWithParam<LimitCase> {};

// The limit is (M + 1) x 58 s of running game time; the time-out shows 00:00, hides the
// controls and fails the level once.
TEST_P(TimerLimit, FailsAtItsLimitWithTheDisplayAt00_00) {
    Clock c;
    c.build(GetParam().levelno);
    c.t.step_frames(1);
    EXPECT_EQ(c.text->text, GetParam().first_display);
    c.run_until(0.0, GetParam().limit_seconds - 0.05);
    EXPECT_FALSE(c.failed());
    EXPECT_TRUE(c.controls->active_self());
    // Each minute ends on the first frame below one second: at 60 frames a second the
    // limit falls within (M + 1) frames after (M + 1) x 58 s.
    double minutes = GetParam().limit_seconds / 58.0;
    c.t.step_seconds(minutes / 60.0 + 0.05);
    EXPECT_TRUE(c.failed());
    EXPECT_EQ(c.gc->fail_reason(), FailReason::kTimeUp);
    EXPECT_FALSE(c.controls->active_self());
    EXPECT_EQ(c.text->text, "00:00");
    EXPECT_TRUE(c.timer->stopped());
    // Resuming from a pause over the fail dialog does not bring a second fail.
    c.t->time().set_time_scale(1.0);
    c.t.step_seconds(2.0);
    EXPECT_EQ(c.text->text, "00:00");
}

INSTANTIATE_TEST_SUITE_P(Levels, TimerLimit,
                         ::testing::Values(LimitCase{0, 174.0, "02:58"}, LimitCase{1, 232.0, "03:58"},
                                           LimitCase{5, 406.0, "06:58"}, LimitCase{9, 232.0, "03:58"}),
                         [](const auto& info) { return "level_" + std::to_string(info.param.levelno); });

TEST(Timer, PauseOfAnyLengthLeavesTheRemainingTime) {
    Clock c;
    c.build(1);
    c.t.step_seconds(10.0);
    std::string before = c.text->text;
    int min = c.timer->minutes();
    float sec = c.timer->sec;
    c.gc->pauseButtonPress();
    c.t.step_seconds(500.0);
    EXPECT_EQ(c.text->text, before);
    EXPECT_EQ(c.timer->minutes(), min);
    EXPECT_EQ(c.timer->sec, sec);
    c.gc->resumeButton();
    c.run_until(c.now(), 232.0 - 10.0 - 0.05);
    EXPECT_FALSE(c.failed());
    c.t.step_seconds(0.15);
    EXPECT_TRUE(c.failed());
}

TEST(Timer, WinFreezesTheDisplayWhereItStands) {
    Clock c;
    c.build(2);
    c.t.step_seconds(30.0);
    c.gc->gameWinMessage();
    std::string at_win = c.text->text;
    c.t.step_seconds(300.0);
    EXPECT_EQ(c.text->text, at_win);
    EXPECT_FALSE(c.failed());
}

TEST(Timer, LevelWithoutATimeTableEntryLogsOneLineAndLeavesForTheLevelSelection) {
    for (int levelno : {10, -1}) {
        Clock c;
        c.build(levelno);
        c.t.step_seconds(1.0);
        std::string line = "stored level " + std::to_string(levelno) +
                           " has no entry in the level time table (0 to 9); back to the level selection";
        EXPECT_EQ(c.t.log().count(line), 1U);
        EXPECT_FALSE(c.failed()) << "no fail dialog for a level that is not there";
        EXPECT_TRUE(c.gc->leaving());
        EXPECT_TRUE(c.timer->stopped());
    }
}

}  // namespace
}  // namespace convoy
