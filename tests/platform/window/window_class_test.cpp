#include "platform/window/window_class.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace convoy {
namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

// The class is in the environment only while the windows are made, a class the player's
// environment names wins, and afterwards the environment is as it was (programs the game
// starts see no trace of it).
TEST(ScopedWindowClass, NamesTheClassWhileItLivesUnlessTheEnvironmentDoes) {
    struct Case {
        const char* name;
        std::optional<std::string> before;  // SDL_VIDEO_X11_WMCLASS before
        std::string window_class;
        std::optional<std::string> during;
    };
    const Case cases[] = {
        {"unset", std::nullopt, "convoy", "convoy"},
        {"the player's own", "mine", "convoy", "mine"},
        {"no class asked", std::nullopt, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsetenv("SDL_VIDEO_WAYLAND_WMCLASS");
        if (c.before) {
            setenv("SDL_VIDEO_X11_WMCLASS", c.before->c_str(), 1);
        } else {
            unsetenv("SDL_VIDEO_X11_WMCLASS");
        }
        {
            const ScopedWindowClass scoped(c.window_class);
            EXPECT_EQ(variable("SDL_VIDEO_X11_WMCLASS"), c.during);
            EXPECT_EQ(variable("SDL_VIDEO_WAYLAND_WMCLASS"),
                      c.window_class.empty() ? std::nullopt : std::optional<std::string>(c.window_class));
        }
        EXPECT_EQ(variable("SDL_VIDEO_X11_WMCLASS"), c.before);
        EXPECT_EQ(variable("SDL_VIDEO_WAYLAND_WMCLASS"), std::nullopt);
    }
    unsetenv("SDL_VIDEO_X11_WMCLASS");
}

}  // namespace
}  // namespace convoy
