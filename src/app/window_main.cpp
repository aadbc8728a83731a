#include "app/app_main.h"
#include "app/front_end.h"

// The window executable: the game with its front end (window, render, audio) linked in. The
// `convoy` executable hands every run that opens a window over to it, with the same
// arguments.
int main(int argc, char** argv) {
    return convoy::app_main(argc, argv, &convoy::window_front_end());
}
