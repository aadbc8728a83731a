#pragma once

#include <cstdint>
#include <string>

namespace convoy {

class PreferenceStore;

// Everything the game remembers between runs: integer preferences under these keys, and
// the rules by which the game changes them. Every component that reads or writes progress
// goes through this file. Every rule that adds to a stored value saturates at the ends of
// the 32-bit range, so no stored value, however damaged, makes it overflow.
namespace progress {

inline constexpr const char* kCash = "cash";
inline constexpr const char* kLevelNo = "levelno";
inline constexpr const char* kLevelNoOffroad = "levelnoOffroad";
inline constexpr const char* kUnlockLevelNo = "unlocklevelno";
inline constexpr const char* kVehicle = "vehicle";
inline constexpr const char* kSteerControl = "steercontrol";
inline constexpr const char* kRateUsCount = "rateuscount";
inline constexpr const char* kGdprPolicy = "GDPRPolicy";

inline constexpr int kCheckpointPay = 200;
inline constexpr int kWinPay = 1000;
inline constexpr int kDefaultSteerControl = 1;
// "GDPRPolicy" values.
inline constexpr int kConsentUnanswered = -1;
inline constexpr int kConsentDeclined = 0;
inline constexpr int kConsentAgreed = 1;

// "vehicle" + index + "lock": decimal index without leading zeros ("vehicle0lock").
[[nodiscard]] std::string vehicle_lock_key(int index);

// The level numbers after a win from level L with U open slots.
struct WinProgress {
    int levelno = 0;
    int unlocklevelno = 0;
    bool unlocked = false;  // a new slot was opened ("unlocklevelno" was written)
};
// The win rule: below the highest open level only "levelno" advances; otherwise the next
// two slots' worth opens: U' = L + 2, L' = L + 1.
[[nodiscard]] WinProgress win_progress(int levelno, int unlocklevelno);

// Counts one win towards the rate-us prompt; true when the prompt is due (every second
// win), in which case the count is set back to 0.
bool count_win_for_rate_us(PreferenceStore& store);
// Pays the win and applies the win rule; returns what it stored.
WinProgress apply_win(PreferenceStore& store);
// The win dialog's restart: the level just won is played again.
void rewind_level_for_replay(PreferenceStore& store);

// Adds `amount` to "cash" (saturating at the ends of the 32-bit range); returns the new cash.
int add_cash(PreferenceStore& store, int amount);

// The level selection's start: "unlocklevelno" created as 1, "levelno" 0 turned into 1.
void ensure_unlock_level(PreferenceStore& store);
void ensure_level_number(PreferenceStore& store);
// Stores a chosen level ("levelnoOffroad" in the off-road variant).
void choose_level(PreferenceStore& store, int levelnum, bool offroad);

[[nodiscard]] bool vehicle_owned(const PreferenceStore& store, int index);
// Buys vehicle `index` at `price`: false (nothing stored) when cash is below the price.
bool purchase_vehicle(PreferenceStore& store, int index, int price);
// The driving controls' restart: vehicle 0..4 advances in a ring; above 4 is left alone.
void advance_vehicle(PreferenceStore& store);

// The control scheme in force (default 1).
[[nodiscard]] int steer_control(const PreferenceStore& store);

}  // namespace progress
}  // namespace convoy
