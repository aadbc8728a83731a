// libFuzzer target: any bytes given to the prefs.json parser end in values and problem
// lines, never in a crash, a hang, deep recursion or undefined behaviour; and whatever it
// keeps is written back and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/storage/preference_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const convoy::PreferenceLoad load = convoy::parse_preferences(text);
    for (const std::string& line : load.problems) {
        // One short line per problem, whatever the file holds: values are quoted by a prefix.
        if (line.empty() || line.find('\n') != std::string::npos || line.size() > 400) {
            std::abort();
        }
    }
    // The salvaged values are saved as the new prefs.json: that file must read back sound.
    const convoy::PreferenceLoad again = convoy::parse_preferences(convoy::format_preferences(load.values));
    if (!again.problems.empty() || again.values != load.values) {
        std::abort();
    }
    return 0;
}
