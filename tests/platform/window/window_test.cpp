/*
 * Opens real windows with run_window() and checks what they draw and how they pass input to the
 * game. A test fills a WindowOptions, and its before_frame callback plays a script keyed on
 * frames_run(): it pushes mouse, finger, key or focus events through the WindowControl and samples
 * state between frames. Events pushed before a frame take effect after the callback returns, so a
 * script reads their result in a later call. When the run ends, the tests compare journals stamped
 * with engine frames, or read back the screenshot and look at its pixels.
 */
#include "platform/window/window.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ad_sdks/ad_surface.h"
#include "platform/ad_sdks/admob_sdk.h"
#include "platform/engine/driving_input.h"
#include "platform/engine/scene_object.h"
#include "platform/render/ad_card.h"
#include "platform/render/png_image.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_text.h"
#include "platform/window/toy_scene.h"
#include "platform/world/minimap.h"
#include "support/image_compare.h"
#include "support/test_engine.h"
#include "support/xvfb_child.h"

// Libraries that SDL and Mesa load at run time stay loaded to the end of the test program,
// so that LeakSanitizer can name them in its report and lsan_window.supp can match them.
extern "C" int dlclose(void* /*handle*/) {
    // Returning 0 reports success, so callers carry on as if the library had been unloaded.
    return 0;
}

namespace convoy {
namespace {

// A pixel counts as different when its channels differ by more than this, summed.
constexpr int kSmallDifference = 24;

using testing::TestEngine;

// The window tests draw for real. Each one runs again in a child process of this test
// program under Xvfb (xvfb-run, Mesa's software renderer), so that they neither need nor
// disturb a desktop; the child is marked by this variable. Without xvfb-run they run on
// $DISPLAY, and without either they are skipped.
constexpr const char* kChildVariable = "CONVOY_WINDOW_TEST_CHILD";

// Stands as the first statement of each test here, before an engine or a window is made.
#define CONVOY_DRAW_UNDER_A_DISPLAY() CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable)

// The process id keeps test processes that run side by side from writing the same file. Within one
// process the same stem gives the same path, so pictures that are needed together take different
// stems.
std::string temp_png(const std::string& stem) {
    return ::testing::TempDir() + "/" + stem + "-" + std::to_string(::getpid()) + ".png";
}

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// Pixels lie row by row from the top, three bytes each, without padding. In a picture 1280 wide,
// (900, 100) starts at byte (100 * 1280 + 900) * 3 = 386700. The point must lie inside the image,
// since the index is used as it is.
Rgb pixel(const RgbImage& image, int x, int y) {
    const auto i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) *
        3U;
    return Rgb{image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
}

TEST(Window, ToySceneShowsItsObjectsAndUi) {
    CONVOY_DRAW_UNDER_A_DISPLAY();
    const std::string empty_path = temp_png("empty");
    const std::string scene_path = temp_png("toy");
    {
        // An engine without objects gives the picture of a bare window, the baseline that the toy
        // scene is compared with further down.
        TestEngine empty;
        WindowOptions options;
        options.frames = 5;
        options.screenshot = empty_path;
        options.max_fps = 0;
        ASSERT_EQ(run_window(empty.engine(), options), 0) << empty.log().lines().size();
    }
    TestEngine t;
    build_toy_scene(t.engine());
    WindowOptions options;
    options.frames = 20;
    options.screenshot = scene_path;
    options.max_fps = 0;
    std::optional<ScreenRect> button;
    // The rectangle can be asked for while the window runs, so it is copied out here; the value
    // from the last frame remains for the checks after the run.
    options.before_frame = [&](WindowControl& control) { button = control.ui_rect_of("PlayButton"); };
    ASSERT_EQ(run_window(t.engine(), options), 0);

    const auto empty = read_png(empty_path);
    const auto scene = read_png(scene_path);
    ASSERT_TRUE(empty.has_value());
    ASSERT_TRUE(scene.has_value());
    // The fixed sample points and the button's expected edges below hold for a 1280 by 720
    // picture, so a different size stops the test here.
    ASSERT_EQ(scene->width, 1280);
    ASSERT_EQ(scene->height, 720);
    ASSERT_EQ(empty->width, scene->width);

    // Not a blank frame: many colours, and far from one flat colour.
    std::set<int> colours;
    // A copy of the picture that the loop paints over with the colour of its top-left corner.
    // Comparing the two tells what share of the picture differs from that single colour.
    RgbImage flat = *scene;
    const Rgb corner = pixel(*scene, 0, 0);
    for (std::size_t i = 0; i + 2 < scene->pixels.size(); i += 3) {
        // Packs the three channels into one number, so the size of the set is the count of
        // distinct colours.
        colours.insert(scene->pixels[i] << 16 | scene->pixels[i + 1] << 8 | scene->pixels[i + 2]);
        flat.pixels[i] = static_cast<std::uint8_t>(corner.r);
        flat.pixels[i + 1] = static_cast<std::uint8_t>(corner.g);
        flat.pixels[i + 2] = static_cast<std::uint8_t>(corner.b);
    }
    EXPECT_GT(colours.size(), 500U);
    EXPECT_GT(testing::share_different(*scene, flat, kSmallDifference), 0.5);
    // The scene's objects cover much of what an empty scene leaves as sky.
    EXPECT_GT(testing::share_different(*scene, *empty, kSmallDifference), 0.3);

    // The sky is blue above, the ground green below the horizon on the side of the road.
    const Rgb sky = pixel(*scene, 900, 100);
    EXPECT_GT(sky.b, sky.r);
    const Rgb grass = pixel(*scene, 1200, 400);
    EXPECT_GT(grass.g, grass.r);
    EXPECT_GT(grass.g, grass.b);
    // The orange button sits where its UiRect puts it (bottom centre).
    ASSERT_TRUE(button.has_value());
    // The left edge lies 150 pixels left of the middle (640 - 150 = 490), and the bottom edge 40
    // above the window's lower edge (720 - 40 = 680).
    EXPECT_NEAR(button->min.x, 490.0F, 1.0F);
    EXPECT_NEAR(button->max.y, 680.0F, 1.0F);
    // Samples 20 pixels in from the button's lower-left corner, at about (510, 660). Orange shows
    // as red above green above blue.
    const Rgb face =
        pixel(*scene, static_cast<int>(button->min.x) + 20, static_cast<int>(button->max.y) - 20);
    EXPECT_GT(face.r, 150);
    EXPECT_GT(face.r, face.g);
    EXPECT_GT(face.g, face.b);
    std::filesystem::remove(empty_path);
    std::filesystem::remove(scene_path);
}

// The instruments that look the same from frame to frame are drawn from pictures of
// themselves (layers); one whose look changes must be drawn anew, not from its old picture.
// Each case changes one look mid-run and then holds it: the last frame must show what a run
// that showed the new look from the start shows.
TEST(Window, AnInstrumentThatChangesIsDrawnAsItLooksNow) {
    CONVOY_DRAW_UNDER_A_DISPLAY();
    // One engine with a text on a panel, a minimap and a steering wheel. The pointers lead to
    // components and an object that the engine owns, so they are good for as long as this Hud
    // lives. Each run gets a Hud of its own, so no change carries over into the next picture.
    struct Hud {
        TestEngine t;
        UiText* label = nullptr;
        UiImage* panel = nullptr;
        Minimap* map = nullptr;
        SceneObject* wheel = nullptr;
        Hud() {
            SceneObject& box = t->create_object("Box");
            box.add_component<UiRect>(glm::vec2{0.5F}, glm::vec2{-300.0F, 0.0F}, glm::vec2{300.0F, 160.0F});
            panel = &box.add_component<UiImage>("panel");
            label = &box.add_component<UiText>("Cash 120");
            SceneObject& course = t->create_object("Map");
            course.add_component<UiRect>(glm::vec2{0.5F}, glm::vec2{300.0F, 0.0F}, glm::vec2{300.0F, 300.0F});
            course.add_component<UiImage>("minimap");
            map = &course.add_component<Minimap>();
            map->road = {
                {0.0F, 0.0F, 0.0F}, {0.0F, 0.0F, 200.0F}, {150.0F, 0.0F, 200.0F}, {150.0F, 0.0F, 400.0F}};
            map->checkpoints = {{0.0F, 0.0F, 100.0F}, {80.0F, 0.0F, 200.0F}, {150.0F, 0.0F, 300.0F}};
            map->show_vehicle = true;
            wheel = &t->create_object("Wheel");
            wheel->add_component<UiRect>(glm::vec2{0.5F}, glm::vec2{0.0F, -180.0F},
                                         glm::vec2{240.0F, 240.0F});
            wheel->add_component<UiImage>("steering_wheel");
        }
    };
    struct Case {
        std::string name;
        // Applied in two ways: in the middle of a run on one Hud, and before the run on another.
        // Both must end in the same picture.
        std::function<void(Hud&)> change;
    };
    const std::vector<Case> cases{
        {"a text", [](Hud& h) { h.label->text = "Cash 2480"; }},
        {"a text gone, and with it its image",
         [](Hud& h) {
             h.label->text.clear();
             h.panel->set_enabled(false);
         }},
        {"a colour",
         [](Hud& h) {
             h.panel->color = glm::vec4{1.0F, 0.3F, 0.3F, 1.0F};
         }},
        {"the checkpoints still to take",
         [](Hud& h) {
             // The two changes belong together: with the first entry erased, the list starts at
             // what was the second checkpoint, so its numbering starts at 2.
             h.map->checkpoints.erase(h.map->checkpoints.begin());
             h.map->first_number = 2;
         }},
        {"the map's frame, moved by the vehicle off the course",
         [](Hud& h) {
             // The road runs from x = 0 to x = 150, so x = -300 puts the vehicle well outside the
             // course.
             h.map->vehicle = {-300.0F, 0.0F, 0.0F};
         }},
        {"a steering wheel's turn",
         [](Hud& h) {
             // 0.7 radians, about 40 degrees, around the axis that points out of the screen.
             h.wheel->set_local_rotation(glm::angleAxis(0.7F, glm::vec3{0.0F, 0.0F, 1.0F}));
         }},
    };
    // Runs ten frames and keeps the picture of the last. With a change given, frames 0 to 4 show
    // the old look, long enough for a stored picture of it to exist, and frames 5 to 9 show the
    // new one. An empty function means no change, which is why it is tested before the call.
    auto shoot = [](Hud& hud, const std::string& path, const std::function<void(Hud&)>& change_at_5) {
        WindowOptions options;
        options.frames = 10;
        options.max_fps = 0;
        options.screenshot = path;
        options.before_frame = [&](WindowControl& control) {
            if (control.frames_run() == 5 && change_at_5) {
                change_at_5(hud);
            }
        };
        ASSERT_EQ(run_window(hud.t.engine(), options), 0);
    };
    const std::string before_path = temp_png("hud-before");
    {
        Hud hud;
        shoot(hud, before_path, nullptr);
    }
    const auto before = read_png(before_path);
    ASSERT_TRUE(before.has_value());
    for (const Case& c : cases) {
        const std::string changed_path = temp_png("hud-changed");
        const std::string fresh_path = temp_png("hud-fresh");
        {
            Hud hud;
            shoot(hud, changed_path, c.change);
        }
        {
            Hud hud;
            c.change(hud);
            shoot(hud, fresh_path, nullptr);
        }
        const auto changed = read_png(changed_path);
        const auto fresh = read_png(fresh_path);
        ASSERT_TRUE(changed.has_value() && fresh.has_value()) << c.name;
        // Guards the comparison after it: a change that showed nowhere would make both runs agree
        // and prove nothing. In a picture of 1280 by 720, a share of 0.0005 is about 460 pixels.
        EXPECT_GT(testing::share_different(*fresh, *before, kSmallDifference), 0.0005) << c.name << " shows";
        // A share of exactly 0: not one pixel may still show the old look beyond the small
        // difference allowed per pixel.
        EXPECT_EQ(testing::share_different(*changed, *fresh, kSmallDifference), 0.0) << c.name;
        std::filesystem::remove(changed_path);
        std::filesystem::remove(fresh_path);
    }
    std::filesystem::remove(before_path);
}

TEST(Window, SdlMouseClickPressesOnDownAndReleasesOnUp) {
    CONVOY_DRAW_UNDER_A_DISPLAY();
    TestEngine t;
    build_toy_scene(t.engine());
    SceneObject* play = t->find("PlayButton");
    ASSERT_NE(play, nullptr);
    auto* button = play->get_component<UiButton>();
    std::vector<std::string> journal;
    // Each entry carries the engine's frame. The engine is new when the run begins, so these
    // numbers match the frames_run() values in the script below.
    button->bind_pressed([&] { journal.push_back("press@" + std::to_string(t->time().frame())); });
    button->bind_released([&] { journal.push_back("release@" + std::to_string(t->time().frame())); });
    float scale_while_held = 0.0F;

    WindowOptions options;
    options.frames = 14;
    options.max_fps = 0;
    options.before_frame = [&](WindowControl& control) {
        const auto rect = control.ui_rect_of("PlayButton");
        ASSERT_TRUE(rect.has_value());
        const glm::vec2 centre = (rect->min + rect->max) * 0.5F;
        switch (control.frames_run()) {
            case 2:
                control.push_mouse_button(true, {5.0F, 5.0F});
                break;  // nothing there
            case 3:
                control.push_mouse_button(false, {5.0F, 5.0F});
                break;
            case 4:
                control.push_mouse_button(true, centre);
                break;
            case 6:
                // Read two frames after the press was pushed, while the button is still held down.
                // The check after the run expects 0.8 here and the full size again once both
                // clicks are over.
                scale_while_held = play->local_scale().x;
                break;
            case 7:
                control.push_mouse_button(false, centre);
                break;
            // Pressed on the button, let go elsewhere: the release still reaches it.
            case 9:
                control.push_mouse_button(true, centre);
                break;
            case 10:
                control.push_mouse_button(false, {5.0F, 5.0F});
                break;
            default:
                break;
        }
    };
    ASSERT_EQ(run_window(t.engine(), options), 0);
    // Clicks are handled between frames, before the frame that follows the event.
    EXPECT_EQ(journal, (std::vector<std::string>{"press@4", "release@7", "press@9", "release@10"}));
    EXPECT_FLOAT_EQ(scale_while_held, 0.8F);
    EXPECT_FLOAT_EQ(play->local_scale().x, 1.0F);
    // The toy scene counts presses with a handler of its own, which must keep working beside the
    // two bound in this test. The click on the empty corner is not counted.
    EXPECT_EQ(t->find("PressText")->get_component<UiText>()->text, "presses: 2");
}

// Buttons of on-screen driving controls that write their presses (with the hold point the
// pressed handler saw) and releases in one journal, with the engine's frame.
struct TouchPad {
    TestEngine t;
    std::vector<std::string> journal;

    UiButton& button(const std::string& name, glm::vec2 position) {
        SceneObject& o = t->create_object(name);
        // The position is an offset from the middle of the window, with y growing downwards. In a
        // window of 1280 by 720, {-400, 0} lies around (240, 360) and {0, 250} around (640, 610).
        o.add_component<UiRect>(glm::vec2{0.5F}, position, glm::vec2{200.0F, 120.0F});
        o.add_component<UiImage>();
        auto& b = o.add_component<UiButton>();
        b.bind_pressed([this, &b, name] {
            const glm::vec2 p = b.hold_point();
            // Rounded to whole numbers, so that the small errors of a trip through window
            // coordinates do not change the text. The cast to int also turns a negative zero into
            // a plain 0.
            journal.push_back("press " + name + " " + std::to_string(static_cast<int>(std::round(p.x))) +
                              "," + std::to_string(static_cast<int>(std::round(p.y))) + " @" +
                              std::to_string(t->time().frame()));
        });
        b.bind_released([this, name] {
            journal.push_back("release " + name + " @" + std::to_string(t->time().frame()));
        });
        return b;
    }
};

// An unknown name gives (-1, -1), a point outside the window, so a wrong name shows up in a test
// as a press that never came.
glm::vec2 centre_of(const WindowControl& control, const std::string& name) {
    const auto rect = control.ui_rect_of(name);
    return rect ? (rect->min + rect->max) * 0.5F : glm::vec2{-1.0F};
}

TEST(Window, TwoFingersHoldTwoButtonsAtOnceAndEachLiftReleasesItsOwn) {
    CONVOY_DRAW_UNDER_A_DISPLAY();
    TouchPad pad;
    UiButton& left = pad.button("Left", {-400.0F, 0.0F});
    UiButton& gas = pad.button("Gas", {400.0F, 0.0F});
    // Away from the middle of the screen, where Xvfb's pointer rests (it would light it up).
    pad.button("Spare", {0.0F, 250.0F});
    // The journal holds the engine's own frame numbers, so the count before the run is kept, and
    // `at` below adds it to the script's frame numbers.
    const std::uint64_t first = pad.t->time().frame();
    const std::string shot = temp_png("two-fingers");
    std::vector<std::string> held;  // what was held before each scripted frame
    WindowOptions options;
    options.frames = 14;
    options.max_fps = 0;
    options.screenshot = shot;
    options.before_frame = [&](WindowControl& control) {
        // Sampled before this call pushes anything. A press pushed at frame 2 therefore first
        // appears as "LG" in the entry for frame 3.
        held.push_back(std::string(left.held() ? "L" : "-") + (gas.held() ? "G" : "-"));
        switch (control.frames_run()) {
            case 2:
                control.push_finger(FingerAction::kDown, 10, centre_of(control, "Gas"));
                control.push_finger(FingerAction::kDown, 11, centre_of(control, "Left"));
                break;
            case 4:
                control.push_finger(FingerAction::kUp, 10,
                                    centre_of(control, "Gas"));  // the first down lifts first
                break;
            case 5:
                control.push_finger(FingerAction::kUp, 11, {5.0F, 5.0F});  // lifted off its button
                break;
            case 7:
                // The second round uses new finger ids and lifts them in the opposite order, last
                // down first.
                control.push_finger(FingerAction::kDown, 20, centre_of(control, "Gas"));
                control.push_finger(FingerAction::kDown, 21, centre_of(control, "Left"));
                break;
            case 8:
                control.push_finger(FingerAction::kUp, 21,
                                    centre_of(control, "Left"));  // the last down first
                break;
            case 9:
                control.push_finger(FingerAction::kUp, 20, centre_of(control, "Gas"));
                break;
            case 11:  // held to the end, for the picture
                control.push_finger(FingerAction::kDown, 30, centre_of(control, "Gas"));
                control.push_finger(FingerAction::kDown, 31, centre_of(control, "Left"));
                break;
            default:
                break;
        }
    };
    ASSERT_EQ(run_window(pad.t.engine(), options), 0);
    // The fingers of the first round go down at 2 and lift at 4 and 5, giving "LG" at 3 and 4,
    // "L-" at 5 and "--" at 6. In the second round Left lifts first, which gives "-G" at 9.
    EXPECT_EQ(held, (std::vector<std::string>{"--", "--", "--", "LG", "LG", "L-", "--", "--", "LG", "-G",
                                              "--", "--", "LG", "LG"}));
    auto at = [first](const std::string& what, std::uint64_t frame) {
        return what + " @" + std::to_string(first + frame);
    };
    // Ends in two presses without releases, since those fingers are still down when the run stops
    // after its last frame.
    EXPECT_EQ(pad.journal,
              (std::vector<std::string>{at("press Gas 0,0", 2), at("press Left 0,0", 2), at("release Gas", 4),
                                        at("release Left", 5), at("press Gas 0,0", 7),
                                        at("press Left 0,0", 7), at("release Left", 8), at("release Gas", 9),
                                        at("press Gas 0,0", 11), at("press Left 0,0", 11)}));
    // Both held buttons are drawn pressed (darker than the button that nobody holds).
    const auto image = read_png(shot);
    ASSERT_TRUE(image.has_value());
    // Spare lies 250 below the middle, at (640, 610), and shows the colour of a button at rest.
    // The held buttons are sampled at x = 240 and x = 1040, and their green must be darker by more
    // than 12 steps.
    const Rgb spare = pixel(*image, 640, 610);
    for (const int x : {240, 1040}) {
        const Rgb face = pixel(*image, x, 360);
        EXPECT_LT(face.g + 12, spare.g) << x;
    }
    std::filesystem::remove(shot);
}

TEST(Window, FingerDraggedAcrossAHeldButtonMovesItsHoldPoint) {
    CONVOY_DRAW_UNDER_A_DISPLAY();
    TouchPad pad;
    UiButton& wheel = pad.button("Wheel", {0.0F, 0.0F});
    std::vector<glm::vec2> points;
    bool held_off_the_wheel = false;
    WindowOptions options;
    options.frames = 8;
    options.max_fps = 0;
    options.before_frame = [&](WindowControl& control) {
        const auto rect = control.ui_rect_of("Wheel");
        ASSERT_TRUE(rect.has_value());
        const glm::vec2 mid = (rect->min + rect->max) * 0.5F;
        const float width = rect->size().x;
        // Each step first reads the hold point left by the event pushed one frame earlier and then
        // pushes the next event, so `points` lags the pushes by one frame.
        switch (control.frames_run()) {
            case 1:
                control.push_finger(FingerAction::kDown, 4, {rect->min.x, mid.y});  // at its left edge
                break;
            case 2:
                points.push_back(wheel.hold_point());
                control.push_finger(FingerAction::kMotion, 4,
                                    {rect->max.x, rect->min.y});  // top-right corner
                break;
            case 3:
                points.push_back(wheel.hold_point());
                // Half a width beyond the right edge is a full width from the centre, and so twice
                // the half width: the expected x is 2. The y at the bottom edge gives 1.
                control.push_finger(FingerAction::kMotion, 4, {rect->max.x + width * 0.5F, rect->max.y});
                break;
            case 4:
                points.push_back(wheel.hold_point());
                held_off_the_wheel = wheel.held();
                control.push_finger(FingerAction::kUp, 4, {rect->max.x + width * 0.5F, rect->max.y});
                break;
            case 5:
                // Read after the finger has lifted: letting go puts the hold point back to (0, 0).
                points.push_back(wheel.hold_point());
                break;
            default:
                break;
        }
    };
    ASSERT_EQ(run_window(pad.t.engine(), options), 0);
    ASSERT_EQ(pad.journal.size(), 2U);
    // The first 17 characters leave out the frame number that ends the entry.
    EXPECT_EQ(pad.journal[0].substr(0, 17), "press Wheel -1,0 ")
        << "the press handler sees where it was pressed";
    const std::array<glm::vec2, 4> expected{{{-1.0F, 0.0F}, {1.0F, -1.0F}, {2.0F, 1.0F}, {0.0F, 0.0F}}};
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The button is 200 by 120, so one pixel is 0.01 of its half width and about 0.017 of its
        // half height. The tolerance of 0.02 thus allows an error of one pixel.
        EXPECT_NEAR(points[i].x, expected[i].x, 0.02F) << i;
        EXPECT_NEAR(points[i].y, expected[i].y, 0.02F) << i;
    }
    EXPECT_TRUE(held_off_the_wheel) << "a finger dragged off its button keeps holding it";
    EXPECT_EQ(pad.journal[1].substr(0, 13), "release Wheel");
}

TEST(Window, MouseEventsMadeFromATouchPressNothing) {
    CONVOY_DRAW_UNDER_A_DISPLAY();
    TouchPad pad;
    UiButton& gas = pad.button("Gas", {400.0F, 0.0F});
    pad.button("Left", {-400.0F, 0.0F});
    bool held_after_touch_mouse_up = false;
    WindowOptions options;
    options.frames = 8;
    options.max_fps = 0;
    options.before_frame = [&](WindowControl& control) {
        const glm::vec2 on_gas = centre_of(control, "Gas");
        switch (control.frames_run()) {
            case 1:  // SDL's mouse events for the first finger come with the finger's own
                // SDL gives mouse events that it makes from touches a mouse id of their own,
                // SDL_TOUCH_MOUSEID, which sets them apart from a real mouse. Counting both this
                // event and the finger's would make two pointers hold Gas.
                control.push_touch_mouse_button(true, on_gas);
                control.push_finger(FingerAction::kDown, 1, on_gas);
                break;
            case 2:
                // The made-up button goes up while the finger is still down. Gas must stay held,
                // which the next step samples.
                control.push_touch_mouse_button(false, on_gas);
                break;
            case 3:
                held_after_touch_mouse_up = gas.held();
                control.push_finger(FingerAction::kUp, 1, on_gas);
                // No finger goes down on Left, so an entry for it in the journal could come from
                // this mouse event alone.
                control.push_touch_mouse_button(true, centre_of(control, "Left"));
                break;
            case 4:
                control.push_touch_mouse_button(false, centre_of(control, "Left"));
                break;
            default:
                break;
        }
    };
    ASSERT_EQ(run_window(pad.t.engine(), options), 0);
    ASSERT_EQ(pad.journal.size(), 2U) << "one press and one release of Gas, nothing of Left";
    EXPECT_EQ(pad.journal[0].substr(0, 9), "press Gas");
    EXPECT_EQ(pad.journal[1].substr(0, 11), "release Gas");
    EXPECT_TRUE(held_after_touch_mouse_up);
}

TEST(Window, LosingTheFocusLetsGoOfEveryHeldButton) {
    CONVOY_DRAW_UNDER_A_DISPLAY();
    TouchPad pad;
    UiButton& gas = pad.button("Gas", {400.0F, 0.0F});
    UiButton& left = pad.button("Left", {-400.0F, 0.0F});
    // Both flags start at the value that fails the test, so a script step that never ran cannot
    // pass for a good result.
    bool held_before = false;
    bool held_after = true;
    WindowOptions options;
    options.frames = 8;
    options.max_fps = 0;
    options.before_frame = [&](WindowControl& control) {
        switch (control.frames_run()) {
            case 1:
                control.push_mouse_button(true, centre_of(control, "Gas"));
                control.push_finger(FingerAction::kDown, 2, centre_of(control, "Left"));
                break;
            case 2:
                // Both buttons must be held here, one by the mouse and one by a finger, whereas
                // `held_after` turns true if even one of them is still held.
                held_before = gas.held() && left.held();
                control.push_focus_lost();
                break;
            case 3:
                held_after = gas.held() || left.held();
                // The ups that come after all find nothing held.
                control.push_mouse_button(false, centre_of(control, "Gas"));
                control.push_finger(FingerAction::kUp, 2, centre_of(control, "Left"));
                break;
            default:
                break;
        }
    };
    ASSERT_EQ(run_window(pad.t.engine(), options), 0);
    EXPECT_TRUE(held_before);
    EXPECT_FALSE(held_after);
    // Two presses and two releases: the ups pushed after the focus was lost add nothing. The
    // releases come in the order in which the buttons were pressed.
    ASSERT_EQ(pad.journal.size(), 4U);
    EXPECT_EQ(pad.journal[2].substr(0, 11), "release Gas");
    EXPECT_EQ(pad.journal[3].substr(0, 12), "release Left");
}

// Reads the keys and driving input as the game would, and quits on the back key (unless
// told not to).
class BackWatcher final : public Component {
public:
    int backs = 0;
    // Counts the updates that found a DrivingInput stamped with the current engine frame, which
    // means it was filled in for this frame before the components ran. Updates without such a
    // service are not counted.
    int stamped_frames = 0;
    bool quits = true;
    void update() override {
        if (const auto* input = engine().services().find<DrivingInput>()) {
            stamped_frames += input->frame == engine().time().frame() ? 1 : 0;
        }
        if (engine().input().key_down(Key::kBack)) {
            ++backs;
            if (quits) {
                engine().request_quit();
            }
        }
    }
};

TEST(Window, CloseMarkClosesTheShownAdAndNoClickNorBackKeyReachesTheGameUnderTheCard) {
    CONVOY_DRAW_UNDER_A_DISPLAY();
    TestEngine t;
    // A button larger than the card, so that both the card's middle and its close mark lie
    // on it.
    SceneObject& under = t->create_object("UnderTheCard");
    under.add_component<UiRect>(glm::vec2{0.5F}, glm::vec2{0.0F}, glm::vec2{1100.0F, 600.0F});
    under.add_component<UiImage>();
    std::vector<std::uint64_t> presses;
    under.add_component<UiButton>().bind_pressed([&] { presses.push_back(t->time().frame()); });
    auto& watcher = t->create_object("Watcher").add_component<BackWatcher>();
    // With quitting on, the Escape pushed near the end would stop the run; here it should just be
    // counted.
    watcher.quits = false;

    auto& admob = t->services().set(std::make_unique<AdmobSdk>(t.engine(), SimOptions{}));
    auto ad = admob.create_interstitial("unit-i");
    std::vector<std::uint64_t> closes;
    Connection closed = ad->on_closed.bind([&] { closes.push_back(t->time().frame()); });
    // The ad comes on screen in fixed steps: load, fill, a frame, show, open, a frame. The overlay
    // check after them makes sure that the card is up before the window opens.
    ad->load({});
    ASSERT_TRUE(admob.fill(*ad));
    t.step_frames(1);
    ad->show();
    ASSERT_TRUE(admob.open(*ad));
    t.step_frames(1);
    ASSERT_EQ(visible_overlays(t->services()).size(), 1U);
    // The engine has already run frames by now, so frame n of the window is frame first + n of the
    // engine.
    const std::uint64_t first = t->time().frame();

    std::size_t shown_after_miss = 0;
    WindowOptions options;
    options.frames = 10;
    options.max_fps = 0;
    options.before_frame = [&](WindowControl& control) {
        const glm::vec2 middle = control.window_size() * 0.5F;
        const AdCloseMark mark = ad_close_mark(control.window_size());
        switch (control.frames_run()) {
            case 1:  // on the card, away from its mark, with the mouse and a finger; the back key
                control.push_mouse_button(true, middle);
                // A second pointer, 40 pixels to the right of the mouse and also on the card, so
                // the card has to stop fingers as well as the mouse.
                control.push_finger(FingerAction::kDown, 5, middle + glm::vec2{40.0F, 0.0F});
                control.push_escape();
                control.push_gamepad_back();
                break;
            case 2:
                control.push_mouse_button(false, middle);
                control.push_finger(FingerAction::kUp, 5, middle + glm::vec2{40.0F, 0.0F});
                break;
            case 3:
                // Taken before the click on the close mark is pushed, so it shows what the presses
                // beside the mark did to the ad.
                shown_after_miss = visible_overlays(t->services()).size();
                control.push_mouse_button(true, mark.centre);
                break;
            case 4:
                control.push_mouse_button(false, mark.centre);
                break;
            case 6:
                control.push_mouse_button(true, middle);  // the ad is gone: the button takes it
                break;
            case 7:
                control.push_mouse_button(false, middle);
                control.push_escape();  // and the back key reaches the game again
                break;
            default:
                break;
        }
    };
    ASSERT_EQ(run_window(t.engine(), options), 0);
    EXPECT_EQ(shown_after_miss, 1U) << "a click beside the close mark leaves the ad on screen";
    // The click on the mark is pushed before window frame 3, and the closed callback runs in the
    // engine frame after it, first + 4.
    EXPECT_EQ(closes, std::vector<std::uint64_t>{first + 4}) << "closed once, at the drain after the click";
    EXPECT_TRUE(visible_overlays(t->services()).empty());
    EXPECT_FALSE(ad->open());
    // Clicks are handled between frames: the press pushed before window frame 6 runs after
    // the engine's frame first + 6, the close callbacks at the queue step of the frame after.
    EXPECT_EQ(presses, std::vector<std::uint64_t>{first + 6}) << "only the click after the ad had gone";
    // Three back presses are pushed: Escape and the gamepad's at frame 1 while the card is up, and
    // Escape at frame 7 after it has gone. Only the last may be counted.
    EXPECT_EQ(watcher.backs, 1) << "Escape and Back under the ad reach nothing; Escape after it does";
}

TEST(Window, EscapeIsTheBackKeyAndQuittingEndsTheRun) {
    CONVOY_DRAW_UNDER_A_DISPLAY();
    TestEngine t;
    const std::string shot = temp_png("quit");
    auto& watcher = t->create_object("Watcher").add_component<BackWatcher>();
    std::uint64_t frames_seen = 0;
    WindowOptions options;
    // Far more frames than the test needs: the run has to end because the watcher quits, not
    // because the count runs out.
    options.frames = 200;
    options.max_fps = 0;
    options.screenshot = shot;
    options.before_frame = [&](WindowControl& control) {
        frames_seen = control.frames_run();
        if (control.frames_run() == 5) {
            control.push_escape();
        }
    };
    ASSERT_EQ(run_window(t.engine(), options), 0);
    EXPECT_EQ(watcher.backs, 1);
    EXPECT_EQ(frames_seen, 5U);  // the frame that saw the key was the last
    // The callback saw 0 to 5, and the watcher updated in each of those six frames with input
    // stamped for that very frame, including the one in which it quit.
    EXPECT_EQ(watcher.stamped_frames, 6);
    EXPECT_TRUE(read_png(shot).has_value()) << "a run ended by quitting still writes its screenshot";
    std::filesystem::remove(shot);
}

TEST(Window, UnwritableScreenshotIsReportedAndLogged) {
    CONVOY_DRAW_UNDER_A_DISPLAY();
    TestEngine t;
    WindowOptions options;
    options.frames = 2;
    options.max_fps = 0;
    // The directory does not exist, so the write fails whatever rights the user has. The run
    // itself goes through, and the failure shows as the return value 1 and a line in the log.
    options.screenshot = "/nonexistent-dir/shot.png";
    EXPECT_EQ(run_window(t.engine(), options), 1);
    EXPECT_TRUE(t.log().contains("window: cannot write the screenshot \"/nonexistent-dir/shot.png\""));
}

// Mesa's software renderer names its rasteriser threads "llvmpipe-N".
int llvmpipe_threads() {
    int count = 0;
    // With an error code the iterator does not throw when the directory cannot be opened; the loop
    // then has no entries and the count is 0.
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        // A thread may end between the listing and this read. The name then stays empty and is not
        // counted.
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        // rfind() with position 0 can match at the very start only, so this is a test for the
        // prefix.
        count += name.rfind("llvmpipe-", 0) == 0 ? 1 : 0;
    }
    return count;
}

TEST(Window, TheSoftwareRendererGetsAtMostFourThreadsUnlessThePlayerChoseACount) {
    CONVOY_DRAW_UNDER_A_DISPLAY();
    cpu_set_t usable;
    CPU_ZERO(&usable);
    // Asks for the cores that this process may run on, which can be fewer than the machine has.
    ASSERT_EQ(sched_getaffinity(0, sizeof(usable), &usable), 0);
    const auto cores = static_cast<unsigned>(CPU_COUNT(&usable));
    struct Case {
        std::optional<std::string> player;  // LP_NUM_THREADS before the run
        int threads;                        // llvmpipe's threads while it runs (-1: its own default)
        bool noted;                         // the window's log names the count it chose
    };
    // With 8 usable cores and no count set, the run must use 4 threads and log "4 threads of 8
    // cores". With 4 or fewer, the renderer keeps its default, the thread count is not checked and
    // the line must be missing.
    const bool many_cores = cores > 4;
    const std::vector<Case> cases{
        {"2", 2, false},
        {std::nullopt, many_cores ? 4 : -1, many_cores},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player.value_or("unset"));
        if (c.player) {
            ::setenv("LP_NUM_THREADS", c.player->c_str(), 1);
        } else {
            ::unsetenv("LP_NUM_THREADS");
        }
        // A new engine for each case, so its log holds the lines of this run alone.
        TestEngine t;
        WindowOptions options;
        options.frames = 3;
        options.max_fps = 0;
        int threads = 0;
        // Counted from inside the run, while the window and its renderer exist; the value of the
        // last frame is the one checked.
        options.before_frame = [&](WindowControl&) { threads = llvmpipe_threads(); };
        ASSERT_EQ(run_window(t.engine(), options), 0);
        if (c.threads >= 0) {
            EXPECT_EQ(threads, c.threads);
        }
        // Compared with `noted` in both directions: the line must also stay away when the player
        // chose the count or the cores are few.
        EXPECT_EQ(t.log().contains("window: Mesa's software renderer draws with 4 threads of " +
                                   std::to_string(cores) + " cores (LP_NUM_THREADS sets another count)"),
                  c.noted);
        // What the player set stays; what the game chose is gone with its window.
        const char* after = std::getenv("LP_NUM_THREADS");
        // An unset variable and a set one are told apart through the optional, so this covers both
        // the player's "2" and the case where nothing was set.
        EXPECT_EQ(after != nullptr ? std::optional<std::string>(after) : std::nullopt, c.player);
        ::unsetenv("LP_NUM_THREADS");
    }
}

}  // namespace
}  // namespace convoy
