#pragma once

struct ImFont;
struct SDL_Window;
union SDL_Event;

namespace convoy {

// Dear ImGui on one SDL window and its OpenGL 3.3 context: ImGui's context with one font,
// and its SDL2 and OpenGL 3 backends, all shut down in reverse order by the destructor. It
// writes no imgui.ini or log file. One session at a time: ImGui's context is global.
class ImGuiSession {
public:
    ImGuiSession() = default;
    ~ImGuiSession();
    ImGuiSession(const ImGuiSession&) = delete;
    ImGuiSession& operator=(const ImGuiSession&) = delete;

    // Starts on `window`, whose OpenGL context `gl` (an SDL_GLContext) is current, with the
    // TrueType font at `font_path` rasterised at `font_pixels` (ImGui's own font when that file
    // is missing); false when a backend cannot start.
    [[nodiscard]] bool start(SDL_Window* window, void* gl, const char* font_path, float font_pixels);
    // Passes an SDL event to ImGui (its mouse, keys and display size); nothing before start().
    void process_event(const SDL_Event& event) const;
    // Begins an ImGui frame of the window as it is now.
    void new_frame() const;
    // The font; valid after a successful start() until the destructor.
    [[nodiscard]] ImFont* font() const { return font_; }

private:
    bool context_ = false;
    bool sdl_ = false;
    bool gl_ = false;
    ImFont* font_ = nullptr;
};

}  // namespace convoy
