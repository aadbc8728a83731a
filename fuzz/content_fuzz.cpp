// libFuzzer target: any bytes given to the level, vehicle and configuration parsers must
// end in content or in problem lines, never in a crash, a hang or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "layouts/content/config_content.h"
#include "layouts/content/level_content.h"
#include "layouts/content/vehicle_content.h"

namespace {

// A parse that returns content reports no problem, and one that returns none reports at
// least one: the executable refuses to start only with a message.
template <typename Result>
void check(const Result& result, const std::vector<std::string>& problems) {
    if (result.has_value() != problems.empty()) {
        std::abort();
    }
    for (const std::string& line : problems) {
        // One line per problem.
        if (line.empty() || line.find('\n') != std::string::npos) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        std::vector<std::string> problems;
        const auto level = convoy::parse_level(text, "level.json", problems);
        check(level, problems);
    }
    {
        std::vector<std::string> problems;
        const auto vehicles = convoy::parse_vehicles(text, "vehicles.json", problems);
        check(vehicles, problems);
    }
    {
        std::vector<std::string> problems;
        const auto config = convoy::parse_config(text, "config.json", problems);
        check(config, problems);
    }
    return 0;
}
