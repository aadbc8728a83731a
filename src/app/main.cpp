#include <iostream>
#include <string>

#include "app/ad_report.h"
#include "app/app_options.h"
#include "app/run.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "report") {
        return convoy::run_report_command(argc, argv, std::cout, std::cerr);
    }
    convoy::ParsedOptions parsed = convoy::parse_app_options(argc, argv);
    if (!parsed.options) {
        (parsed.exit_code == 0 ? std::cout : std::cerr) << parsed.message << "\n";
        return parsed.exit_code;
    }
#ifdef __EMSCRIPTEN__
    if (convoy::display_available()) {
        // In a page the browser runs the frames: main returns and the game goes on.
        convoy::start_game_in_browser(*parsed.options);
        return 0;
    }
#endif
    return convoy::run_game(*parsed.options, std::cout, std::cerr);
}
