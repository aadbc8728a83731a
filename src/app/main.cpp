#include "app/app_main.h"
#include "app/front_end.h"

// The game's command. On the desktop it links no window, OpenGL or sound library: a run that
// opens a window continues in the window executable (window_main.cpp). The web build has
// one program, the front end linked in.
int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
    return convoy::app_main(argc, argv, &convoy::window_front_end());
#else
    return convoy::app_main(argc, argv, nullptr);
#endif
}
