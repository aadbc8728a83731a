/*
 * Shows a title and a message in a window of its own and blocks until it is dismissed or a frame
 * limit is reached. Setup runs from SDL video through the window and its OpenGL context to the
 * Dear ImGui session, storing each in a MessageWindow, whose destructor undoes whatever was
 * reached. In a browser build the text goes to a function of the page instead.
 */
#include "platform/window/message_window.h"

#include <algorithm>
#include <memory>

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/render/frame_capture.h"
#include "platform/render/imgui_session.h"
#include "platform/render/message_panel.h"
#include "platform/render/png_image.h"
#include "platform/window/window_class.h"

namespace convoy {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kFontPixels = 20.0F;

// Everything the window holds, released in reverse order whatever step failed.
struct MessageWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    // Set only after SDL_InitSubSystem succeeds, so the quit call is always paired with it. SDL
    // counts these calls, so video started elsewhere keeps running.
    bool sdl = false;
    std::unique_ptr<ImGuiSession> imgui;
    ~MessageWindow() {
        imgui.reset();  // Dear ImGui goes before the context it draws with
        if (gl != nullptr) {
            SDL_GL_DeleteContext(gl);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        if (sdl) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
};

}  // namespace

// False means the message could not be shown. On the desktop true comes after the window has
// closed; in a browser it comes as soon as the page has taken the text.
bool show_message_window(const MessageWindowOptions& options) {
#ifdef __EMSCRIPTEN__
    // A page cannot wait in a loop of its own: the page's shell shows the message in its
    // place of the game, when it can.
    return EM_ASM_INT(
               {
                   if (typeof Module['convoyShowMessage'] != 'function') {
                       return 0;
                   }
                   Module['convoyShowMessage'](UTF8ToString($0), UTF8ToString($1));
                   return 1;
               },
               options.title.c_str(), options.message.c_str()) != 0;
#endif
    // Declared before `w`, so it is destroyed after the window and SDL video are gone.
    const ScopedWindowClass window_class(options.window_class);
    MessageWindow w;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    w.sdl = true;
    // SDL reads these attributes when it creates the window and context, so they must come first.
    // They persist between windows, hence the explicit zeros for multisampling.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    w.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(options.width, 200), std::max(options.height, 120),
                                SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    // The context is created only if the window exists. On failure the destructor releases
    // whichever of them was made.
    if (w.window == nullptr || (w.gl = SDL_GL_CreateContext(w.window)) == nullptr) {
        return false;
    }
    SDL_GL_MakeCurrent(w.window, w.gl);
    SDL_GL_SetSwapInterval(1);
    w.imgui = std::make_unique<ImGuiSession>();
    if (!w.imgui->start(w.window, w.gl, kFontPath, kFontPixels)) {
        return false;
    }
    bool done = false;
    // Counts from 1, so a limit of 1 draws exactly one frame; 0 means no limit.
    for (std::uint64_t frame = 1; !done; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            w.imgui->process_event(event);
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
                done = true;
            }
            if (event.type == SDL_KEYDOWN &&
                (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER ||
                 event.key.keysym.sym == SDLK_ESCAPE)) {
                done = true;
            }
        }
        // Fixed before the panel is painted: a close event or key still gets one last frame, with
        // its screenshot, whereas a dismissal from the panel ends the loop after this frame
        // without one.
        const bool last = done || (options.frames > 0 && frame >= options.frames);
        int dw = 0;
        int dh = 0;
        // Asked for in every frame, in pixels, which can outnumber the window's own units on a
        // high-DPI screen.
        SDL_GL_GetDrawableSize(w.window, &dw, &dh);
        w.imgui->new_frame();
        if (paint_message_panel(options.title, options.message, glm::ivec2{dw, dh})) {
            done = true;
        }
        // Captured before the swap, after which the back buffer's contents are undefined.
        if (last && !options.screenshot.empty()) {
            (void)write_png(options.screenshot, capture_back_buffer(w.window));
        }
        SDL_GL_SwapWindow(w.window);
        if (last) {
            break;
        }
    }
    return true;
}

}  // namespace convoy
