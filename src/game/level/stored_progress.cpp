/*
 * Holds the rules that change stored progress, each a read, a calculation and a write on the
 * preference store passed in. A win runs through apply_win(), which pays cash and stores what
 * win_progress() works out; a replay then takes the level number back by one. Sums on stored
 * values go through saturating_add() where they could leave the int range.
 */
#include "game/level/stored_progress.h"

#include <limits>

#include "platform/storage/preference_store.h"

namespace convoy::progress {

std::string vehicle_lock_key(int index) {
    return "vehicle" + std::to_string(index) + "lock";
}

namespace {

// a + b in 64 bits, held to the 32-bit range: no stored value, however damaged, overflows.
int saturating_add(int a, long long b) {
    // With a = 2147483647 and b = 1 the sum is 2147483648, which is held at 2147483647.
    const long long r = static_cast<long long>(a) + b;
    if (r > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (r < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(r);
}

}  // namespace

// With U = 6, winning level 3 gives 4 < 6, so the result is level 4 and U stays 6. Winning level 5
// gives 6 < 6, which is false, so the result is level 6 and U = 7.
WinProgress win_progress(int levelno, int unlocklevelno) {
    // L < U - 1, written without the subtraction so that no stored value can overflow it.
    if (static_cast<long long>(levelno) + 1 < unlocklevelno) {
        return {levelno + 1, unlocklevelno, false};
    }
    return {saturating_add(levelno, 1), saturating_add(levelno, 2), true};
}

bool count_win_for_rate_us(PreferenceStore& store) {
    if (!store.has_key(kRateUsCount)) {
        store.set_int(kRateUsCount, 0);
    }
    const int count = saturating_add(store.get_int(kRateUsCount), 1);
    store.set_int(kRateUsCount, count);
    if (count == 2) {
        store.set_int(kRateUsCount, 0);
        return true;
    }
    return false;
}

int add_cash(PreferenceStore& store, int amount) {
    const int cash = saturating_add(store.get_int(kCash), amount);
    store.set_int(kCash, cash);
    return cash;
}

WinProgress apply_win(PreferenceStore& store) {
    add_cash(store, kWinPay);
    // Both numbers are read before either is written, since the rule needs the level just won.
    WinProgress next = win_progress(store.get_int(kLevelNo), store.get_int(kUnlockLevelNo));
    if (next.unlocked) {
        store.set_int(kUnlockLevelNo, next.unlocklevelno);
    }
    store.set_int(kLevelNo, next.levelno);
    return next;
}

// Undoes the single step that apply_win() stored, so it fits one call per win; a slot opened by
// that win stays open.
void rewind_level_for_replay(PreferenceStore& store) {
    store.set_int(kLevelNo, saturating_add(store.get_int(kLevelNo), -1));
}

void ensure_unlock_level(PreferenceStore& store) {
    if (!store.has_key(kUnlockLevelNo)) {
        store.set_int(kUnlockLevelNo, 1);
    }
}

void ensure_level_number(PreferenceStore& store) {
    if (store.get_int(kLevelNo) == 0) {
        store.set_int(kLevelNo, 1);
    }
}

void choose_level(PreferenceStore& store, int levelnum, bool offroad) {
    store.set_int(offroad ? kLevelNoOffroad : kLevelNo, levelnum);
}

bool vehicle_owned(const PreferenceStore& store, int index) {
    return store.get_int(vehicle_lock_key(index)) == 1;
}

bool purchase_vehicle(PreferenceStore& store, int index, int price) {
    int cash = store.get_int(kCash, 0);
    if (cash < price) {
        return false;
    }
    // The price is widened before the minus sign, as negating the smallest int would overflow.
    store.set_int(kCash, saturating_add(cash, -static_cast<long long>(price)));
    store.set_int(vehicle_lock_key(index), 1);
    return true;
}

// Vehicle 3 becomes 4; vehicle 4 is first stored as 5 and then set to 0, which closes the ring.
void advance_vehicle(PreferenceStore& store) {
    int vehicle = store.get_int(kVehicle);
    if (vehicle <= 4) {
        store.set_int(kVehicle, vehicle + 1);
        if (store.get_int(kVehicle) == 5) {
            store.set_int(kVehicle, 0);
        }
    }
}

int steer_control(const PreferenceStore& store) {
    return store.get_int(kSteerControl, kDefaultSteerControl);
}

}  // namespace convoy::progress
