#include <iostream>

#include "app/app_options.h"
#include "app/run.h"

int main(int argc, char** argv) {
    convoy::ParsedOptions parsed = convoy::parse_app_options(argc, argv);
    if (!parsed.options) {
        (parsed.exit_code == 0 ? std::cout : std::cerr) << parsed.message << "\n";
        return parsed.exit_code;
    }
    return convoy::run_game(*parsed.options, std::cout, std::cerr);
}
