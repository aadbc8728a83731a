/*
 * Runs the report command when the first argument is exactly "report"; otherwise parses the
 * options and starts the game, or prints the parser's message and returns its exit code.
 */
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
    return convoy::run_game(*parsed.options, std::cout, std::cerr);
}
