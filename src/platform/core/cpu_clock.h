#pragma once

namespace convoy {

// CPU seconds this process has used so far (every thread's, user and system): what a
// benchmark compares between the native program and the WebAssembly one under Node.js. In a
// browser page, where no CPU clock can be read, it is the page's monotonic clock instead.
[[nodiscard]] double process_cpu_seconds();

}  // namespace convoy
