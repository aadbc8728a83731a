#include "platform/window/message_window.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/render/frame_capture.h"
#include "platform/render/png_image.h"

namespace convoy {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kFontPixels = 20.0F;

// Everything the window holds, released in reverse order whatever step failed.
struct MessageWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool sdl = false;
    bool imgui = false;
    bool imgui_sdl = false;
    bool imgui_gl = false;
    ~MessageWindow() {
        if (imgui_gl) {
            ImGui_ImplOpenGL3_Shutdown();
        }
        if (imgui_sdl) {
            ImGui_ImplSDL2_Shutdown();
        }
        if (imgui) {
            ImGui::DestroyContext();
        }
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

bool show_message_window(const MessageWindowOptions& options) {
    MessageWindow w;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    w.sdl = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    w.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(options.width, 200), std::max(options.height, 120),
                                SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (w.window == nullptr || (w.gl = SDL_GL_CreateContext(w.window)) == nullptr) {
        return false;
    }
    SDL_GL_MakeCurrent(w.window, w.gl);
    SDL_GL_SetSwapInterval(1);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    w.imgui = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    std::error_code ec;
    if (std::filesystem::exists(kFontPath, ec)) {
        io.Fonts->AddFontFromFileTTF(kFontPath, kFontPixels);
    }
    w.imgui_sdl = ImGui_ImplSDL2_InitForOpenGL(w.window, w.gl);
    w.imgui_gl = w.imgui_sdl && ImGui_ImplOpenGL3_Init("#version 330");
    if (!w.imgui_gl) {
        return false;
    }
    bool done = false;
    for (std::uint64_t frame = 1; !done; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            ImGui_ImplSDL2_ProcessEvent(&event);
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
        const bool last = done || (options.frames > 0 && frame >= options.frames);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2{0.0F, 0.0F});
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin(
            "message", nullptr,
            ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
        ImGui::TextColored(ImVec4{1.0F, 0.75F, 0.3F, 1.0F}, "%s", options.title.c_str());
        ImGui::Separator();
        ImGui::Spacing();
        ImGui::PushTextWrapPos(0.0F);
        ImGui::TextUnformatted(options.message.c_str());
        ImGui::PopTextWrapPos();
        const float button_width = 120.0F;
        ImGui::SetCursorPos(ImVec2{io.DisplaySize.x - button_width - 16.0F,
                                   io.DisplaySize.y - ImGui::GetFrameHeight() - 16.0F});
        if (ImGui::Button("OK", ImVec2{button_width, 0.0F})) {
            done = true;
        }
        ImGui::End();
        ImGui::Render();
        int dw = 0;
        int dh = 0;
        SDL_GL_GetDrawableSize(w.window, &dw, &dh);
        glViewport(0, 0, dw, dh);
        glClearColor(0.1F, 0.1F, 0.1F, 1.0F);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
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
