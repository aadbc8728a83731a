#pragma once

namespace convoy {

struct FrontEnd;

// The `convoy` command line: `convoy report ...` (ad_report.h) or a run of the game
// (run_game_with()), its summary on standard output and messages on standard error; the
// process exit code. With a `front_end` a run that wants a window opens it in this process.
// Without one (the headless executable) such a run is handed over to the window executable
// (window_handover.h), so that a headless run never loads a window, OpenGL or sound library.
int app_main(int argc, char** argv, const FrontEnd* front_end);

}  // namespace convoy
