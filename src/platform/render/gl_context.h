#pragma once

#include <string>

namespace convoy {

// What the window needs of the OpenGL driver around its context.

// Mesa's software renderer (llvmpipe) rasterises with one thread per core unless
// LP_NUM_THREADS says otherwise. At this game's frame sizes threads past four cost much more
// CPU and save little time (bench/README.md), so a context made while this lives gets at most
// four; a count the player set is left alone, and the environment is as before once it goes
// (programs the game starts, a browser for a link, keep their own default).
class SoftwareRendererThreads {
public:
    static constexpr unsigned kMost = 4;

    SoftwareRendererThreads();
    ~SoftwareRendererThreads();
    SoftwareRendererThreads(const SoftwareRendererThreads&) = delete;
    SoftwareRendererThreads& operator=(const SoftwareRendererThreads&) = delete;

    // The log line for the current OpenGL context, made meanwhile; empty when nothing was
    // chosen or its renderer is not llvmpipe.
    [[nodiscard]] std::string note() const;

private:
    bool set_ = false;
    unsigned cores_ = 0;
};

// Waits until the current OpenGL context has drawn everything asked of it (glFinish): a
// frame is on screen only once the driver is done with it.
void wait_for_drawing();

}  // namespace convoy
