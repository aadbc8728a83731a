#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include <glm/vec2.hpp>

#include "platform/render/imgui_session.h"
#include "platform/render/ui_element_painter.h"
#include "platform/render/ui_layer_plan.h"
#include "platform/ui/ui_rect.h"

struct ImDrawList;
struct SDL_Window;
union SDL_Event;

namespace convoy {

class Engine;
class UiButton;
class UiPainter;

// Draws the game's UI over the 3D scene at every frame through Dear ImGui: the UI elements
// of the scene (ui_layout.h) in their looks, their maps, the ads that the simulated networks
// show (ad_painter.h) and, over everything, the notice of progress not saved. Elements that
// look as in the frame before are drawn from layers (ui_layer_plan.h). Owns Dear ImGui on
// one window (imgui_session.h) and needs its OpenGL context current from start() to
// destruction.
class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Starts Dear ImGui on `window`, whose OpenGL context `gl` (an SDL_GLContext) is current,
    // and builds the UI's shaders; false when Dear ImGui cannot start.
    [[nodiscard]] bool start(SDL_Window* window, void* gl);
    // False, with painter_error() telling why, when the UI's own shaders did not build: Dear
    // ImGui's own backend then draws the UI.
    [[nodiscard]] bool painter_ready() const;
    [[nodiscard]] std::string painter_error() const;
    // Passes an SDL event on to Dear ImGui.
    void process_event(const SDL_Event& event) const;

    // Draws the UI of `engine` over a window of `window_size` window pixels whose frame
    // buffer is `drawable_size` pixels. `held` tells the buttons a pointer holds now (drawn
    // pressed); a button under `mouse` (window pixels) is drawn hovered. With `focus_ring`
    // set, the keyboard and pad focus ring is drawn around it, over the screen's elements.
    void draw(Engine& engine, glm::vec2 window_size, glm::ivec2 drawable_size, glm::vec2 mouse,
              const std::function<bool(const UiButton&)>& held,
              const std::optional<ScreenRect>& focus_ring = std::nullopt);

private:
    void draw_elements(Engine& engine, glm::vec2 size, glm::vec2 mouse,
                       const std::function<bool(const UiButton&)>& held,
                       const std::optional<ScreenRect>& focus_ring);

    // Where each layer lies and how its element's text is drawn over it (a map's).
    struct LayerPlace {
        glm::ivec2 origin{0};
        glm::ivec2 size{0};
        TextLook text;
    };

    ImGuiSession imgui_;
    std::unique_ptr<UiPainter> painter_;
    UiLayerPlan layer_plan_;
    std::unordered_map<std::uintptr_t, LayerPlace> layer_places_;
    std::unique_ptr<ImDrawList> layer_list_;  // what a layer is drawn from
};

}  // namespace convoy
