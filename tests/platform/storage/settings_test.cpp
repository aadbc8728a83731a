/*
 * Covers the settings text format and the key bindings in memory, without a file. settings_json
 * and parse_settings are first checked as a pair, then parse_settings alone gets text that is
 * empty, partly unusable or wholly damaged. It returns a complete settings value in each of these
 * cases, with the problems listed beside it, so the tests check both halves. The last test edits a
 * table of bindings through bind_key, which returns the use that stands in the way, or nothing
 * when the key was accepted.
 */
#include "platform/storage/settings.h"

#include <string>

#include <gtest/gtest.h>

namespace convoy {
namespace {

TEST(GameSettings, WrittenSettingsReadBackTheSame) {
    GameSettings s;
    s.master_volume = 0.5F;
    s.music_volume = 0.0F;
    s.effects_volume = 0.3F;
    s.fullscreen = true;
    s.window_width = 1600;
    s.window_height = 900;
    // A window position may be negative, unlike a width, which has a lower limit of 320.
    s.window_x = -20;
    s.window_y = 40;
    s.vsync = false;
    // Zero means no cap and is accepted although it lies outside the range of 20 to 1000 for other
    // values.
    s.frame_cap = 0;
    s.quality = QualityChoice::kLow;
    s.keys[static_cast<std::size_t>(KeyAction::kHorn)] = {"Left Shift", "J"};
    // An action with both slots empty has to read back as unbound, not fall back to its default
    // keys.
    s.keys[static_cast<std::size_t>(KeyAction::kLookBack)] = {"", ""};
    s.pad_buttons[static_cast<std::size_t>(KeyAction::kThrottle)] = {"rightshoulder", ""};
    s.pad_buttons[static_cast<std::size_t>(KeyAction::kView)] = {"dpup", "leftstick"};
    s.dead_zone = 0.25F;
    s.vibration = false;
    const SettingsLoad load = parse_settings(settings_json(s));
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(load.problems.empty()) << load.problems.front();
    EXPECT_EQ(load.settings, s);
}

TEST(GameSettings, AFileThatSaysNothingGivesTheDefaults) {
    // The third text has a section the parser does not know; it is ignored without a problem.
    for (const char* text : {"{}", "{\"audio\": {}}", "{\"future\": {\"x\": 1}}"}) {
        const SettingsLoad load = parse_settings(text);
        EXPECT_TRUE(load.problems.empty()) << text;
        EXPECT_EQ(load.settings, GameSettings{}) << text;
    }
}

// Each unusable value is named, leaves its own default and keeps every other value.
TEST(GameSettings, EachUnusableValueIsReportedAndOnlyItFallsBackToItsDefault) {
    struct Case {
        const char* text;
        const char* problem;
    };
    // Each text pairs one unusable value with a music volume of 0.2, which must survive. The
    // duplicate cases name only horn: W clashes because throttle, absent from the text, keeps its
    // default key, and button "a" clashes with handbrake in the same way. Button names are
    // case-sensitive, so "A" is refused as unknown where "a" is a real button.
    const Case cases[] = {
        {R"({"audio": {"master": 1.5, "music": 0.2}})", "audio.master: 1.5 is not a number from 0 to 1"},
        {R"({"audio": {"master": "loud", "music": 0.2}})",
         "audio.master: \"loud\" is not a number from 0 to 1"},
        {R"({"window": {"width": 10, "vsync": false}, "audio": {"music": 0.2}})",
         "window.width: 10 is not a whole number from 320 to 16384"},
        {R"({"window": {"frame_cap": 5}, "audio": {"music": 0.2}})",
         "window.frame_cap: 5 is neither 0 (no cap) nor from 20 to 1000"},
        {R"({"window": {"fullscreen": 1}, "audio": {"music": 0.2}})",
         "window.fullscreen: 1 is not true or false"},
        {R"({"graphics": {"quality": "ultra"}, "audio": {"music": 0.2}})",
         "graphics.quality: \"ultra\" is not \"auto\", \"low\" or \"high\""},
        {R"({"gamepad": {"dead_zone": 0.9}, "audio": {"music": 0.2}})",
         "gamepad.dead_zone: 0.9 is not a number from 0 to 0.5"},
        {R"({"keys": {"horn": "H"}, "audio": {"music": 0.2}})",
         "keys.horn: \"H\" is not a list of up to two key names"},
        {R"({"keys": {"horn": ["W"]}, "audio": {"music": 0.2}})",
         "keys: \"W\" is bound to both throttle and horn"},
        {R"({"gamepad": [1, 2], "audio": {"music": 0.2}})", "gamepad: [1,2] is not an object"},
        {R"({"pad": {"handbrake": ["zz"]}, "audio": {"music": 0.2}})",
         "pad.handbrake: \"zz\" is not a gamepad button (one of a, b, x, y, back, start, leftshoulder, "
         "rightshoulder, leftstick, rightstick, dpup, dpdown, dpleft, dpright, ...); the default is kept"},
        {R"({"pad": {"horn": ["A"]}, "audio": {"music": 0.2}})",
         "pad.horn: \"A\" is not a gamepad button (one of a, b, x, y, back, start, leftshoulder, "
         "rightshoulder, leftstick, rightstick, dpup, dpdown, dpleft, dpright, ...); the default is kept"},
        {R"({"pad": {"horn": "x"}, "audio": {"music": 0.2}})",
         "pad.horn: \"x\" is not a list of up to two gamepad button names"},
        {R"({"pad": {"horn": ["a"]}, "audio": {"music": 0.2}})",
         "pad: \"a\" is bound to both handbrake and horn"},
    };
    for (const Case& c : cases) {
        const SettingsLoad load = parse_settings(c.text);
        ASSERT_EQ(load.problems.size(), 1U) << c.text;
        EXPECT_EQ(load.problems[0], c.problem) << c.text;
        EXPECT_FLOAT_EQ(load.settings.music_volume, 0.2F) << c.text << ": a sound value was dropped";
        // For a duplicate this means that horn does not keep W either: the bindings end up equal
        // to the defaults, with no key on two actions.
        EXPECT_EQ(load.settings.keys, default_key_bindings()) << c.text;
        EXPECT_EQ(load.settings.pad_buttons, default_pad_bindings()) << c.text;
        EXPECT_EQ(load.settings.window_width, 1280) << c.text;
        EXPECT_TRUE(load.settings.vibration) << c.text;
    }
}

TEST(GameSettings, DamagedTextGivesTheDefaultsWithOneShortProblem) {
    // The 100000 nested brackets must end in an ordinary problem and not exhaust the stack, and
    // the next text holds 2 << 20 = 2097152 characters in a single string.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string huge = "{\"audio\": {\"master\": \"" + std::string(2U << 20U, 'x') + "\"}}";
    const std::string long_value = "{\"graphics\": {\"quality\": \"" + std::string(5000, 'q') + "\"}}";
    // None of these texts yields a usable object, so each gives one problem for the whole text and
    // no value is taken from it.
    for (const std::string& text : {std::string("{\"audio\": "), std::string("[1, 2]"), deep, huge}) {
        const SettingsLoad load = parse_settings(text);
        ASSERT_EQ(load.problems.size(), 1U);
        EXPECT_LT(load.problems[0].size(), 80U) << load.problems[0];
        EXPECT_EQ(load.settings, GameSettings{});
    }
    // This text is well formed and only its quality value is wrong, so the problem quotes that
    // value. The limit of 120 characters shows that the 5000 letters are cut short.
    const SettingsLoad quoted = parse_settings(long_value);
    ASSERT_EQ(quoted.problems.size(), 1U);
    EXPECT_LT(quoted.problems[0].size(), 120U) << "a long value is quoted in full";
}

TEST(KeyBindings, AKeyBoundElsewhereIsRefusedAndNamesItsOtherUse) {
    KeyBindings keys = default_key_bindings();
    // Slots count from 0, so this asks for the second key of horn. "Left" is by default the second
    // key of steering left, and that action and slot are what the refusal returns.
    const std::optional<KeyUse> refused = bind_key(keys, KeyAction::kHorn, 1, "Left");
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->action, KeyAction::kSteerLeft);
    EXPECT_EQ(refused->slot, 1U);
    EXPECT_EQ(keys, default_key_bindings()) << "a refused key changed the bindings";

    EXPECT_FALSE(bind_key(keys, KeyAction::kHorn, 1, "J").has_value());
    EXPECT_EQ(keys[static_cast<std::size_t>(KeyAction::kHorn)], (KeySlots{"H", "J"}));
    // The key a slot holds can be bound there again; a freed key can be bound elsewhere.
    EXPECT_FALSE(bind_key(keys, KeyAction::kHorn, 1, "J").has_value());
    // An empty name clears the slot. Horn gives up H here, which is why the next call can bind H
    // to looking back; in the other order it would be refused.
    EXPECT_FALSE(bind_key(keys, KeyAction::kHorn, 0, "").has_value());
    EXPECT_FALSE(bind_key(keys, KeyAction::kLookBack, 1, "H").has_value());
    EXPECT_EQ(find_key(keys, "H")->action, KeyAction::kLookBack);
}

}  // namespace
}  // namespace convoy
