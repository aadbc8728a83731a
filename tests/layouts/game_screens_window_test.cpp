// The shipped screens played through the real window's event path (SDL events pushed into
// the running window under Xvfb): every visible, enabled button of every screen and dialog
// takes a click at the centre of where it is drawn, and no other button does; the back key
// stays away from the game under a full-screen ad; a finger and the mouse hold two driving
// buttons at once.
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/level/game_controller.h"
#include "game/level/level_screen.h"
#include "layouts/game_services.h"
#include "platform/ad_sdks/ad_surface.h"
#include "platform/engine/audio.h"
#include "platform/engine/driving_input.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/render/ad_card.h"
#include "platform/render/ui_layout.h"
#include "platform/ui/ui_button.h"
#include "platform/vehicle/vehicle_body.h"
#include "platform/window/window.h"
#include "support/shipped_game.h"
#include "support/test_engine.h"
#include "support/xvfb_child.h"

// (level_screen_render_test.cpp keeps the libraries SDL and Mesa load for this program.)

namespace convoy {
namespace {

using testing::TestEngine;

constexpr const char* kChildVariable = "CONVOY_GAME_WINDOW_CHILD";

WindowOptions small_window(std::uint64_t frames) {
    WindowOptions options;
    options.width = 640;
    options.height = 360;
    options.frames = frames;
    options.fixed_step = 1.0 / 60.0;
    options.max_fps = 0;
    options.vsync = false;
    options.multisample = false;
    options.sound = false;
    return options;
}

// The shipped game on `t`, with networks that never fill (no full-screen ad comes between
// the clicks) unless `ads` is set; the start-up screen moves on to `after_start_up`.
void install(TestEngine& t, bool ads = false, std::optional<int> after_start_up = {}) {
    auto setup = testing::shipped_setup();
    setup->after_start_up = after_start_up;
    if (!ads) {
        for (NetworkSimulation* n : {&setup->config.simulation.admob, &setup->config.simulation.unity,
                                     &setup->config.simulation.applovin, &setup->config.simulation.chartboost,
                                     &setup->config.simulation.adcolony}) {
            n->fill = 0.0;
        }
    }
    install_game_services(t.engine(), setup->config, t.data_dir(), 1);
    add_game_screens(t.engine(), setup);
}

// A screen in one of its states, as a player meets it.
struct ScreenState {
    const char* name;
    int screen;
    const char* prefs;  // stored values, as in prefs.json
    double settle;      // seconds run before the state's presses
    std::vector<const char*> presses;
    // What the player brings about besides the presses (a win, a fail); may be empty.
    std::function<void(GameController&)> then = {};
};

// The clicks on one state: (the button aimed at, the buttons that took the click).
struct Click {
    std::string target;
    std::vector<std::string> reached;
};

std::string name_of(const UiButton* b) {
    const SceneObject* parent = b->object().parent();
    return (parent != nullptr ? parent->name() + "/" : std::string()) + b->object().name();
}

// True when a shade or a full-window panel drawn after the element `index` covers `point`:
// the button under it is not one a player can see to click.
bool covered(const std::vector<UiElement>& elements, std::size_t index, glm::vec2 point, glm::vec2 window) {
    for (std::size_t k = index + 1; k < elements.size(); ++k) {
        const UiElement& e = elements[k];
        const glm::vec2 size = e.rect.max - e.rect.min;
        const bool full_window = size.x >= window.x && size.y >= window.y;
        if (e.has_image && e.image_catches_presses && (e.sprite == "backdrop" || full_window) &&
            e.rect.contains(point)) {
            return true;
        }
    }
    return false;
}

// True when two rectangles overlap or lie closer than `gap` pixels.
bool too_close(const ScreenRect& a, const ScreenRect& b, float gap) {
    return a.min.x < b.max.x + gap && b.min.x < a.max.x + gap && a.min.y < b.max.y + gap &&
           b.min.y < a.max.y + gap;
}

// The clicks of one state, and what is drawn wrongly there: buttons that touch, dialogs
// that overlap.
struct StateResult {
    std::vector<Click> clicks;
    std::vector<std::string> crowded;
};

StateResult click_every_button(const ScreenState& state) {
    TestEngine t;
    install(t);
    nlohmann::json stored = nlohmann::json::parse(state.prefs);
    for (const auto& [key, value] : stored.items()) {
        t.prefs().set_int(key, value.get<int>());
    }
    EXPECT_TRUE(t->load_screen_now(state.screen)) << state.name;
    t.step_seconds(state.settle);
    for (const char* name : state.presses) {
        EXPECT_TRUE(t.press(name)) << state.name << ": " << name;
        t.step_seconds(0.3);
    }
    if (state.then) {
        GameController* gc = find_game_controller(t.engine());
        EXPECT_NE(gc, nullptr) << state.name;
        if (gc != nullptr) {
            state.then(*gc);
            t.step_seconds(0.3);
        }
    }
    // From here a click only records which buttons it reached: the screen stays as it is.
    std::vector<const UiButton*> reached;
    for (UiButton* b : t->find_components<UiButton>()) {
        b->on_pressed = {[&reached, b](SceneObject&) { reached.push_back(b); }};
        b->on_released.clear();
    }
    std::vector<std::pair<const UiButton*, glm::vec2>> targets;
    StateResult result;
    std::vector<Click>& clicks = result.clicks;
    std::size_t next = 0;
    std::vector<UiElement> elements;
    WindowOptions options = small_window(0);
    options.before_frame = [&](WindowControl& control) {
        if (control.frames_run() == 1) {
            const glm::vec2 window = control.window_size();
            elements = collect_ui_elements(t.engine(), window);
            // Buttons keep a gap between them; dialog panels shown together do not overlap.
            std::vector<const UiElement*> buttons;
            std::vector<const UiElement*> dialogs;
            for (std::size_t i = 0; i < elements.size(); ++i) {
                const UiButton* b = elements[i].button.get();
                const glm::vec2 centre = (elements[i].rect.min + elements[i].rect.max) * 0.5F;
                const bool inside =
                    centre.x > 0 && centre.y > 0 && centre.x < window.x && centre.y < window.y;
                if (b != nullptr && b->is_active_and_enabled() && inside &&
                    !covered(elements, i, centre, window)) {
                    targets.emplace_back(b, centre);
                    buttons.push_back(&elements[i]);
                }
            }
            for (const UiElement& e : elements) {
                const glm::vec2 size = e.rect.max - e.rect.min;
                if (e.has_image && e.sprite == "panel" && size.x < window.x && size.y < window.y &&
                    e.object && e.object->parent() == nullptr) {
                    dialogs.push_back(&e);
                }
            }
            for (const auto* group : {&buttons, &dialogs}) {
                for (std::size_t i = 0; i < group->size(); ++i) {
                    for (std::size_t j = i + 1; j < group->size(); ++j) {
                        const UiElement& a = *(*group)[i];
                        const UiElement& b = *(*group)[j];
                        if (too_close(a.rect, b.rect, group == &buttons ? 1.0F : 0.0F)) {
                            result.crowded.push_back(a.object->name() + " and " + b.object->name());
                        }
                    }
                }
            }
        }
        if (control.frames_run() < 1) {
            return;
        }
        if (next > 0 && clicks.size() < next) {
            Click click{name_of(targets[next - 1].first), {}};
            for (const UiButton* b : reached) {
                click.reached.push_back(name_of(b));
            }
            clicks.push_back(click);
        }
        reached.clear();
        if (next == targets.size()) {
            t->request_quit();
            return;
        }
        control.push_mouse_button(true, targets[next].second);
        control.push_mouse_button(false, targets[next].second);
        ++next;
    };
    EXPECT_EQ(run_window(t.engine(), options), 0) << state.name;
    return result;
}

TEST(GameScreensWindow, EveryVisibleButtonOfEveryScreenTakesAClickAtItsCentreAndNoOtherDoes) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    const char* const consent = R"({"GDPRPolicy": 1, "unlocklevelno": 3, "cash": 700})";
    const std::vector<ScreenState> states = {
        {"consent", 0, "{}", 0.2, {}},
        {"main menu", 1, consent, 6.0, {}},
        {"exit dialog", 1, consent, 6.0, {"exitDialogueMethod"}},
        {"mode selection", 2, consent, 0.5, {}},
        {"level selection", 3, consent, 1.5, {}},
        {"level lock dialog", 3, consent, 1.5, {"Level5"}},
        {"vehicle selection", 4, consent, 0.5, {}},
        {"vehicle for sale", 4, consent, 0.5, {"NextVehicle"}},
        {"vehicle lock dialog", 4, consent, 0.5, {"NextVehicle", "Locked"}},
        {"not enough cash", 4, consent, 0.5, {"NextVehicle", "BuyBtn"}},
        {"objective", 5, consent, 8.5, {}},
        {"buttons scheme", 5, R"({"GDPRPolicy": 1, "steercontrol": 0})", 8.5, {"okButtonObjectiveDialogue"}},
        {"wheel scheme", 5, R"({"GDPRPolicy": 1, "steercontrol": 1})", 8.5, {"okButtonObjectiveDialogue"}},
        {"tilt scheme", 5, R"({"GDPRPolicy": 1, "steercontrol": 2})", 8.5, {"okButtonObjectiveDialogue"}},
        {"pause dialog", 5, consent, 8.5, {"okButtonObjectiveDialogue", "pauseButtonPress"}},
        // The second win brings the rate-us dialog with the win dialog.
        {"win and rate-us dialogs",
         5,
         R"({"GDPRPolicy": 1, "rateuscount": 1})",
         8.5,
         {"okButtonObjectiveDialogue"},
         [](GameController& gc) { gc.gameWinMessage(); }},
        {"fail dialog",
         5,
         consent,
         8.5,
         {"okButtonObjectiveDialogue"},
         [](GameController& gc) { gc.gameFailMessage(); }},
        {"ad test panel", 6, consent, 0.5, {}},
    };
    std::ostringstream wrong;
    for (const ScreenState& state : states) {
        const StateResult result = click_every_button(state);
        EXPECT_FALSE(result.clicks.empty()) << state.name << ": no button to click";
        for (const std::string& pair : result.crowded) {
            wrong << "  " << state.name << ": " << pair << " touch\n";
        }
        for (const Click& c : result.clicks) {
            if (c.reached != std::vector<std::string>{c.target}) {
                wrong << "  " << state.name << ": a click on " << c.target << " reached";
                for (const std::string& r : c.reached) {
                    wrong << " " << r;
                }
                wrong << (c.reached.empty() ? " nothing\n" : "\n");
            }
        }
    }
    EXPECT_TRUE(wrong.str().empty()) << wrong.str();
}

// The on-screen horn through the window: a finger on the drawn Horn button sounds the
// screen's horn once on its sound source, however long the finger stays down; each new press
// (a finger again, or a mouse click) sounds it once more.
TEST(GameScreensWindow, TheHornButtonSoundsTheHornOncePerPress) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    TestEngine t;
    install(t);
    t.prefs().set_int("GDPRPolicy", 1);
    ASSERT_TRUE(t->load_screen_now(5));
    t.step_seconds(8.5);
    ASSERT_TRUE(t.press("okButtonObjectiveDialogue"));
    t.audio().clear();
    auto blasts = [&t] {
        int n = 0;
        for (const auto& e : t.audio().events()) {
            n += e.kind == RecordingAudioBackend::Event::Kind::kOneShot && e.clip == "horn" &&
                         e.source == "rccCam" && e.audible()
                     ? 1
                     : 0;
        }
        return n;
    };
    int held = -1;
    int let_go = -1;
    int clicked = -1;
    WindowOptions options = small_window(80);
    options.before_frame = [&](WindowControl& control) {
        const std::optional<ScreenRect> rect = control.ui_rect_of("HornButton");
        const glm::vec2 centre = rect ? (rect->min + rect->max) * 0.5F : glm::vec2{-1.0F};
        switch (control.frames_run()) {
            case 1:
                control.push_finger(FingerAction::kDown, 3, centre);
                break;
            case 45:  // three quarters of a second held
                held = blasts();
                control.push_finger(FingerAction::kUp, 3, centre);
                break;
            case 55:
                let_go = blasts();
                control.push_mouse_button(true, centre);
                control.push_mouse_button(false, centre);
                break;
            case 60:
                clicked = blasts();
                break;
            default:
                break;
        }
    };
    ASSERT_EQ(run_window(t.engine(), options), 0);
    EXPECT_EQ(held, 1) << "one blast for the press, none more while the finger stays down";
    EXPECT_EQ(let_go, 1) << "lifting the finger sounds nothing";
    EXPECT_EQ(clicked, 2) << "a click is a new press";
}

}  // namespace
}  // namespace convoy

namespace convoy {
namespace {

// The level selection asks for an interstitial on arrival. While it covers the screen,
// Escape and a gamepad's Back leave the level selection where it is; once the ad is closed
// (its close mark) Escape moves back to the mode selection as it always does.
TEST(GameScreensWindow, EscapeAndBackUnderTheLevelSelectionsAdStayOnTheScreen) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    TestEngine t;
    install(t, true, 3);
    t.prefs().set_int("GDPRPolicy", 1);
    ASSERT_TRUE(t->load_screen_now(0));
    ASSERT_TRUE(t.step_until(
        [&] { return t->screens().current() == 3 && !visible_overlays(t->services()).empty(); }, 15.0))
        << "the arrival's interstitial";
    int screen_under_ad = -1;
    bool ad_seen = false;
    WindowOptions options = small_window(40);
    options.before_frame = [&](WindowControl& control) {
        switch (control.frames_run()) {
            case 1:
                control.push_escape();
                control.push_gamepad_back();
                break;
            case 10:
                ad_seen = !visible_overlays(t->services()).empty();
                screen_under_ad = t->screens().current();
                control.push_mouse_button(true, ad_close_mark(control.window_size()).centre);
                control.push_mouse_button(false, ad_close_mark(control.window_size()).centre);
                break;
            case 20:
                control.push_escape();
                break;
            default:
                break;
        }
    };
    ASSERT_EQ(run_window(t.engine(), options), 0);
    EXPECT_TRUE(ad_seen);
    EXPECT_EQ(screen_under_ad, 3) << "the back key went through the ad";
    EXPECT_EQ(t->screens().current(), 2) << "after the ad the back key moves back";
}

// On the level screen with the buttons scheme, the mouse holds Gas while a finger holds the
// left arrow: both are held at once and the vehicle speeds up and steers left; each lets go
// on its own up.
TEST(GameScreensWindow, AFingerAndTheMouseDriveAtOnce) {
    CONVOY_DRAW_WITH_A_DISPLAY(kChildVariable);
    TestEngine t;
    install(t);
    t.prefs().set_int("GDPRPolicy", 1);
    t.prefs().set_int("steercontrol", 0);
    ASSERT_TRUE(t->load_screen_now(5));
    t.step_seconds(8.5);
    ASSERT_TRUE(t.press("okButtonObjectiveDialogue"));
    auto* vehicle = t->find_with_tag("Vehicle")->get_component<VehicleBody>();
    ASSERT_NE(vehicle, nullptr);
    auto centre_of = [](WindowControl& control, const char* name) {
        const std::optional<ScreenRect> rect = control.ui_rect_of(name);
        EXPECT_TRUE(rect.has_value()) << name;
        return rect ? (rect->min + rect->max) * 0.5F : glm::vec2{-1.0F};
    };
    DrivingInput both;
    DrivingInput after_mouse_up;
    WindowOptions options = small_window(60);
    options.before_frame = [&](WindowControl& control) {
        switch (control.frames_run()) {
            case 1:
                control.push_mouse_button(true, centre_of(control, "accelButton"));
                control.push_finger(FingerAction::kDown, 7, centre_of(control, "LeftTrunButton"));
                break;
            case 30:
                both = vehicle->controls();
                control.push_mouse_button(false, centre_of(control, "accelButton"));
                break;
            case 40:
                after_mouse_up = vehicle->controls();
                control.push_finger(FingerAction::kUp, 7, centre_of(control, "LeftTrunButton"));
                break;
            default:
                break;
        }
    };
    ASSERT_EQ(run_window(t.engine(), options), 0);
    EXPECT_GT(both.throttle, 0.5F);
    EXPECT_LT(both.steer, -0.5F);
    EXPECT_EQ(after_mouse_up.throttle, 0.0F);
    EXPECT_LT(after_mouse_up.steer, -0.5F) << "the finger still holds the left arrow";
    EXPECT_GT(vehicle->controls().steer, -0.5F) << "and lets go on its own up";
}

}  // namespace
}  // namespace convoy
