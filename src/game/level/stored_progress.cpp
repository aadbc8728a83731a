#include "game/level/stored_progress.h"

#include <limits>

#include "platform/preference_store.h"

namespace convoy::progress {

std::string vehicle_lock_key(int index) {
    return "vehicle" + std::to_string(index) + "lock";
}

WinProgress win_progress(int levelno, int unlocklevelno) {
    // L < U - 1, written without the subtraction so that no stored value can overflow it.
    if (static_cast<long long>(levelno) + 1 < unlocklevelno) {
        return {levelno + 1, unlocklevelno, false};
    }
    auto clamp_add = [](int v, int add) {
        long long r = static_cast<long long>(v) + add;
        return r > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(r);
    };
    return {clamp_add(levelno, 1), clamp_add(levelno, 2), true};
}

bool count_win_for_rate_us(PreferenceStore& store) {
    if (!store.has_key(kRateUsCount)) {
        store.set_int(kRateUsCount, 0);
    }
    int count = store.get_int(kRateUsCount) + 1;
    store.set_int(kRateUsCount, count);
    if (count == 2) {
        store.set_int(kRateUsCount, 0);
        return true;
    }
    return false;
}

int add_cash(PreferenceStore& store, int amount) {
    long long cash = static_cast<long long>(store.get_int(kCash)) + amount;
    if (cash > std::numeric_limits<int>::max()) {
        cash = std::numeric_limits<int>::max();
    }
    store.set_int(kCash, static_cast<int>(cash));
    return static_cast<int>(cash);
}

WinProgress apply_win(PreferenceStore& store) {
    add_cash(store, kWinPay);
    WinProgress next = win_progress(store.get_int(kLevelNo), store.get_int(kUnlockLevelNo));
    if (next.unlocked) {
        store.set_int(kUnlockLevelNo, next.unlocklevelno);
    }
    store.set_int(kLevelNo, next.levelno);
    return next;
}

void rewind_level_for_replay(PreferenceStore& store) {
    store.set_int(kLevelNo, store.get_int(kLevelNo) - 1);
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
    store.set_int(kCash, cash - price);
    store.set_int(vehicle_lock_key(index), 1);
    return true;
}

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
