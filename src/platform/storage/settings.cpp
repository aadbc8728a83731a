#include "platform/storage/settings.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace convoy {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxSettingsBytes = 1U << 20U;
constexpr int kMaxDepth = 16;

// One row per action: its names and its default bindings. A new action is one more row
// (and its enum value).
struct ActionRow {
    KeyAction action;
    const char* name;
    const char* label;
    KeySlots keys;
    KeySlots pad;
};
// A function's own static: GameSettings' defaults may be made during static initialisation.
const std::array<ActionRow, kKeyActionCount>& actions() {
    static const std::array<ActionRow, kKeyActionCount> table{{
        {KeyAction::kThrottle, "throttle", "Throttle", {"W", "Up"}, {}},
        {KeyAction::kBrake, "brake", "Brake, reverse", {"S", "Down"}, {}},
        {KeyAction::kSteerLeft, "steer_left", "Steer left", {"A", "Left"}, {}},
        {KeyAction::kSteerRight, "steer_right", "Steer right", {"D", "Right"}, {}},
        {KeyAction::kHandbrake, "handbrake", "Handbrake", {"Space", ""}, {"a", ""}},
        {KeyAction::kHorn, "horn", "Horn", {"H", ""}, {"x", ""}},
        {KeyAction::kLookBack, "look_back", "Look back", {"C", ""}, {"leftshoulder", ""}},
        {KeyAction::kView, "view", "Chase or cab view", {"V", ""}, {"rightshoulder", ""}},
        {KeyAction::kBack, "back", "Back, pause", {"Escape", ""}, {"back", "b"}},
        {KeyAction::kRecover, "recover", "Recover when stuck", {"R", ""}, {"y", ""}},
    }};
    return table;
}

std::size_t index_of(KeyAction action) {
    return static_cast<std::size_t>(action);
}

// A value as a message quotes it: at most a short prefix, so a huge value is never echoed.
std::string quoted(const json& value) {
    std::string text = value.dump();
    constexpr std::size_t kShown = 40;
    if (text.size() > kShown) {
        text = text.substr(0, kShown) + "...";
    }
    return text;
}

// The deepest nesting of arrays and objects in `text`, counted without building anything.
int nesting_depth(const std::string& text) {
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Reads the fields of one section of the file; each unusable value leaves its default and
// adds a problem.
class SectionReader {
public:
    SectionReader(const json& doc, const char* section, std::vector<std::string>& problems)
        : section_(section), problems_(problems) {
        auto it = doc.find(section);
        if (it == doc.end()) {
            return;
        }
        if (!it->is_object()) {
            problems_.push_back(std::string(section) + ": " + quoted(*it) + " is not an object");
            return;
        }
        object_ = &*it;
    }

    void number(const char* key, float& out, float lo, float hi) {
        const json* v = find(key);
        if (v == nullptr) {
            return;
        }
        if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < lo ||
            v->get<double>() > hi) {
            problem(key, *v, "is not a number from " + trimmed(lo) + " to " + trimmed(hi));
            return;
        }
        out = v->get<float>();
    }
    void integer(const char* key, int& out, int lo, int hi) {
        std::optional<int> value;
        integer(key, value, lo, hi);
        if (value) {
            out = *value;
        }
    }
    void integer(const char* key, std::optional<int>& out, int lo, int hi) {
        const json* v = find(key);
        if (v == nullptr) {
            return;
        }
        if (!v->is_number_integer() || v->get<double>() < lo || v->get<double>() > hi) {
            problem(key, *v,
                    "is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
            return;
        }
        out = static_cast<int>(v->get<std::int64_t>());
    }
    void boolean(const char* key, bool& out) {
        const json* v = find(key);
        if (v == nullptr) {
            return;
        }
        if (!v->is_boolean()) {
            problem(key, *v, "is not true or false");
            return;
        }
        out = v->get<bool>();
    }
    [[nodiscard]] const json* find(const char* key) const {
        if (object_ == nullptr) {
            return nullptr;
        }
        auto it = object_->find(key);
        return it == object_->end() ? nullptr : &*it;
    }
    void problem(const std::string& key, const json& value, const std::string& what) {
        problems_.push_back(std::string(section_) + "." + key + ": " + quoted(value) + " " + what);
    }

private:
    static std::string trimmed(float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') {
            s.pop_back();
        }
        return s;
    }
    const char* section_;
    std::vector<std::string>& problems_;
    const json* object_ = nullptr;
};

// Reads section `section` ("keys" or "pad") into `bindings`. With `known` non-null, a name
// outside it leaves that action's default and adds a problem.
void read_bindings(const json& doc, const char* section_name, const std::vector<std::string>* known,
                   KeyBindings& bindings, std::vector<std::string>& problems) {
    SectionReader section(doc, section_name, problems);
    KeyBindings read = bindings;
    for (const KeyAction action : all_key_actions()) {
        const char* name = key_action_name(action);
        const json* v = section.find(name);
        if (v == nullptr) {
            continue;
        }
        if (!v->is_array() || v->size() > kKeysPerAction ||
            !std::all_of(v->begin(), v->end(),
                         [](const json& k) { return k.is_string() && k.size() < 64; })) {
            section.problem(name, *v,
                            known != nullptr ? "is not a list of up to two gamepad button names"
                                             : "is not a list of up to two key names");
            continue;
        }
        KeySlots slots{};
        bool usable = true;
        for (std::size_t i = 0; i < v->size(); ++i) {
            slots[i] = (*v)[i].get<std::string>();
            if (known != nullptr && !slots[i].empty() &&
                std::find(known->begin(), known->end(), slots[i]) == known->end()) {
                section.problem(name, (*v)[i],
                                "is not a gamepad button (one of a, b, x, y, back, start, leftshoulder, "
                                "rightshoulder, leftstick, rightstick, dpup, dpdown, dpleft, dpright, ...); "
                                "the default is kept");
                usable = false;
            }
        }
        if (usable) {
            read[index_of(action)] = slots;
        }
    }
    // A key bound twice makes the bindings unusable as a whole: the defaults stay.
    for (const KeyAction action : all_key_actions()) {
        for (std::size_t slot = 0; slot < kKeysPerAction; ++slot) {
            const std::string& key = read[index_of(action)][slot];
            if (key.empty()) {
                continue;
            }
            const std::optional<KeyUse> first = find_key(read, key);
            if (first && (first->action != action || first->slot != slot)) {
                problems.push_back(std::string(section_name) + ": \"" + key.substr(0, 40) +
                                   "\" is bound to both " + key_action_name(first->action) + " and " +
                                   key_action_name(action));
                return;
            }
        }
    }
    bindings = read;
}

json bindings_json(const KeyBindings& bindings) {
    json out = json::object();
    for (const KeyAction action : all_key_actions()) {
        json list = json::array();
        for (const std::string& key : bindings[index_of(action)]) {
            if (!key.empty()) {
                list.push_back(key);
            }
        }
        out[key_action_name(action)] = list;
    }
    return out;
}

}  // namespace

const char* key_action_name(KeyAction action) {
    return actions()[index_of(action)].name;
}

const char* key_action_label(KeyAction action) {
    return actions()[index_of(action)].label;
}

std::array<KeyAction, kKeyActionCount> all_key_actions() {
    std::array<KeyAction, kKeyActionCount> all{};
    for (std::size_t i = 0; i < kKeyActionCount; ++i) {
        all[i] = actions()[i].action;
    }
    return all;
}

KeyBindings default_key_bindings() {
    KeyBindings keys{};
    for (const ActionRow& row : actions()) {
        keys[index_of(row.action)] = row.keys;
    }
    return keys;
}

KeyBindings default_pad_bindings() {
    KeyBindings pad{};
    for (const ActionRow& row : actions()) {
        pad[index_of(row.action)] = row.pad;
    }
    return pad;
}

const std::vector<std::string>& pad_button_names() {
    // SDL's names for a game controller's buttons (SDL_GameControllerGetStringForButton).
    static const std::vector<std::string> names{"a",
                                                "b",
                                                "x",
                                                "y",
                                                "back",
                                                "guide",
                                                "start",
                                                "leftstick",
                                                "rightstick",
                                                "leftshoulder",
                                                "rightshoulder",
                                                "dpup",
                                                "dpdown",
                                                "dpleft",
                                                "dpright",
                                                "misc1",
                                                "paddle1",
                                                "paddle2",
                                                "paddle3",
                                                "paddle4",
                                                "touchpad"};
    return names;
}

const std::vector<int>& frame_cap_choices() {
    static const std::vector<int> choices{30, 60, 120, 144, 0};
    return choices;
}

const std::vector<std::array<int, 2>>& window_size_choices() {
    static const std::vector<std::array<int, 2>> choices{{960, 540},  {1280, 720},  {1366, 768},
                                                         {1600, 900}, {1920, 1080}, {2560, 1440}};
    return choices;
}

std::vector<std::array<int, 2>> window_size_choices_within(int usable_width, int usable_height) {
    if (usable_width <= 0 || usable_height <= 0) {
        return window_size_choices();
    }
    std::vector<std::array<int, 2>> fit;
    for (const std::array<int, 2>& size : window_size_choices()) {
        if (size[0] <= usable_width && size[1] <= usable_height) {
            fit.push_back(size);
        }
    }
    if (fit.empty()) {
        fit.push_back({std::max(usable_width, kMinWindowSide), std::max(usable_height, kMinWindowSide)});
    }
    return fit;
}

SettingsLoad parse_settings(const std::string& text) {
    SettingsLoad load;
    if (text.size() > kMaxSettingsBytes) {
        load.problems.push_back("larger than " + std::to_string(kMaxSettingsBytes) + " bytes");
        return load;
    }
    if (nesting_depth(text) > kMaxDepth) {
        load.problems.emplace_back("nested more than " + std::to_string(kMaxDepth) + " levels deep");
        return load;
    }
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        load.problems.emplace_back("not valid JSON");
        return load;
    }
    if (!doc.is_object()) {
        load.problems.emplace_back("not a JSON object");
        return load;
    }
    GameSettings& s = load.settings;
    std::vector<std::string>& p = load.problems;
    SectionReader audio(doc, "audio", p);
    audio.number("master", s.master_volume, 0.0F, 1.0F);
    audio.number("music", s.music_volume, 0.0F, 1.0F);
    audio.number("effects", s.effects_volume, 0.0F, 1.0F);
    SectionReader window(doc, "window", p);
    window.boolean("fullscreen", s.fullscreen);
    window.integer("width", s.window_width, kMinWindowSide, kMaxWindowSide);
    window.integer("height", s.window_height, kMinWindowSide, kMaxWindowSide);
    window.integer("x", s.window_x, -kMaxWindowSide, kMaxWindowSide);
    window.integer("y", s.window_y, -kMaxWindowSide, kMaxWindowSide);
    window.boolean("vsync", s.vsync);
    if (const json* cap = window.find("frame_cap"); cap != nullptr) {
        int value = s.frame_cap;
        window.integer("frame_cap", value, 0, 1000);
        if (value != 0 && value < 20) {
            window.problem("frame_cap", *cap, "is neither 0 (no cap) nor from 20 to 1000");
        } else {
            s.frame_cap = value;
        }
    }
    SectionReader graphics(doc, "graphics", p);
    if (const json* q = graphics.find("quality"); q != nullptr) {
        const std::optional<QualityChoice> quality =
            q->is_string() ? parse_quality_choice(q->get<std::string>()) : std::nullopt;
        if (quality) {
            s.quality = *quality;
        } else {
            graphics.problem("quality", *q, "is not \"auto\", \"low\" or \"high\"");
        }
    }
    read_bindings(doc, "keys", nullptr, s.keys, p);
    read_bindings(doc, "pad", &pad_button_names(), s.pad_buttons, p);
    SectionReader gamepad(doc, "gamepad", p);
    gamepad.number("dead_zone", s.dead_zone, 0.0F, kMaxDeadZone);
    gamepad.boolean("vibration", s.vibration);
    return load;
}

std::string settings_json(const GameSettings& s) {
    json window = {{"fullscreen", s.fullscreen},
                   {"width", s.window_width},
                   {"height", s.window_height},
                   {"vsync", s.vsync},
                   {"frame_cap", s.frame_cap}};
    if (s.window_x && s.window_y) {
        window["x"] = *s.window_x;
        window["y"] = *s.window_y;
    }
    // Volumes are kept to two decimals: the file reads as the screen shows them.
    auto round2 = [](float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; };
    const json doc = {
        {"audio",
         {{"master", round2(s.master_volume)},
          {"music", round2(s.music_volume)},
          {"effects", round2(s.effects_volume)}}},
        {"window", window},
        {"graphics", {{"quality", quality_choice_name(s.quality)}}},
        {"keys", bindings_json(s.keys)},
        {"pad", bindings_json(s.pad_buttons)},
        {"gamepad", {{"dead_zone", round2(s.dead_zone)}, {"vibration", s.vibration}}},
    };
    return doc.dump(2) + "\n";
}

std::optional<KeyUse> find_key(const KeyBindings& keys, const std::string& key) {
    if (key.empty()) {
        return std::nullopt;
    }
    for (std::size_t a = 0; a < kKeyActionCount; ++a) {
        for (std::size_t slot = 0; slot < kKeysPerAction; ++slot) {
            if (keys[a][slot] == key) {
                return KeyUse{actions()[a].action, slot};
            }
        }
    }
    return std::nullopt;
}

std::optional<KeyUse> bind_key(KeyBindings& keys, KeyAction action, std::size_t slot,
                               const std::string& key) {
    if (slot >= kKeysPerAction) {
        return std::nullopt;
    }
    const std::optional<KeyUse> used = find_key(keys, key);
    if (used && (used->action != action || used->slot != slot)) {
        return used;
    }
    keys[index_of(action)][slot] = key;
    return std::nullopt;
}

}  // namespace convoy
