// Menus and dialogs worked by the keyboard and a gamepad alone, in a real window under
// Xvfb: real SDL key events and SDL's virtual game controller move the focus ring and press
// the focused button; the test checks what the game decided.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app_test_kit.h"
#include "game/menus/settings_menu.h"
#include "platform/engine/driving_input.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/render/png_image.h"
#include "platform/storage/settings_store.h"
#include "platform/vehicle/vehicle_body.h"
#include "platform/window/window.h"
#include "support/xvfb_child.h"

namespace convoy {
namespace {

namespace fs = std::filesystem;
using testing::Player;
using testing::TempDir;

// Runs the whole game in a window and plays it through a queue of steps. Each test first fills a
// Player with steps, small functions that act on the window or look at the engine and return false
// while they still have to wait. Only then does play() start the run and let the player work
// through the queue, so what a step records into the test's locals is checked after the run has
// ended. The helpers set up a private directory of data, configuration and log for each test, and
// runs that share that directory see each other's saved files.
constexpr const char* kChildVariable = "CONVOY_APP_FOCUS_CHILD";
// Numbers as screens().current() reports them. The Enter test also spells them out in its expected
// list, "PlayClicked@1" and "okButtonObjectiveDialogue@5", so a change here has to be made there
// too.
constexpr int kMainMenu = 1;
constexpr int kLevelScreen = 5;
constexpr int kSettingsScreen = 7;

// A name that is not in the scene counts as not shown. A step that waits for !shown() therefore
// also passes when the dialog was never there, which is why the tests wait for the dialog's focus
// first.
bool shown(Engine& e, const std::string& name) {
    const SceneObject* o = e.find(name);
    return o != nullptr && o->active_in_hierarchy();
}

// Waits until the focus is on `name`.
Player::Step focus_on(const std::string& name) {
    // The name is captured by value, since the step runs long after focus_on() has returned.
    return [name](WindowControl& c, Engine&) { return c.focused_button() == name; };
}

// Sends the press and the release within one step. If the press is not accepted, the release is
// not sent and the step returns false.
Player::Step key(const std::string& name) {
    return [name](WindowControl& c, Engine&) { return c.push_key(name, true) && c.push_key(name, false); };
}

// A pad button held for one step, then let go: a press as the pad makes it.
void pad_press(Player& p, const std::string& button) {
    // Press and release are two separate steps, unlike key(), so the button is still down when the
    // first step ends. A test that needs it down for longer sets the button itself.
    p.then([button](WindowControl& c, Engine&) { return c.set_virtual_pad_button(button, true); });
    p.then([button](WindowControl& c, Engine&) { return c.set_virtual_pad_button(button, false); });
}

// The shipped configuration with no network ever filling an ad.
std::string config_without_ads(const TempDir& dir) {
    std::ifstream in(std::string(CONVOY_ASSETS_DIR) + "/config/default.json");
    nlohmann::json config = nlohmann::json::parse(in);
    // Only the fill figure of each network changes; the rest stays as shipped.
    for (auto& [network, figures] : config["simulation"].items()) {
        figures["fill"] = 0.0;
    }
    const fs::path file = dir.path() / "no_ads.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before its path is handed to a run.
    std::ofstream(file) << config.dump();
    return file.string();
}

// `frames` is an upper limit, as play() quits once the steps are done. 6000 frames at 30 per
// second are 200 seconds of game time. A player that gets stuck uses them up and is then caught by
// the check of done(), not by a hang.
AppOptions window_run(const TempDir& dir, int frames) {
    AppOptions o;
    o.data_dir = (dir.path() / "data").string();
    o.config_dir = (dir.path() / "config").string();
    o.log_file = (dir.path() / "log.txt").string();
    o.config_file = config_without_ads(dir);
    o.window_width = 1280;
    o.window_height = 720;
    o.window_size_given = true;
    // A screenshot run steps a fixed 1/fps per frame, as fast as the renderer draws.
    o.screenshot = (dir.path() / "last.png").string();
    o.fps = 30.0;
    o.frames = frames;
    return o;
}

// Must be called before play(): the run then finds the consent already given and opens on the main
// menu instead of the consent dialog. The file lies in the data directory that window_run() names.
void answer_consent(const TempDir& dir) {
    fs::create_directories(dir.path() / "data");
    std::ofstream(dir.path() / "data" / "prefs.json") << R"({"GDPRPolicy": 1})";
}

// Asks to quit as soon as the last step is done, or the run would go on to its frame limit. The
// player is taken by reference so that the test can ask it afterwards whether and where it got
// stuck.
testing::RunOutcome play(const AppOptions& o, Player& player) {
    return testing::run(o, [&](WindowControl& c, Engine& e) {
        player.play(c, e);
        if (player.done()) {
            e.request_quit();
        }
    });
}

// The level is the player's: the objective was confirmed, time runs, no dialog is up.
bool level_running(Engine& e) {
    const SceneObject* vehicle = e.find_with_tag("Vehicle");
    const auto* body = vehicle != nullptr ? vehicle->get_component<VehicleBody>() : nullptr;
    // The time scale tells a running level from one that a dialog holds still: the gamepad test
    // sees it at 0.0 while the objective is up. All of these must hold at once, since the level's
    // screen is already current before the player has control.
    return e.screens().current() == kLevelScreen && body != nullptr && body->player_controlled &&
           !shown(e, "ObjectiveDialogue") && !shown(e, "PauseDialog") && e.time().time_scale() == 1.0;
}

TEST(FocusWindow, EnterAloneTakesAFirstStartIntoARunningLevel) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    TempDir dir;
    Player player;
    // Starts at the opposite of what is expected, so the check at the end fails if the step that
    // sets it never ran.
    bool ring_before_keys = true;
    bool ring_after_enter = false;
    std::vector<std::string> pressed_on;
    player.then([&](WindowControl& c, Engine&) {
        if (c.focused_button() != "GDPRAgree") {
            return false;
        }
        ring_before_keys = c.focus_ring_shown();
        return true;
    });
    // Enter again and again, whatever the screen, until the level runs.
    player.then([&](WindowControl& c, Engine& e) {
        // Checked before Enter is sent, so no key reaches the level once it runs.
        if (level_running(e)) {
            return true;
        }
        // Notes a button only when it differs from the last entry, as Enter may be sent many times
        // before a screen reacts: ten tries on the main menu's Play still give one
        // "PlayClicked@1". The screen number keeps apart equal names on different screens. A
        // moment without focus is not noted, but Enter is sent all the same.
        if (!c.focused_button().empty() &&
            (pressed_on.empty() ||
             pressed_on.back() != c.focused_button() + "@" + std::to_string(e.screens().current()))) {
            pressed_on.push_back(c.focused_button() + "@" + std::to_string(e.screens().current()));
        }
        c.push_key("Return", true);
        c.push_key("Return", false);
        // Once seen, the ring stays noted, even if a later screen has none for a moment.
        ring_after_enter = ring_after_enter || c.focus_ring_shown();
        return false;
    });
    const testing::RunOutcome r = play(window_run(dir, 6000), player);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(player.done()) << r.summary.dump() << " stuck at step " << player.at()
                               << " after Enter on: " << [&] {
                                      std::string all;
                                      for (const std::string& p : pressed_on) {
                                          all += p + " ";
                                      }
                                      return all;
                                  }();
    EXPECT_FALSE(ring_before_keys) << "the ring shows before any key was used";
    EXPECT_TRUE(ring_after_enter);
    // The first Enter on screen 3 only moves the focus on, from Level1 to selectNextButton; the
    // second one leaves the screen. Hence two entries with the same number.
    EXPECT_EQ(pressed_on,
              (std::vector<std::string>{"GDPRAgree@0", "PlayClicked@1", "challengeMode@2", "Level1@3",
                                        "selectNextButton@3", "Play@4", "okButtonObjectiveDialogue@5"}));
}

TEST(FocusWindow, AGamepadWorksEveryDialogWithItsDpadStickAAndB) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    TempDir dir;
    Player p;
    std::vector<std::string> seen;
    // Makes a step that writes down where the focus is. `what` is copied into the step, while
    // `seen` is shared by all of them and has to outlive the run.
    auto note = [&seen](const std::string& what) {
        return [&seen, what](WindowControl& c, Engine&) {
            seen.push_back(what + ": " + c.focused_button());
            return true;
        };
    };
    p.then([](WindowControl& c, Engine&) { return c.attach_virtual_pad(); });
    p.then(focus_on("GDPRAgree"));
    pad_press(p, "a");
    p.then(focus_on("PlayClicked"));
    // This run starts without a stored answer, so the consent given with A has to show up in the
    // preferences before the test goes on.
    p.then([](WindowControl&, Engine& e) { return e.prefs().get_int("GDPRPolicy", -1) == 1; });
    pad_press(p, "b");  // the back key: the exit dialog
    p.then(focus_on("exitNo"));
    pad_press(p, "dpleft");
    p.then(note("dpad left on the exit dialog"));
    pad_press(p, "dpright");
    p.then(note("dpad right"));
    pad_press(p, "a");  // No: the dialog goes, the menu stays
    p.then([](WindowControl&, Engine& e) { return !shown(e, "ExitDialogue"); });
    p.then(focus_on("PlayClicked"));
    pad_press(p, "dpdown");
    p.then(note("dpad down on the main menu"));
    // Back up from feedBack to PlayClicked, so that the A after it presses Play.
    pad_press(p, "dpup");
    pad_press(p, "a");
    p.then(focus_on("challengeMode"));
    pad_press(p, "a");
    p.then(focus_on("Level1"));
    pad_press(p, "a");
    p.then(focus_on("selectNextButton"));
    pad_press(p, "a");
    p.then(focus_on("Play"));
    pad_press(p, "a");
    p.then(focus_on("okButtonObjectiveDialogue"));
    // Waits until the objective dialog has stopped time; the A that follows must set it going
    // again for level_running() to hold.
    p.then([](WindowControl&, Engine& e) { return e.time().time_scale() == 0.0; });
    pad_press(p, "a");
    p.then([](WindowControl&, Engine& e) { return level_running(e); });
    p.then(note("driving"));
    pad_press(p, "start");  // nothing to focus while driving: Start pauses
    p.then(focus_on("resumeButton"));
    // The stick held to the right for a while is one step, not a run to the end of the row.
    p.then([](WindowControl& c, Engine&) { return c.set_virtual_pad_axis("leftx", 1.0F); });
    // Does nothing but let the stick stay held for one more step. Were the held stick to repeat,
    // the focus would go past restartButton.
    p.then([](WindowControl&, Engine&) { return true; });
    p.then([](WindowControl& c, Engine&) { return c.set_virtual_pad_axis("leftx", 0.0F); });
    p.then(note("stick right on the pause dialog"));
    p.then([](WindowControl& c, Engine&) { return c.set_virtual_pad_axis("leftx", -1.0F); });
    p.then([](WindowControl& c, Engine&) { return c.set_virtual_pad_axis("leftx", 0.0F); });
    p.then(note("stick left"));
    pad_press(p, "a");
    p.then([](WindowControl&, Engine& e) { return !shown(e, "PauseDialog") && level_running(e); });
    const testing::RunOutcome r = play(window_run(dir, 6000), p);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(p.done()) << "the pad got stuck at step " << p.at();
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "dpad left on the exit dialog: exitYes",
                        "dpad right: exitNo",
                        "dpad down on the main menu: feedBack",
                        "driving: ",
                        "stick right on the pause dialog: restartButton",
                        "stick left: resumeButton",
                    }));
}

TEST(FocusWindow, TabAndArrowsMoveTheFocusToTheNearestButtonThatWayAndAClickHidesTheRing) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    TempDir dir;
    answer_consent(dir);
    // From the focus the menu opens with, each key in turn, and where the focus is then.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"Down"}, "feedBack"},
        {{"Right"}, "exitDialogueMethod"},
        {{"Down"}, "openSettings"},
        {{"Right"}, "openSettings"},  // nothing further right: the focus stays
        {{"Up"}, "exitDialogueMethod"},
        {{"Left"}, "feedBack"},
        {{"Left"}, "MoreApps"},
        {{"Down"}, "openprivacy"},
        {{"Up"}, "MoreApps"},
        {{"Up"}, "PlayClicked"},
        {{"Tab"}, "MoreApps"},
        {{"Tab", "Tab"}, "exitDialogueMethod"},
        {{"Left Shift+Tab"}, "feedBack"},
        {{"Left Shift+Tab", "Left Shift+Tab", "Left Shift+Tab"}, "openprivacy"},  // round the end
        {{"Tab"}, "PlayClicked"},
    };
    Player p;
    bool ring_at_start = true;
    std::vector<std::string> reached;
    bool ring_after_keys = false;
    bool ring_after_click = true;
    p.then([&](WindowControl& c, Engine& e) {
        if (e.screens().current() != kMainMenu || c.focused_button() != "PlayClicked") {
            return false;
        }
        ring_at_start = c.focus_ring_shown();
        return true;
    });
    // Only queues the steps; nothing is pressed until play(). After the keys of each case one more
    // step notes the focus, so `reached` gets one entry per case.
    for (const auto& [keys, expected] : cases) {
        for (const std::string& k : keys) {
            // True when the text starts with the prefix, as rfind from position 0 can match only
            // there.
            if (k.rfind("Left Shift+", 0) == 0) {
                p.then([k](WindowControl& c, Engine&) {
                    // The prefix is 11 characters long, so "Left Shift+Tab" leaves "Tab".
                    const std::string name = k.substr(11);
                    // Shift goes down before the key and up after it, so it is held for both of
                    // the key's events.
                    return c.push_key("Left Shift", true) && c.push_key(name, true) &&
                           c.push_key(name, false) && c.push_key("Left Shift", false);
                });
            } else {
                p.then(key(k));
            }
        }
        p.then([&reached](WindowControl& c, Engine&) {
            reached.push_back(c.focused_button());
            return true;
        });
    }
    p.then([&](WindowControl& c, Engine&) {
        // Read before the click is sent. The state after it is read in a step of its own, to give
        // the game time to handle the click.
        ring_after_keys = c.focus_ring_shown();
        // A click where no button is.
        c.push_mouse_button(true, {640.0F, 680.0F});
        c.push_mouse_button(false, {640.0F, 680.0F});
        return true;
    });
    p.then([&](WindowControl& c, Engine& e) {
        ring_after_click = c.focus_ring_shown();
        // Shows that the click pressed no button that leads away from the menu.
        EXPECT_EQ(e.screens().current(), kMainMenu);
        return true;
    });
    const testing::RunOutcome r = play(window_run(dir, 3000), p);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(p.done()) << "stuck at step " << p.at();
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        expected.push_back(c.second);
    }
    // Whole lists are compared, so a failure shows the full path of the focus and where it first
    // went wrong.
    EXPECT_EQ(reached, expected);
    EXPECT_FALSE(ring_at_start);
    EXPECT_TRUE(ring_after_keys);
    EXPECT_FALSE(ring_after_click);
}

TEST(FocusWindow, LeftAndRightStepTheFocusedSliderOrChoiceAndUpAndDownMoveBetweenRows) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    TempDir dir;
    answer_consent(dir);
    AppOptions o = window_run(dir, 3000);
    o.screen = kSettingsScreen;
    Player p;
    GameSettings kept;
    p.then(focus_on("MasterVolumeDown"));
    // By row: Left, Left, Right on the master volume; Down and Left on the music volume; three
    // times Down to the window size and Right there; Down to Vsync and Left to switch it off. A
    // row added to the page in between changes the number of Downs needed.
    for (const char* k :
         {"Left", "Left", "Right", "Down", "Left", "Down", "Down", "Down", "Right", "Down", "Left"}) {
        p.then(key(k));
    }
    p.then([&](WindowControl& c, Engine& e) {
        // Copied while the engine is still running, because the store is reached through the
        // engine and the checks come after the run.
        kept = e.services().find<SettingsStore>()->get();
        EXPECT_EQ(c.focused_button(), "Vsync");
        return true;
    });
    const testing::RunOutcome r = play(o, p);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(p.done()) << "stuck at step " << p.at();
    // Compared with a small tolerance, as tenths have no exact float value and the steps add up
    // their rounding.
    EXPECT_FLOAT_EQ(kept.master_volume, 0.9F);  // 1.0, two steps down, one up
    EXPECT_FLOAT_EQ(kept.music_volume, 0.7F);   // 0.8, one step down
    // The window size's next choice after 1280 x 720: the test's display is 1280 x 720, so
    // the choices wrap round to the smallest.
    EXPECT_EQ(kept.window_width, 960);
    EXPECT_EQ(kept.window_height, 540);
    EXPECT_FALSE(kept.vsync);
}

TEST(FocusWindow, APadButtonBoundOnTheSettingsScreenIsKeptAndDrivesAndABadStoredOneFallsBack) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    TempDir dir;
    answer_consent(dir);
    AppOptions o = window_run(dir, 3000);
    o.screen = kSettingsScreen;
    Player p;
    std::vector<bool> horn;
    // Reads the input that driving gets, not the stored binding, so it shows that the new button
    // takes effect in the same run.
    auto horn_now = [&horn](WindowControl&, Engine& e) {
        horn.push_back(e.services().find<DrivingInput>()->horn);
        return true;
    };
    p.then([](WindowControl& c, Engine&) { return c.attach_virtual_pad(); });
    p.then(focus_on("MasterVolumeDown"));
    p.then(key("Up"));
    p.then(focus_on("KeysTab"));
    p.then(key("Return"));
    p.then([](WindowControl&, Engine& e) { return shown(e, "KeysPage"); });
    // Down the rows to the horn's, then right to its pad slot.
    for (int i = 0; i < 6; ++i) {
        p.then(key("Down"));
    }
    p.then(key("Right"));
    p.then(focus_on("Pad_horn"));
    pad_press(p, "a");  // presses the focused slot: it waits for a pad button
    // The next button must not come before the slot waits for it, or it would act as an ordinary
    // press and bind nothing.
    p.then([](WindowControl&, Engine& e) { return e.find_component<SettingsMenu>()->waitingForPad(); });
    pad_press(p, "leftstick");
    p.then([](WindowControl& c, Engine&) { return c.set_virtual_pad_button("leftstick", true); });
    p.then(horn_now);
    // Swaps the buttons in one step: with the left stick up and X down, the horn sounds only if X
    // is still bound to it.
    p.then([](WindowControl& c, Engine&) {
        return c.set_virtual_pad_button("leftstick", false) && c.set_virtual_pad_button("x", true);
    });
    p.then(horn_now);
    p.then([](WindowControl& c, Engine&) { return c.set_virtual_pad_button("x", false); });
    testing::RunOutcome r = play(o, p);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(p.done()) << "stuck at step " << p.at();
    EXPECT_EQ(horn, (std::vector<bool>{true, false})) << "the horn on the left stick's click, no longer on X";
    std::ifstream file(dir.path() / "config" / "settings.json");
    ASSERT_TRUE(file.good());
    // Exactly one entry: the new button has replaced the old one in the file instead of joining
    // it.
    EXPECT_EQ(nlohmann::json::parse(file)["pad"]["horn"], nlohmann::json::array({"leftstick"}));

    // A stored button that is none: named in the log, and the default (A) brakes.
    std::ofstream(dir.path() / "config" / "settings.json") << R"({"pad": {"handbrake": ["zz"]}})";
    Player q;
    bool handbrake = false;
    q.then([](WindowControl& c, Engine&) { return c.attach_virtual_pad(); });
    // A is left down, so that the next step reads the handbrake while it is held.
    q.then([](WindowControl& c, Engine&) { return c.set_virtual_pad_button("a", true); });
    q.then([&](WindowControl&, Engine& e) {
        handbrake = e.services().find<DrivingInput>()->handbrake;
        return true;
    });
    r = play(o, q);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(q.done()) << "stuck at step " << q.at();
    EXPECT_TRUE(handbrake);
    std::ifstream log(dir.path() / "log.txt");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("pad.handbrake: \"zz\" is not a gamepad button"), std::string::npos)
        << text.str();
}

// The share of the pixels on the bands just outside `rect`'s top and bottom edges in the
// screenshot at `file` that have the focus ring's amber.
double ring_share_around(const std::string& file, const ScreenRect& rect) {
    const std::optional<RgbImage> image = read_png(file);
    if (!image) {
        ADD_FAILURE() << "no screenshot at " << file;
        return -1;
    }
    int amber = 0;
    int all = 0;
    for (const float y : {rect.min.y - 5.0F, rect.max.y + 5.0F}) {
        for (int x = static_cast<int>(rect.min.x) + 20; x < static_cast<int>(rect.max.x) - 20; ++x) {
            // Three bytes per pixel, row after row. In a picture 1280 wide, x 20 in row 10 starts
            // at (10 * 1280 + 20) * 3 = 38460.
            const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image->width) +
                             static_cast<std::size_t>(x)) *
                            3;
            const int r = image->pixels[at];
            const int g = image->pixels[at + 1];
            const int b = image->pixels[at + 2];
            // Red and green high, blue low: (255, 200, 0) counts, while white fails on green and
            // blue.
            amber += r > 225 && g > 170 && g < 235 && b < 60 ? 1 : 0;
            ++all;
        }
    }
    // A rect no wider than 40 pixels leaves nothing to count; the share is then 0 instead of a
    // division by zero.
    return all > 0 ? static_cast<double>(amber) / all : 0.0;
}

// The ring as drawn: around the focused button once a key moved the focus, gone after a
// click; the pause dialog shows it on Resume. With $CONVOY_FOCUS_SHOTS set the pictures are
// kept there (the documentation's are made so).
TEST(FocusWindow, TheRingIsDrawnAroundTheFocusedButtonAfterAKeyAndNotAfterAClick) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    TempDir dir;
    answer_consent(dir);
    // The screen, the button the focus opens on, the keys pressed then and where the focus
    // ends.
    struct Case {
        const char* picture;
        int screen;
        const char* opening;
        std::vector<std::string> keys;
        const char* focused;
        bool click_after;
    };
    const Case cases[] = {
        {"main_menu.png", kMainMenu, "PlayClicked", {"Down", "Up"}, "PlayClicked", false},
        {"main_menu_clicked.png", kMainMenu, "PlayClicked", {"Down", "Up"}, "PlayClicked", true},
        {"pause.png", kLevelScreen, "resumeButton", {"Right", "Left"}, "resumeButton", false},
        {"settings.png", kSettingsScreen, "MasterVolumeDown", {"Down", "Up"}, "MasterVolumeDown", false},
        {"keys.png",
         kSettingsScreen,
         "MasterVolumeDown",
         {"Up", "Return", "Down", "Down", "Right"},
         "Pad_brake",
         false},
        {"settings_keys.png", kSettingsScreen, "MasterVolumeDown", {"Up", "Return"}, "KeysTab", true},
    };
    // Each case is a run of its own with its own picture, but all share one directory, so what one
    // run saves is there for the next.
    for (const Case& c : cases) {
        AppOptions o = window_run(dir, 6000);
        o.screenshot = (dir.path() / c.picture).string();
        if (c.screen == kSettingsScreen) {
            o.screen = kSettingsScreen;
        }
        Player p;
        std::optional<ScreenRect> rect;
        bool ring = false;
        // The pause dialog needs a running level, so this case plays its way there from the main
        // menu; the settings cases start on their screen directly.
        if (c.screen == kLevelScreen) {
            p.then(focus_on("PlayClicked"));
            // Enter on each screen's forward button, into the level.
            p.then([](WindowControl& ctl, Engine& e) {
                if (level_running(e)) {
                    return true;
                }
                if (!ctl.focused_button().empty()) {
                    ctl.push_key("Return", true);
                    ctl.push_key("Return", false);
                }
                return false;
            });
            // Sent only once the level runs, where it brings up the pause dialog whose focus is
            // awaited next.
            p.then(key("Escape"));
        }
        p.then(focus_on(c.opening));
        for (const std::string& k : c.keys) {
            p.then(key(k));
        }
        if (c.click_after) {
            p.then([](WindowControl& ctl, Engine&) {
                ctl.push_mouse_button(true, {640.0F, 690.0F});
                ctl.push_mouse_button(false, {640.0F, 690.0F});
                return true;
            });
        }
        // The rect and the ring's state are taken here because the window can be asked only during
        // the run. While the focus is elsewhere the step repeats and overwrites both, so the
        // values kept belong to the expected button. After a click the focus is still there and
        // only the ring is gone.
        p.then([&](WindowControl& ctl, Engine&) {
            rect = ctl.ui_rect_of(c.focused);
            ring = ctl.focus_ring_shown();
            return ctl.focused_button() == c.focused;
        });
        const testing::RunOutcome r = play(o, p);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        ASSERT_TRUE(p.done()) << c.picture << ": stuck at step " << p.at();
        ASSERT_TRUE(rect.has_value());
        EXPECT_EQ(ring, !c.click_after) << c.picture;
        const double amber = ring_share_around(o.screenshot, *rect);
        if (c.click_after) {
            // Not a single pixel may match, whereas a drawn ring only has to fill nine tenths of
            // the two rows.
            EXPECT_EQ(amber, 0.0) << c.picture;
        } else {
            EXPECT_GT(amber, 0.9) << c.picture << ": no ring above and below " << c.focused;
        }
        // An empty value counts as not set. The directory has to exist already, since copy_file
        // does not create it, and pictures from an earlier run are overwritten.
        if (const char* keep = std::getenv("CONVOY_FOCUS_SHOTS"); keep != nullptr && *keep != '\0') {
            fs::copy_file(o.screenshot, fs::path(keep) / c.picture, fs::copy_options::overwrite_existing);
        }
    }
}

}  // namespace
}  // namespace convoy
