/*
 * Chooses what a command line becomes: the ad report, an early exit with a text, a game in this
 * process, or a handover to the window program. The options are parsed once, and each later branch
 * relies on them being present.
 */
#include "app/app_main.h"

#include <iostream>
#include <string>

#include "app/ad_report.h"
#include "app/app_options.h"
#include "app/run.h"
#ifndef __EMSCRIPTEN__
#include "app/window_handover.h"
#endif

namespace convoy {

int app_main(int argc, char** argv, const FrontEnd* front_end) {
    // Only the first argument selects the report, so "convoy --headless report" goes to the option
    // parser.
    if (argc >= 2 && std::string(argv[1]) == "report") {
        return run_report_command(argc, argv, std::cout, std::cerr);
    }
    ParsedOptions parsed = parse_app_options(argc, argv);
    if (!parsed.options) {
        (parsed.exit_code == 0 ? std::cout : std::cerr) << parsed.message << "\n";
        return parsed.exit_code;
    }
#ifdef __EMSCRIPTEN__
    if (front_end != nullptr && display_available()) {
        // In a page the browser runs the frames: main returns and the game goes on.
        start_game_in_browser(*parsed.options, *front_end);
        return 0;
    }
#else
    if (front_end == nullptr && !parsed.options->headless && display_available()) {
        return hand_over_to_window(argv, std::cerr);
    }
#endif
    return run_game_with(*parsed.options, std::cout, std::cerr, front_end);
}

}  // namespace convoy
