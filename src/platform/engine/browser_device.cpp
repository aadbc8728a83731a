#include "platform/engine/browser_device.h"

// Only the web build has a browser to hand links to.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include "platform/core/debug_log.h"

// The browser calls, as C functions for the JavaScript side. clang-format would split
// JavaScript's === into "== =", which the stringified body would keep.
// clang-format off

// 1 when the browser took the link, 0 when window.open is missing or threw (a sandboxed
// frame). With "noopener" window.open returns null even when the tab opened, so a blocked
// pop-up cannot be told from an opened one.
EM_JS(int, convoy_open_link, (const char* url), {
    try {
        if (typeof window === 'undefined' || typeof window.open !== 'function') {
            return 0;
        }
        window.open(UTF8ToString(url), '_blank', 'noopener');
        return 1;
    } catch (e) {
        return 0;
    }
});

// One pulse of `ms` milliseconds where navigator.vibrate exists; 1 when it was asked.
EM_JS(int, convoy_vibrate, (int ms), {
    try {
        if (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') {
            return navigator.vibrate(ms) ? 1 : 0;
        }
    } catch (e) {
    }
    return 0;
});

// clang-format on

namespace convoy {

void BrowserDevice::vibrate() {
    if (!allowed_ || allowed_()) {
        (void)convoy_vibrate(kVibrateMilliseconds);
    }
}

bool BrowserDevice::open_link(const std::string& link) {
    if (!may_open_link(link, log_)) {
        return false;
    }
    if (convoy_open_link(link.c_str()) == 0) {
        log_.write("link not opened: the browser has no window to open it in: " + printable_link(link));
        return false;
    }
    return true;
}

}  // namespace convoy

#endif  // __EMSCRIPTEN__
