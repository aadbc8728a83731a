/*
 * Brings Dear ImGui up in layers, the context, then the SDL2 backend, then the OpenGL one, and
 * sets a flag as each succeeds. The destructor undoes only flagged layers, so a start() that
 * failed halfway is cleaned up too.
 */
#include "platform/render/imgui_session.h"

#include <filesystem>
#include <system_error>

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

namespace convoy {

ImGuiSession::~ImGuiSession() {
    if (gl_) {
        ImGui_ImplOpenGL3_Shutdown();
    }
    if (sdl_) {
        ImGui_ImplSDL2_Shutdown();
    }
    if (context_) {
        ImGui::DestroyContext();
    }
}

bool ImGuiSession::start(SDL_Window* window, void* gl, const char* font_path, float font_pixels) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    context_ = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini beside the game
    io.LogFilename = nullptr;
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a path that cannot be examined
    // also ends at the built-in font.
    if (std::filesystem::exists(font_path, ec)) {
        font_ = io.Fonts->AddFontFromFileTTF(font_path, font_pixels);
    }
    if (font_ == nullptr) {
        font_ = io.Fonts->AddFontDefault();
    }
    sdl_ = ImGui_ImplSDL2_InitForOpenGL(window, gl);
#ifdef CONVOY_GLES
    // The OpenGL backend is tried only once SDL's is up. The string heads ImGui's own shaders and
    // must suit the context.
    gl_ = sdl_ && ImGui_ImplOpenGL3_Init("#version 300 es");
#else
    gl_ = sdl_ && ImGui_ImplOpenGL3_Init("#version 330");
#endif
    return gl_;
}

void ImGuiSession::process_event(const SDL_Event& event) const {
    if (sdl_) {
        ImGui_ImplSDL2_ProcessEvent(&event);
    }
}

void ImGuiSession::new_frame() const {
    // The backends go first: SDL's sets the display size and time step that ImGui::NewFrame()
    // reads.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

}  // namespace convoy
