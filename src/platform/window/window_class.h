#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace convoy {

// While it lives, the windows SDL makes carry `name` as their class (X11's WM_CLASS,
// Wayland's app id), which desktops match to the game's launcher and icon, unless the
// environment names one already. SDL takes the class from the environment when it makes a
// window, and from the executable's name without it; the game's window is made by the
// convoy-window executable, so the class is named. The variables are set for that moment
// only: programs the game starts later keep their default.
class ScopedWindowClass {
public:
    explicit ScopedWindowClass(const std::string& name) {
        if (name.empty()) {
            return;
        }
        for (const char* variable : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"}) {
            if (std::getenv(variable) == nullptr && setenv(variable, name.c_str(), 0) == 0) {
                set_.push_back(variable);
            }
        }
    }
    ~ScopedWindowClass() {
        for (const char* variable : set_) {
            unsetenv(variable);
        }
    }
    ScopedWindowClass(const ScopedWindowClass&) = delete;
    ScopedWindowClass& operator=(const ScopedWindowClass&) = delete;

private:
    std::vector<const char*> set_;
};

}  // namespace convoy
