#include "platform/render/gl_context.h"

#include <cstdlib>
#include <cstring>
#include <thread>

#include <sched.h>

#include "platform/render/gl_api.h"

namespace convoy {

namespace {

// The cores this process may run on (as llvmpipe counts them: one core alone, as under
// taskset, and it draws on the calling thread).
unsigned usable_cores() {
#ifndef __EMSCRIPTEN__  // a browser's WebGL draws on threads of its own
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
#endif
    return std::thread::hardware_concurrency();
}

}  // namespace

SoftwareRendererThreads::SoftwareRendererThreads() {
    const unsigned cores = usable_cores();
    if (std::getenv("LP_NUM_THREADS") == nullptr && cores > kMost) {
        set_ = setenv("LP_NUM_THREADS", std::to_string(kMost).c_str(), 0) == 0;
        cores_ = cores;
    }
}

SoftwareRendererThreads::~SoftwareRendererThreads() {
    if (set_) {
        unsetenv("LP_NUM_THREADS");
    }
}

std::string SoftwareRendererThreads::note() const {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!set_ || renderer == nullptr || std::strstr(renderer, "llvmpipe") == nullptr) {
        return {};
    }
    return "window: Mesa's software renderer draws with " + std::to_string(kMost) + " threads of " +
           std::to_string(cores_) + " cores (LP_NUM_THREADS sets another count)";
}

void wait_for_drawing() {
    glFinish();
}

}  // namespace convoy
