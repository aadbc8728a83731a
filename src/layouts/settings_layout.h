#pragma once

namespace convoy {

class Engine;
class SceneObject;
class SettingsMenu;

// The settings panel's objects under `panel` (a full-screen panel), wired into `menu`. Every
// button is an object named after what it does, so that a replay or a test presses it by
// name: "GeneralTab", "KeysTab", "SettingsBack"; on the general page "MasterVolumeDown",
// "MasterVolume1".."MasterVolume10" (the bar's segments), "MasterVolumeUp" (and Music...,
// Effects...), "Fullscreen", "WindowSizePrev"/"WindowSizeNext", "Vsync",
// "FrameCapPrev"/"FrameCapNext", "Quality", "ControlSchemePrev"/"ControlSchemeNext",
// "DeadZoneDown"/"DeadZoneUp", "Vibration"; on the keys page "Key_<action>_0" and
// "Key_<action>_1" (the action's name in settings.json: "Key_throttle_0"), "Clear_<action>"
// and "ResetKeys". The values are shown on "<Row>Value" texts ("FrameCapValue") and the
// messages on "SettingsStatus".
void build_settings_panel(Engine& engine, SettingsMenu& menu, SceneObject& panel);

// Screen 7, the settings screen: its sound service, "SettingsMenu" (SettingsMenu, whose
// Back returns to the main menu) and the panel "SettingsPanel".
void build_settings_screen(Engine& engine);

}  // namespace convoy
