// The window front end on a toy scene: drive the box with W/A/S/D or a gamepad, click the
// button, Escape or closing the window ends it.
//
//   convoy_window_demo [--frames N] [--size WxH] [--screenshot FILE]

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "platform/engine/desktop_device.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/window/rumble_device.h"
#include "platform/window/toy_scene.h"
#include "platform/window/window.h"

namespace {

// Ends the demo from inside the scene: it polls the engine's input in its own update and asks the
// engine to quit, so main() needs no key handling.
class QuitOnBack final : public convoy::Component {
public:
    void update() override {
        if (engine().input().key_down(convoy::Key::kBack)) {
            engine().request_quit();
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    convoy::WindowOptions options;
    options.title = "Convoy window demo";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            // The ++i consumes the value, so the loop does not read it as an option. `end` has to
            // reach the terminator, which refuses "12x".
            const unsigned long long n = std::strtoull(argv[++i], &end, 10);
            if (end == nullptr || *end != '\0') {
                std::cerr << "--frames needs a whole number, not \"" << argv[i] << "\"\n";
                return 2;
            }
            options.frames = n;
        } else if (arg == "--size" && i + 1 < argc) {
            // Both numbers must convert: "1280" alone yields one and is refused.
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) {
                std::cerr << "--size needs WIDTHxHEIGHT, not \"" << argv[i] << "\"\n";
                return 2;
            }
        } else if (arg == "--screenshot" && i + 1 < argc) {
            options.screenshot = argv[++i];
        } else {
            // Also reached when an option that needs a value comes last, since its i + 1 < argc
            // test fails.
            std::cerr << "usage: " << argv[0] << " [--frames N] [--size WxH] [--screenshot FILE]\n";
            return 2;
        }
    }
    convoy::Engine engine;
    engine.log().set_sink([](const std::string& line) { std::cerr << line << '\n'; });
    // The rumble device wraps and owns the desktop device. The log's sink is set before this, so
    // lines logged while the devices are built already reach stderr.
    engine.set_device(
        std::make_unique<convoy::RumbleDevice>(std::make_unique<convoy::DesktopDevice>(engine.log())));
    convoy::build_toy_scene(engine);
    engine.create_object("Quit").add_component<QuitOnBack>();
    return convoy::run_window(engine, options);
}
