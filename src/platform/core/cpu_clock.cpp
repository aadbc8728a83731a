/*
 * Reads the CPU time used by the process, in seconds, with a page-clock fallback under Emscripten.
 */
#include "platform/core/cpu_clock.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <ctime>
#endif

namespace convoy {

#ifdef __EMSCRIPTEN__

// clang-format off
EM_JS(double, convoy_process_cpu_seconds, (), {
    if (typeof process != 'undefined' && process.cpuUsage) {
        const used = process.cpuUsage();
        // cpuUsage() counts microseconds: user 1500000 and system 500000 give 2.0.
        return (used.user + used.system) / 1e6;
    }
    return performance.now() / 1000;
});
// clang-format on

double process_cpu_seconds() {
    return convoy_process_cpu_seconds();
}

#else

double process_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // 2 whole seconds and 500000000 nanoseconds give 2.5.
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

#endif

}  // namespace convoy
