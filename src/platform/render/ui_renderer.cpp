/*
 * Runs one UI frame: it collects the scene's elements, paints them into Dear ImGui's background
 * list and draws the result with UiPainter, or with Dear ImGui's own backend when the painter's
 * shaders did not build. For each element, layer_plan_ decides from a key of what it shows whether
 * to paint it live, redraw its layer texture or use the one it has. The object's address is the
 * slot shared by layer_plan_, layer_places_ and the painter. The focus ring, ads and save notice
 * follow on top. start() has to succeed before draw(), which uses painter_ without a check.
 */
#include "platform/render/ui_renderer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <backends/imgui_impl_opengl3.h>
#include <glm/common.hpp>
#include <imgui.h>

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/render/ad_painter.h"
#include "platform/render/gl_api.h"
#include "platform/render/imgui_glm.h"
#include "platform/render/minimap_painter.h"
#include "platform/render/save_notice.h"
#include "platform/render/ui_layout.h"
#include "platform/render/ui_painter.h"
#include "platform/storage/preference_store.h"
#include "platform/world/minimap.h"

namespace convoy {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float kFontAtlasPixels = 48.0F;

// Everything an element's layer shows depends on: its place, look, state, text, its turn
// unless `turning` (what turns is drawn over the layer) and what its map shows but the vehicle
// (the map's frame, which the vehicle can move, included).
std::string layer_key(const UiElement& e, const ElementState& state, const Minimap* map, bool turning,
                      glm::vec2 window) {
    std::string key;
    // Takes the value's raw bytes, so even the smallest change in a float gives a new key.
    auto put = [&key](const auto& value) {
        const auto* bytes = reinterpret_cast<const char*>(&value);
        key.append(bytes, sizeof(value));
    };
    // Takes the contents and not the container, whose own bytes would only hold addresses and
    // sizes. The '|' keeps neighbours apart: "ab" then "c" differs from "a" then "bc".
    auto put_all = [&key](const auto& values) {
        key.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(values[0]));
        key.push_back('|');
    };
    put(window);
    put(e.rect.min);
    put(e.rect.max);
    put(e.has_image);
    put(e.image_color);
    if (!turning) {
        put(e.angle);
    }
    put(e.has_text);
    put(e.font_pixels);
    put(e.text_align);
    put(state.button);
    put(state.pressed);
    put(state.hovered);
    put_all(e.sprite);
    put_all(e.text);
    if (map != nullptr) {
        const MinimapFrame frame(*map, e.rect);
        // Where the frame puts the zero point, together with its scale, stands for the whole frame
        // in the key.
        put(frame.at(glm::vec3{0.0F}));
        put(frame.scale());
        put(map->first_number);
        put_all(map->road);
        put_all(map->checkpoints);
        for (const MinimapZone& z : map->water) {
            put(z.centre);
            put(z.size);
            put(z.yaw);
        }
    }
    return key;
}

// The keyboard and pad focus: a bright amber ring a few pixels outside the button, rounded
// as buttons are, on a dark band so that it reads on light and dark screens alike.
void paint_focus_ring(ImDrawList& draw, const ScreenRect& rect, float scale) {
    // Keeps the ring visible in small windows: at a scale of 0.2 it still sits 2.5 pixels out and
    // is 2 pixels thick.
    const float k = std::max(scale, 0.5F);
    const float out = 5.0F * k;
    const glm::vec2 size = rect.size() + glm::vec2{2.0F * out};
    // Taken from the shorter side of the widened box: a 200x50 button at scale 1 gives 210x60 and
    // a radius of 10.8.
    const float rounding = std::min(size.x, size.y) * 0.18F;
    const glm::vec2 lo = rect.min - glm::vec2{out};
    const glm::vec2 hi = rect.max + glm::vec2{out};
    // Drawn first so that the amber ring lies over it. Its radius grows by the same 2 * k as its
    // distance, which keeps the corners concentric.
    draw.AddRect(im(lo - glm::vec2{2.0F * k}), im(hi + glm::vec2{2.0F * k}), IM_COL32(20, 16, 8, 200),
                 rounding + 2.0F * k, ImDrawFlags_None, 2.5F * k);
    draw.AddRect(im(lo), im(hi), IM_COL32(255, 204, 0, 255), rounding, ImDrawFlags_None, 4.0F * k);
}

}  // namespace

UiRenderer::UiRenderer() = default;

UiRenderer::~UiRenderer() = default;

bool UiRenderer::start(SDL_Window* window, void* gl) {
    if (!imgui_.start(window, gl, kFontPath, kFontAtlasPixels)) {
        return false;
    }
    // Has to follow imgui_.start: the painter's constructor makes GL calls, and the list takes the
    // shared data of the Dear ImGui context. A painter whose shaders failed does not fail start(),
    // as draw() can do without them.
    painter_ = std::make_unique<UiPainter>();
    layer_list_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
    return true;
}

bool UiRenderer::painter_ready() const {
    return painter_ != nullptr && painter_->ready();
}

std::string UiRenderer::painter_error() const {
    return painter_ != nullptr ? painter_->error() : std::string("Dear ImGui did not start");
}

void UiRenderer::process_event(const SDL_Event& event) const {
    imgui_.process_event(event);
}

void UiRenderer::draw(Engine& engine, glm::vec2 window_size, glm::ivec2 drawable_size, glm::vec2 mouse,
                      const std::function<bool(const UiButton&)>& held,
                      const std::optional<ScreenRect>& focus_ring) {
    imgui_.new_frame();
    draw_elements(engine, window_size, mouse, held, focus_ring);
    ImGui::Render();
    // Layers redrawn in draw_elements leave the viewport at their own size; this puts the window's
    // back.
    glViewport(0, 0, drawable_size.x, drawable_size.y);
    if (painter_->ready()) {
        painter_->draw(*ImGui::GetDrawData(), drawable_size.x, drawable_size.y);
    } else {
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
}

void UiRenderer::draw_elements(Engine& engine, glm::vec2 size, glm::vec2 mouse,
                               const std::function<bool(const UiButton&)>& held,
                               const std::optional<ScreenRect>& focus_ring) {
    ImFont* const font = imgui_.font();
    const std::vector<UiElement> elements = collect_ui_elements(engine, size);
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    const ImGuiIO& io = ImGui::GetIO();
    // A layer is a copy of window pixels: only where a window point is one pixel.
    const bool layers =
        painter_->ready() && io.DisplayFramebufferScale.x == 1.0F && io.DisplayFramebufferScale.y == 1.0F;
    for (const UiElement& e : elements) {
        const UiButton* button = e.button.get();
        ElementState state;
        state.button = button != nullptr;
        state.pressed = button != nullptr && held(*button);
        state.hovered = button != nullptr && e.rect.contains(mouse);
        const Minimap* map = nullptr;
        if (const SceneObject* o = e.object.get()) {
            if (const auto* m = o->get_component<Minimap>(); m != nullptr && m->is_active_and_enabled()) {
                map = m;
            }
        }
        const bool has_text = e.has_text && !e.text.empty() && e.font_pixels > 0.0F;
        const bool turning = turns_within(e);
        // What a layer holds: the element but what turns inside it, its map without the
        // vehicle, and its text unless something moving lies under the text.
        auto paint_still = [&](ImDrawList& list) {
            const TextLook text = paint_element(list, e, state, ElementParts::kStill);
            if (map != nullptr) {
                paint_minimap(list, *font, *map, e.rect, MinimapParts::kCourse);
            } else if (has_text && !turning) {
                paint_text(list, *font, e, text);
            }
            return text;
        };
        // The text's look is passed in because, with a layer in use, it may come from the earlier
        // frame in which the layer was painted.
        auto paint_moving = [&](ImDrawList& list, const TextLook& text) {
            if (turning) {
                paint_element(list, e, state, ElementParts::kTurning);
            }
            if (map != nullptr) {
                paint_minimap(list, *font, *map, e.rect, MinimapParts::kVehicle);
            }
            if (has_text && (map != nullptr || turning)) {
                paint_text(list, *font, e, text);
            }
        };
        // An element whose object is gone gets slot 0, which is kept out of the plan and painted
        // live.
        const auto slot = reinterpret_cast<std::uintptr_t>(e.object.get());
        const UiLayerPlan::Use use = layers && slot != 0
                                         ? layer_plan_.use(slot, layer_key(e, state, map, turning, size))
                                         : UiLayerPlan::Use::kLive;
        if (use == UiLayerPlan::Use::kRender) {
            ImDrawList& list = *layer_list_;
            // One list serves all layers in turn. A reset list has no clip rectangle or texture,
            // so both are pushed before anything is painted, and the flags are copied so that
            // edges are smoothed as in the live list.
            list._ResetForNewFrame();
            list.Flags = draw->Flags;
            list.PushClipRect(ImVec2{0.0F, 0.0F}, im(size));
            list.PushTextureID(io.Fonts->TexID);
            const TextLook text = paint_still(list);
            // The layer covers the pixels its vertices reach, within the window.
            glm::vec2 lo{size};
            // The bounds start inside out, so the first vertex sets them. With no vertices the
            // size comes out negative and draw_layer returns 0.
            glm::vec2 hi{0.0F};
            for (const ImDrawVert& v : list.VtxBuffer) {
                lo = glm::min(lo, glm::vec2{v.pos.x, v.pos.y});
                hi = glm::max(hi, glm::vec2{v.pos.x, v.pos.y});
            }
            // Rounded outwards so that partly covered pixels belong to the layer: vertices from
            // 10.3 to 20.6 give pixels 10 to 21.
            const glm::ivec2 origin = glm::max(glm::ivec2{glm::floor(lo)}, glm::ivec2{0});
            const glm::ivec2 end = glm::min(glm::ivec2{glm::ceil(hi)}, glm::ivec2{size});
            // The text's look is kept with the place, for the frames that show this layer without
            // repainting it.
            layer_places_[slot] = LayerPlace{origin, end - origin, text};
            // Goes to GL immediately, while the window's own list waits for ImGui::Render(), so
            // the texture is filled before the image that shows it is drawn.
            if (painter_->draw_layer(slot, list, origin, end - origin) == 0) {
                painter_->drop_layer(slot);  // nothing to hold (or no layer): drawn as it is
            }
        }
        // After a failed redraw the slot has no texture, so the element falls through to live
        // painting in this same frame.
        const unsigned texture = use == UiLayerPlan::Use::kLive ? 0 : painter_->layer_texture(slot);
        if (texture != 0) {
            const LayerPlace& place = layer_places_[slot];
            const glm::vec2 from{place.origin};
            // v runs from 1 at the top to 0 at the bottom, because the layer was copied with its
            // bottom row first.
            draw->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture)), im(from),
                           im(from + glm::vec2{place.size}), ImVec2{0.0F, 1.0F}, ImVec2{1.0F, 0.0F});
            // Added after the image, so the turning part, the vehicle and their text lie on top of
            // the layer.
            paint_moving(*draw, place.text);
        } else {
            // The argument is evaluated before the call, so the still parts enter the list first
            // and the moving ones cover them.
            paint_moving(*draw, paint_still(*draw));
        }
    }
    // The texture and its place go together, so no place is left behind for a slot the plan has
    // let go.
    for (const std::uintptr_t gone : layer_plan_.end_frame()) {
        painter_->drop_layer(gone);
        layer_places_.erase(gone);
    }
    // Comes after all elements, so none of them can cover the ring.
    if (focus_ring) {
        paint_focus_ring(*draw, *focus_ring, ui_canvas_scale(size));
    }
    paint_ads(*draw, *font, engine.services(), size);
    // Over everything, until a save succeeds: the store tries again at every frame.
    if (const std::string& problem = engine.prefs().save_problem(); !problem.empty()) {
        paint_save_notice(*draw, *font, size, problem);
    }
}

}  // namespace convoy
