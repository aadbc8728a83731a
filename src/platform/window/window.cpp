#include "platform/window/window.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <sched.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/ad_sdks/ad_surface.h"
#include "platform/audio/sdl_audio_backend.h"
#include "platform/engine/driving_input.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/render/ad_card.h"
#include "platform/render/frame_capture.h"
#include "platform/render/minimap_painter.h"
#include "platform/render/png_image.h"
#include "platform/render/save_notice.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/ui_layer_plan.h"
#include "platform/render/ui_look.h"
#include "platform/render/ui_painter.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/ui_button.h"
#include "platform/window/app_icon.h"
#include "platform/window/driving_controls.h"
#include "platform/window/pointer_tracker.h"
#include "platform/window/ui_layout.h"
#include "platform/world/minimap.h"
#include "platform/world/terrain.h"

namespace convoy {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLongestStep = 0.1;  // seconds; a longer stall is run as this step
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float kFontAtlasPixels = 48.0F;

// Mesa's software renderer (llvmpipe) rasterises with one thread per core unless
// LP_NUM_THREADS says otherwise. At this game's frame sizes threads past four cost much more
// CPU and save little time (bench/README.md), so a context made while this lives gets at most
// four; a count the player set is left alone, and the environment is as before once it goes
// (programs the game starts, a browser for a link, keep their own default).
class SoftwareRendererThreads {
public:
    static constexpr unsigned kMost = 4;

    SoftwareRendererThreads() {
        const unsigned cores = usable_cores();
        if (std::getenv("LP_NUM_THREADS") == nullptr && cores > kMost) {
            set_ = setenv("LP_NUM_THREADS", std::to_string(kMost).c_str(), 0) == 0;
            cores_ = cores;
        }
    }
    ~SoftwareRendererThreads() {
        if (set_) {
            unsetenv("LP_NUM_THREADS");
        }
    }
    SoftwareRendererThreads(const SoftwareRendererThreads&) = delete;
    SoftwareRendererThreads& operator=(const SoftwareRendererThreads&) = delete;

    // The log line for a context made meanwhile whose renderer is `renderer`; empty when
    // nothing was chosen or the renderer is not llvmpipe.
    [[nodiscard]] std::string note(const char* renderer) const {
        if (!set_ || renderer == nullptr || std::strstr(renderer, "llvmpipe") == nullptr) {
            return {};
        }
        return "window: Mesa's software renderer draws with " + std::to_string(kMost) + " threads of " +
               std::to_string(cores_) + " cores (LP_NUM_THREADS sets another count)";
    }

private:
    // The cores this process may run on (as llvmpipe counts them: one core alone, as under
    // taskset, and it draws on the calling thread).
    static unsigned usable_cores() {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof(set), &set) == 0) {
            return static_cast<unsigned>(CPU_COUNT(&set));
        }
        return std::thread::hardware_concurrency();
    }

    bool set_ = false;
    unsigned cores_ = 0;
};

ImU32 to_imgui(glm::vec4 c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4{c.r, c.g, c.b, c.a});
}

glm::vec4 scaled_rgb(glm::vec4 c, float k) {
    return glm::vec4{glm::min(glm::vec3{c} * k, glm::vec3{1.0F}), c.a};
}

ImVec2 im(glm::vec2 p) {
    return ImVec2{p.x, p.y};
}

// The screen direction (y down) of a turn `angle` counter-clockwise from straight up.
glm::vec2 direction(float angle) {
    return glm::vec2{-std::sin(angle), -std::cos(angle)};
}

// The speedometer's scale: zero at the lower left, full scale at the lower right.
constexpr float kDialZero = 2.2F;  // radians counter-clockwise from up
constexpr float kDialSweep = 4.4F;
constexpr float kDialMarks = 10.0F;

struct ElementState {
    bool button = false;
    bool pressed = false;
    bool hovered = false;
};

// What a text is drawn on: its colour and whether it lies on the 3D scene (an outline).
struct TextLook {
    glm::vec4 colour{1.0F};
    bool outline = true;
    bool fit = false;  // shrink to one line (button labels)
};

void paint_dial(ImDrawList& draw, glm::vec2 centre, float radius, const SpriteLook& look) {
    draw.AddCircleFilled(im(centre), radius, to_imgui(look.fill), 48);
    draw.AddCircle(im(centre), radius, to_imgui(look.edge), 48, std::max(2.0F, radius * 0.04F));
    for (int i = 0; i <= static_cast<int>(kDialMarks); ++i) {
        const float t = static_cast<float>(i) / kDialMarks;
        const glm::vec2 d = direction(kDialZero - kDialSweep * t);
        const float inner = i % 2 == 0 ? 0.78F : 0.86F;
        draw.AddLine(im(centre + d * radius * inner), im(centre + d * radius * 0.94F), to_imgui(look.edge),
                     std::max(1.5F, radius * 0.03F));
    }
}

void paint_needle(ImDrawList& draw, glm::vec2 centre, float radius, float angle, const SpriteLook& look) {
    const glm::vec2 d = direction(kDialZero + angle);
    const glm::vec2 side{-d.y, d.x};
    const float w = std::max(2.0F, radius * 0.05F);
    draw.AddTriangleFilled(im(centre + d * radius * 0.8F), im(centre + side * w), im(centre - side * w),
                           to_imgui(look.fill));
    draw.AddCircleFilled(im(centre), radius * 0.08F, to_imgui(look.fill), 16);
}

void paint_lock(ImDrawList& draw, const ScreenRect& r, const SpriteLook& look) {
    const glm::vec2 size = r.size();
    const float s = std::min(size.x, size.y);
    const glm::vec2 c = (r.min + r.max) * 0.5F;
    const glm::vec2 body_min = c + glm::vec2{-0.32F, -0.05F} * s;
    const glm::vec2 body_max = c + glm::vec2{0.32F, 0.4F} * s;
    draw.AddCircle(im(c + glm::vec2{0.0F, -0.1F} * s), 0.2F * s, to_imgui(look.fill), 24, 0.08F * s);
    draw.AddRectFilled(im(body_min), im(body_max), to_imgui(look.fill), 0.06F * s);
    draw.AddRect(im(body_min), im(body_max), to_imgui(look.edge), 0.06F * s, ImDrawFlags_None, 2.0F);
    draw.AddCircleFilled(im(c + glm::vec2{0.0F, 0.15F} * s), 0.06F * s, to_imgui(look.edge), 12);
}

// What of an element to draw: a steering wheel's rim stays as it is while its spokes turn,
// so the window keeps a picture of the rim (and of any other element whole).
enum class ElementParts {
    kAll,
    kStill,   // all but what turns inside the element
    kTurning  // what turns inside it, over the rest (only for an element that turns_within())
};

void paint_steering_wheel(ImDrawList& draw, const ScreenRect& r, float angle, const SpriteLook& look,
                          ElementParts parts) {
    const glm::vec2 c = (r.min + r.max) * 0.5F;
    const float radius = std::min(r.size().x, r.size().y) * 0.45F;
    if (parts != ElementParts::kTurning) {
        draw.AddCircleFilled(im(c), radius, to_imgui(look.fill), 48);
        draw.AddCircle(im(c), radius * 0.9F, to_imgui(look.edge), 48, radius * 0.12F);
    }
    if (parts == ElementParts::kStill) {
        return;
    }
    for (float spoke : {0.0F, 2.1F, -2.1F}) {
        draw.AddLine(im(c), im(c + direction(angle + spoke + 3.1416F) * radius * 0.85F), to_imgui(look.edge),
                     radius * 0.1F);
    }
    draw.AddCircleFilled(im(c), radius * 0.18F, to_imgui(look.edge), 24);
}

// An arrowhead pointing `angle` counter-clockwise from straight up, filling the rect.
void paint_arrow(ImDrawList& draw, const ScreenRect& r, float angle, const SpriteLook& look) {
    const glm::vec2 c = (r.min + r.max) * 0.5F;
    const float s = std::min(r.size().x, r.size().y) * 0.48F;
    const glm::vec2 ahead = direction(angle);
    const glm::vec2 side{-ahead.y, ahead.x};
    const glm::vec2 tip = c + ahead * s;
    const glm::vec2 left = c - ahead * s * 0.75F + side * s * 0.72F;
    const glm::vec2 right = c - ahead * s * 0.75F - side * s * 0.72F;
    const glm::vec2 notch = c - ahead * s * 0.3F;
    draw.AddTriangleFilled(im(tip), im(left), im(notch), to_imgui(look.fill));
    draw.AddTriangleFilled(im(tip), im(notch), im(right), to_imgui(look.fill));
    const ImVec2 outline[4] = {im(tip), im(left), im(notch), im(right)};
    draw.AddPolyline(outline, 4, to_imgui(look.edge), ImDrawFlags_Closed, std::max(1.5F, s * 0.06F));
}

// Whether something turns inside the element (a steering wheel's spokes) while the rest
// stays as it is.
bool turns_within(const UiElement& e) {
    return e.has_image && sprite_look(e.sprite, e.image_color, false).shape == SpriteShape::kSteeringWheel;
}

// Draws `parts` of an element's image or button face; returns how its text is to be drawn.
TextLook paint_element(ImDrawList& draw, const UiElement& e, const ElementState& state,
                       ElementParts parts = ElementParts::kAll) {
    const ScreenRect& r = e.rect;
    const glm::vec2 size = r.size();
    const float rounding = std::min(size.x, size.y) * 0.18F;
    TextLook text;
    if (!e.has_image && !state.button) {
        return text;  // a text alone, over whatever lies behind it
    }
    const bool full_screen =
        size.x >= 0.95F * ImGui::GetIO().DisplaySize.x && size.y >= 0.95F * ImGui::GetIO().DisplaySize.y;
    SpriteLook look = e.has_image ? sprite_look(e.sprite, e.image_color, full_screen)
                                  : SpriteLook{SpriteShape::kPlain, glm::vec4{0.0F}, glm::vec4{0.0F}};
    if (state.button && (look.shape == SpriteShape::kPlain || look.shape == SpriteShape::kPanel)) {
        // Buttons are olive with a light rim, whatever image they carry.
        look.fill = e.has_image && e.sprite.empty() && e.image_color != glm::vec4{1.0F}
                        ? e.image_color
                        : glm::vec4{0.30F, 0.38F, 0.20F, 0.95F};
        look.edge = glm::vec4{1.0F, 1.0F, 1.0F, state.hovered ? 0.95F : 0.6F};
    }
    if (state.pressed) {
        look.fill = scaled_rgb(look.fill, 0.75F);
    } else if (state.hovered) {
        look.fill = scaled_rgb(look.fill, 1.15F);
    }
    const glm::vec2 centre = (r.min + r.max) * 0.5F;
    const float radius = std::min(size.x, size.y) * 0.5F;
    switch (look.shape) {
        case SpriteShape::kDial:
            paint_dial(draw, centre, radius, look);
            text.colour = text_colour_on(look.fill);
            text.outline = false;
            return text;
        case SpriteShape::kNeedle:
            paint_needle(draw, centre, radius, e.angle, look);
            return text;
        case SpriteShape::kLock:
            paint_lock(draw, r, look);
            return text;
        case SpriteShape::kSteeringWheel:
            paint_steering_wheel(draw, r, e.angle, look, parts);
            return text;
        case SpriteShape::kArrow:
            paint_arrow(draw, r, e.angle, look);
            return text;
        case SpriteShape::kAdImage:
            draw.AddRectFilled(im(r.min), im(r.max), to_imgui(look.fill), rounding * 0.4F);
            draw.AddRect(im(r.min), im(r.max), to_imgui(look.edge), rounding * 0.4F, ImDrawFlags_None, 1.5F);
            text.colour = text_colour_on(look.fill);
            return text;
        default:
            break;
    }
    const float corner = state.button ? rounding : (look.shape == SpriteShape::kPanel ? 14.0F : 0.0F);
    if (look.fill.a > 0.0F) {
        draw.AddRectFilled(im(r.min), im(r.max), to_imgui(look.fill), corner);
    }
    if (look.edge.a > 0.0F) {
        draw.AddRect(im(r.min), im(r.max), to_imgui(look.edge), corner, ImDrawFlags_None,
                     std::max(2.0F, std::min(size.y * 0.04F, 4.0F)));
    }
    text.colour = text_colour_on(look.fill);
    text.outline = look.fill.a < 0.5F;
    text.fit = state.button;
    return text;
}

// Each line is placed across the element by text_align; the block is centred vertically.
void paint_text(ImDrawList& draw, ImFont& font, const UiElement& e, const TextLook& look) {
    std::vector<std::string> lines;
    std::stringstream in(e.text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    const glm::vec2 size = e.rect.size();
    // Long texts wrap inside their element rather than running over its edges.
    const float pad = std::min(size.x * 0.05F, e.font_pixels * 0.4F);
    const float room = std::max(size.x - 2.0F * pad, e.font_pixels);
    float pixels = e.font_pixels;
    if (look.fit) {
        // A button's label stays on one line: it shrinks to its button instead of wrapping.
        for (const std::string& line : lines) {
            const float wide = font.CalcTextSizeA(pixels, FLT_MAX, 0.0F, line.c_str()).x;
            if (wide > room) {
                pixels = std::max(pixels * room / wide, e.font_pixels * 0.5F);
            }
        }
    }
    std::vector<std::string> wrapped;
    for (const std::string& line : lines) {
        if (look.fit) {
            wrapped.push_back(line);
            continue;
        }
        std::string rest = line;
        while (!rest.empty()) {
            const char* end = font.CalcWordWrapPositionA(e.font_pixels / font.FontSize, rest.c_str(),
                                                         rest.c_str() + rest.size(), room);
            std::size_t n = static_cast<std::size_t>(end - rest.c_str());
            if (n == 0) {
                n = rest.size();
            }
            std::string piece = rest.substr(0, n);
            while (!piece.empty() && piece.back() == ' ') {
                piece.pop_back();
            }
            wrapped.push_back(piece);
            rest = rest.substr(n);
            while (!rest.empty() && rest.front() == ' ') {
                rest.erase(rest.begin());
            }
        }
    }
    const float line_height = pixels * 1.15F;
    float y = (e.rect.min.y + e.rect.max.y) * 0.5F - line_height * static_cast<float>(wrapped.size()) * 0.5F;
    const float shadow = std::max(1.0F, pixels * 0.06F);
    const ImU32 colour = to_imgui(look.colour);
    const ImU32 dark = IM_COL32(0, 0, 0, 200);
    for (const std::string& line : wrapped) {
        const ImVec2 extent = font.CalcTextSizeA(pixels, FLT_MAX, 0.0F, line.c_str());
        const float x =
            e.rect.min.x + pad + (size.x - 2.0F * pad - extent.x) * std::clamp(e.text_align, 0.0F, 1.0F);
        if (look.outline) {
            for (const glm::vec2 o : {glm::vec2{-1, 0}, glm::vec2{1, 0}, glm::vec2{0, -1}, glm::vec2{0, 1}}) {
                draw.AddText(&font, pixels, ImVec2{x + o.x * shadow, y + o.y * shadow}, dark, line.c_str());
            }
        } else {
            draw.AddText(&font, pixels, ImVec2{x + shadow, y + shadow}, IM_COL32(0, 0, 0, 120), line.c_str());
        }
        draw.AddText(&font, pixels, ImVec2{x, y}, colour, line.c_str());
        y += line_height;
    }
}

void centred_text(ImDrawList& draw, ImFont& font, float pixels, glm::vec2 centre, const std::string& text,
                  ImU32 colour) {
    const ImVec2 extent = font.CalcTextSizeA(pixels, FLT_MAX, 0.0F, text.c_str());
    draw.AddText(&font, pixels, ImVec2{centre.x - extent.x * 0.5F, centre.y - extent.y * 0.5F}, colour,
                 text.c_str());
}

// The full-screen ad that lies on top when several are open: the last one listed. The
// painter draws it and the close mark closes it.
const AdOverlay& top_overlay(const std::vector<AdOverlay>& overlays) {
    return overlays.back();
}

// The ads that the simulated networks have on screen, over the game's own UI: banners and
// medium rectangles as labelled rectangles where the SDK placed them, full-screen ads as a
// card over a dimmed screen with the network, the format, the countdown to the close and a
// close mark that closes the ad.
void paint_ads(ImDrawList& draw, ImFont& font, const ServiceRegistry& services, glm::vec2 window) {
    const float k = ui_canvas_scale(window);
    if (k <= 0.0F) {
        return;
    }
    // The SDKs lay banners out in points; the reference canvas is the points' screen.
    const int points_w = static_cast<int>(window.x / k);
    const int points_h = static_cast<int>(window.y / k);
    for (const AdBannerRect& b : visible_banners(services, points_w, points_h)) {
        const glm::vec2 lo = glm::vec2{static_cast<float>(b.x), static_cast<float>(b.y)} * k;
        const glm::vec2 hi = lo + glm::vec2{static_cast<float>(b.width), static_cast<float>(b.height)} * k;
        draw.AddRectFilled(im(lo), im(hi), IM_COL32(245, 245, 240, 235));
        draw.AddRect(im(lo), im(hi), IM_COL32(40, 90, 200, 255), 0.0F, ImDrawFlags_None, 2.0F);
        const std::string label = ad_banner_label(b);
        float pixels = std::min(20.0F * k, (hi.y - lo.y) * 0.4F);
        const float wide = font.CalcTextSizeA(pixels, FLT_MAX, 0.0F, label.c_str()).x;
        if (wide > (hi.x - lo.x) * 0.9F) {
            pixels *= (hi.x - lo.x) * 0.9F / wide;
        }
        centred_text(draw, font, pixels, (lo + hi) * 0.5F, label, IM_COL32(30, 40, 70, 255));
        draw.AddText(&font, 12.0F * k, ImVec2{lo.x + 3.0F, lo.y + 2.0F}, IM_COL32(120, 120, 120, 255), "Ad");
    }
    const std::vector<AdOverlay> overlays = visible_overlays(services);
    if (overlays.empty()) {
        return;
    }
    draw.AddRectFilled(ImVec2{0.0F, 0.0F}, im(window), IM_COL32(8, 10, 16, 235));
    const AdOverlay& ad = top_overlay(overlays);
    const ScreenRect card = ad_card_rect(window);
    const glm::vec2 centre = (card.min + card.max) * 0.5F;
    const glm::vec2 half = card.size() * 0.5F;
    draw.AddRectFilled(im(card.min), im(card.max), IM_COL32(34, 44, 70, 255), 18.0F * k);
    draw.AddRect(im(card.min), im(card.max), IM_COL32(120, 160, 240, 255), 18.0F * k, ImDrawFlags_None,
                 3.0F * k);
    const std::vector<std::string> lines = ad_overlay_lines(ad);
    float y = centre.y - 120.0F * k;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float pixels = (i == 0 ? 48.0F : 30.0F) * k;
        centred_text(draw, font, pixels, {centre.x, y}, lines[i],
                     i == 0 ? IM_COL32(255, 255, 255, 255) : IM_COL32(200, 215, 240, 255));
        y += (i == 0 ? 90.0F : 60.0F) * k;
    }
    // The close mark: a press inside it closes the ad early (WindowRun::pointer_down).
    const AdCloseMark mark = ad_close_mark(window);
    const float arm = mark.radius * 0.5F;
    draw.AddCircleFilled(im(mark.centre), mark.radius, IM_COL32(0, 0, 0, 160), 24);
    draw.AddLine(im(mark.centre - glm::vec2{arm}), im(mark.centre + glm::vec2{arm}),
                 IM_COL32(230, 230, 230, 255), 3.0F * k);
    draw.AddLine(im(mark.centre + glm::vec2{-arm, arm}), im(mark.centre + glm::vec2{arm, -arm}),
                 IM_COL32(230, 230, 230, 255), 3.0F * k);
    draw.AddText(&font, 14.0F * k, ImVec2{centre.x - half.x + 14.0F * k, centre.y + half.y - 30.0F * k},
                 IM_COL32(150, 160, 180, 255), "Simulated ad");
}

// Everything an element's layer shows depends on: its place, look, state, text, its turn
// unless `turning` (what turns is drawn over the layer) and what its map shows but the vehicle
// (the map's frame, which the vehicle can widen, included).
std::string layer_key(const UiElement& e, const ElementState& state, const Minimap* map, bool turning,
                      glm::vec2 window) {
    std::string key;
    auto put = [&key](const auto& value) {
        const auto* bytes = reinterpret_cast<const char*>(&value);
        key.append(bytes, sizeof(value));
    };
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

// Where `button` is drawn among `elements`; empty when it is not there.
ScreenRect drawn_rect(const std::vector<UiElement>& elements, const UiButton* button) {
    const auto it = std::find_if(elements.begin(), elements.end(), [button](const UiElement& e) {
        return button != nullptr && e.button.get() == button;
    });
    return it == elements.end() ? ScreenRect{} : it->rect;
}

// Owns the SDL subsystems, the window, its OpenGL context, Dear ImGui and the gamepads for
// one run; everything is released in reverse order by the destructor.
class WindowRun final : public WindowControl {
public:
    WindowRun(Engine& engine, const WindowOptions& options)
        : engine_(engine),
          options_(options),
          pointers_([this](UiButton& b, bool press) { run_handlers(b, press); }) {}
    ~WindowRun() override;
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    bool open();
    int run();

    [[nodiscard]] std::uint64_t frames_run() const override { return frames_run_; }
    [[nodiscard]] glm::vec2 window_size() const override;
    void push_mouse_button(bool down, glm::vec2 point) override;
    void push_touch_mouse_button(bool down, glm::vec2 point) override;
    void push_finger(FingerAction action, std::int64_t finger, glm::vec2 point) override;
    void push_focus_lost() override;
    void push_focus_gained() override;
    void push_escape() override;
    void push_gamepad_back() override;
    void push_debugger_key() override;
    // Queues an SDL key press, handled before the next frame as a real one.
    void push_key(int scancode, int sym);
    [[nodiscard]] std::map<unsigned long long, int> covered_pixels() override {
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return renderer_ ? renderer_->covered_pixels(engine_, glm::ivec2{w, h})
                         : std::map<unsigned long long, int>{};
    }
    bool push_key(const std::string& name, bool down, bool alt) override;
    [[nodiscard]] bool fullscreen() const override {
        return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    }
    [[nodiscard]] std::optional<ScreenRect> ui_rect_of(const std::string& name) const override {
        return convoy::ui_rect_of(engine_, name, window_size());
    }

private:
    void fail(const std::string& what) { engine_.log().write("window: " + what); }
    void handle(const SDL_Event& event);
    void pointer_down(PointerId id, glm::vec2 point);
    void back_key();
    void touch(Uint32 type, const SDL_TouchFingerEvent& finger);
    void run_handlers(UiButton& button, bool press);
    void key_down(const SDL_KeyboardEvent& key);
    void sample_driving();
    void render();
    // Logs how long the screen loaded in this frame took to its first drawn frame.
    void note_screen_start();
    void draw_ui();
    bool write_screenshot(const std::string& path);
    void save_player_screenshot();
    // Applies the player's settings when they changed (and once at the start).
    void apply_settings();
    void remember_place();
    [[nodiscard]] bool bound(KeyAction action, SDL_Scancode code) const;

    Engine& engine_;
    const WindowOptions& options_;
    bool sdl_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    bool imgui_ = false;
    bool imgui_sdl_ = false;
    bool imgui_gl_ = false;
    ImFont* font_ = nullptr;
    std::unique_ptr<SceneRenderer> renderer_;
    std::unique_ptr<UiPainter> ui_painter_;
    // The UI elements drawn from layers of their own, and where each layer lies.
    struct LayerPlace {
        glm::ivec2 origin{0};
        glm::ivec2 size{0};
        TextLook text;  // how the element's text is drawn over its layer (a map's)
    };
    UiLayerPlan layer_plan_;
    std::unordered_map<std::uintptr_t, LayerPlace> layer_places_;
    std::unique_ptr<ImDrawList> layer_list_;  // what a layer is drawn from
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    DrivingInput* driving_ = nullptr;
    SettingsStore* settings_ = nullptr;
    std::uint64_t applied_revision_ = 0;
    // The keys of each action, from the settings' names (SDL_SCANCODE_UNKNOWN: unbound).
    std::array<std::array<SDL_Scancode, kKeysPerAction>, kKeyActionCount> keys_{};
    std::set<SDL_Scancode> held_;  // keys held now, from the key events
    float dead_zone_ = kStickDeadZone;
    QualityChoice quality_ = QualityChoice::kAuto;  // what the renderer was made with
    int max_fps_ = 60;
    bool screenshot_wanted_ = false;

    std::uint64_t frames_run_ = 0;
    // The start of the last screen loaded: its first frame (with its land, if it has any).
    std::uint64_t loads_drawn_ = 0;  // loads whose start has been logged
    std::uint64_t load_seen_ = 0;
    int frames_since_load_ = 0;
    bool awaiting_land_ = false;
    bool closing_ = false;
    bool last_frame_ = false;
    bool screenshot_failed_ = false;
    PointerTracker pointers_;
    glm::vec2 mouse_{-1.0F};  // where the mouse is, for hovering (touches do not hover)
};

WindowRun::~WindowRun() {
    engine_.set_render_hook(nullptr);
    if (driving_ != nullptr) {
        *driving_ = DrivingInput{};  // nothing keeps driving once the window is gone
    }
    renderer_.reset();
    layer_list_.reset();
    ui_painter_.reset();
    if (imgui_gl_) {
        ImGui_ImplOpenGL3_Shutdown();
    }
    if (imgui_sdl_) {
        ImGui_ImplSDL2_Shutdown();
    }
    if (imgui_) {
        ImGui::DestroyContext();
    }
    for (auto& [id, pad] : pads_) {
        SDL_GameControllerClose(pad);
    }
    if (gl_ != nullptr) {
        SDL_GL_DeleteContext(gl_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    if (sdl_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    }
}

bool WindowRun::open() {
    const SoftwareRendererThreads threads;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        fail(std::string("cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    sdl_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // No depth buffer: the scene renderer draws into frame buffers of its own and then over
    // the window, which Mesa's software renderer does much faster into a window without one.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    settings_ = engine_.services().find<SettingsStore>();
    int w = std::max(options_.width, 64);
    int h = std::max(options_.height, 64);
    int x = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    int y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.place_from_settings && settings_ != nullptr) {
        const GameSettings& s = settings_->get();
        w = s.window_width;
        h = s.window_height;
        if (s.window_x && s.window_y) {
            x = *s.window_x;
            y = *s.window_y;
        }
        if (s.fullscreen) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
    }
    // Smooth edges where the driver offers them, plain otherwise.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, options_.multisample ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, options_.multisample ? 4 : 0);
    window_ = SDL_CreateWindow(options_.title.c_str(), x, y, w, h, flags);
    if (window_ != nullptr) {
        gl_ = SDL_GL_CreateContext(window_);
    }
    if (gl_ == nullptr) {
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        window_ = SDL_CreateWindow(options_.title.c_str(), x, y, w, h, flags);
        if (window_ == nullptr) {
            fail(std::string("cannot open a window: ") + SDL_GetError());
            return false;
        }
        gl_ = SDL_GL_CreateContext(window_);
        if (gl_ == nullptr) {
            fail(std::string("cannot make an OpenGL 3.3 context: ") + SDL_GetError());
            return false;
        }
    }
    SDL_GL_MakeCurrent(window_, gl_);
    if (const std::string note = threads.note(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        !note.empty()) {
        engine_.log().write(note);
    }
    apply_settings();  // vsync is set on the new context before anything is drawn
    const RgbaImage icon = draw_app_icon(64);
    if (SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.pixels.data()), icon.width,
                                               icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window_, surface);
        SDL_FreeSurface(surface);
    }

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    imgui_ = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini beside the game
    io.LogFilename = nullptr;
    std::error_code ec;
    if (std::filesystem::exists(kFontPath, ec)) {
        font_ = io.Fonts->AddFontFromFileTTF(kFontPath, kFontAtlasPixels);
    }
    if (font_ == nullptr) {
        font_ = io.Fonts->AddFontDefault();
    }
    imgui_sdl_ = ImGui_ImplSDL2_InitForOpenGL(window_, gl_);
    imgui_gl_ = ImGui_ImplOpenGL3_Init("#version 330");
    if (!imgui_sdl_ || !imgui_gl_) {
        fail("cannot start Dear ImGui on the window");
        return false;
    }
    quality_ =
        options_.quality_from_settings && settings_ != nullptr ? settings_->get().quality : options_.quality;
    renderer_ = std::make_unique<SceneRenderer>(quality_);
    if (!renderer_->ready()) {
        fail("the scene shaders did not build: " + renderer_->error());
    }
    ui_painter_ = std::make_unique<UiPainter>();
    layer_list_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
    if (!ui_painter_->ready()) {
        fail("the UI shaders did not build (Dear ImGui's own backend draws the UI): " + ui_painter_->error());
    }

    if (options_.sound) {
        engine_.audio().set_backend(std::make_unique<SdlAudioBackend>(engine_.log()));
    }
    driving_ = engine_.services().find<DrivingInput>();
    if (driving_ == nullptr) {
        driving_ = &engine_.services().set(std::make_unique<DrivingInput>());
    }
    engine_.set_render_hook([this] { render(); });
    return true;
}

void WindowRun::apply_settings() {
    const GameSettings defaults;
    const GameSettings& s = settings_ != nullptr ? settings_->get() : defaults;
    const std::uint64_t revision = settings_ != nullptr ? settings_->revision() : 1;
    if (revision == applied_revision_) {
        return;
    }
    const bool first = applied_revision_ == 0;
    applied_revision_ = revision;
    // A fixed-step run (screenshots, tests) is paced by its options alone.
    const bool paced_by_options = options_.fixed_step > 0.0 || settings_ == nullptr;
    const bool vsync = paced_by_options ? options_.vsync : s.vsync;
    max_fps_ = paced_by_options ? options_.max_fps : s.frame_cap;
    if (vsync && SDL_GL_SetSwapInterval(1) != 0) {
        SDL_GL_SetSwapInterval(0);  // no vsync here: the frame cap paces the run
    } else if (!vsync) {
        SDL_GL_SetSwapInterval(0);
    }
    engine_.audio().set_mix(AudioMix{s.master_volume, s.music_volume, s.effects_volume});
    dead_zone_ = s.dead_zone;
    if (options_.quality_from_settings && renderer_ && s.quality != quality_) {
        // The renderer draws at one quality from its making: a new one for the new choice.
        quality_ = s.quality;
        renderer_ = std::make_unique<SceneRenderer>(quality_);
    }
    for (std::size_t a = 0; a < kKeyActionCount; ++a) {
        for (std::size_t k = 0; k < kKeysPerAction; ++k) {
            const std::string& name = s.keys[a][k];
            keys_[a][k] = name.empty() ? SDL_SCANCODE_UNKNOWN : SDL_GetScancodeFromName(name.c_str());
        }
    }
    if (first || !options_.place_from_settings || settings_ == nullptr) {
        return;  // the window was opened as the settings say
    }
    if (s.fullscreen != fullscreen()) {
        SDL_SetWindowFullscreen(window_, s.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (!s.fullscreen && (w != s.window_width || h != s.window_height)) {
        SDL_SetWindowSize(window_, s.window_width, s.window_height);
    }
}

void WindowRun::remember_place() {
    if (!options_.place_from_settings || settings_ == nullptr || fullscreen() ||
        (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0) {
        return;  // a fullscreen, maximised or minimised window keeps the windowed size it had
    }
    int w = 0;
    int h = 0;
    int x = 0;
    int y = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetWindowPosition(window_, &x, &y);
    settings_->note_window_place(w, h, x, y);
}

bool WindowRun::bound(KeyAction action, SDL_Scancode code) const {
    const auto& keys = keys_[static_cast<std::size_t>(action)];
    return code != SDL_SCANCODE_UNKNOWN && std::find(keys.begin(), keys.end(), code) != keys.end();
}

glm::vec2 WindowRun::window_size() const {
    int w = 0;
    int h = 0;
    if (window_ != nullptr) {
        SDL_GetWindowSize(window_, &w, &h);
    }
    return glm::vec2{static_cast<float>(w), static_cast<float>(h)};
}

// A left button event at `point` from mouse `which` (a real mouse or SDL_TOUCH_MOUSEID).
SDL_Event mouse_button_event(Uint32 window_id, Uint32 which, bool down, glm::vec2 point) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window_id;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(point.x);
    e.button.y = static_cast<Sint32>(point.y);
    return e;
}

void WindowRun::push_mouse_button(bool down, glm::vec2 point) {
    SDL_Event e = mouse_button_event(SDL_GetWindowID(window_), 0, down, point);
    SDL_PushEvent(&e);
}

void WindowRun::push_touch_mouse_button(bool down, glm::vec2 point) {
    SDL_Event e = mouse_button_event(SDL_GetWindowID(window_), SDL_TOUCH_MOUSEID, down, point);
    SDL_PushEvent(&e);
}

void WindowRun::push_finger(FingerAction action, std::int64_t finger, glm::vec2 point) {
    constexpr SDL_TouchID kScriptedTouchScreen = 1;
    const glm::vec2 size = window_size();
    SDL_Event e{};
    switch (action) {
        case FingerAction::kDown:
            e.type = SDL_FINGERDOWN;
            break;
        case FingerAction::kMotion:
            e.type = SDL_FINGERMOTION;
            break;
        case FingerAction::kUp:
            e.type = SDL_FINGERUP;
            break;
    }
    e.tfinger.touchId = kScriptedTouchScreen;
    e.tfinger.fingerId = finger;
    e.tfinger.x = size.x > 0.0F ? point.x / size.x : 0.0F;
    e.tfinger.y = size.y > 0.0F ? point.y / size.y : 0.0F;
    e.tfinger.pressure = action == FingerAction::kUp ? 0.0F : 1.0F;
    e.tfinger.windowID = SDL_GetWindowID(window_);
    SDL_PushEvent(&e);
}

void WindowRun::push_focus_lost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window_);
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}

void WindowRun::push_focus_gained() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window_);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
}

bool WindowRun::push_key(const std::string& name, bool down, bool alt) {
    const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
    if (code == SDL_SCANCODE_UNKNOWN) {
        return false;
    }
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
    SDL_PushEvent(&e);
    return true;
}

void WindowRun::push_key(int scancode, int sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

void WindowRun::push_escape() {
    push_key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
}

void WindowRun::push_debugger_key() {
    push_key(SDL_SCANCODE_F10, SDLK_F10);
}

void WindowRun::push_gamepad_back() {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.state = SDL_PRESSED;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_BACK;
    SDL_PushEvent(&e);
}

void WindowRun::back_key() {
    // A full-screen ad covers the game: the back key no more reaches it than a press does.
    if (visible_overlays(engine_.services()).empty()) {
        engine_.input().queue_key_down(Key::kBack);
    }
}

// Handlers are the game's code; one that throws must not take the window down.
void WindowRun::run_handlers(UiButton& button, bool press) {
    const std::string name = button.object().name();
    try {
        press ? button.press() : button.release();
    } catch (const std::exception& ex) {
        fail("a handler of button \"" + name + "\" failed: " + ex.what());
    } catch (...) {
        fail("a handler of button \"" + name + "\" failed");
    }
}

void WindowRun::pointer_down(PointerId id, glm::vec2 point) {
    // A full-screen ad covers the game: a press reaches no button under it, only the ad's
    // close mark. Its close callbacks run at the next frame's queue step.
    const std::vector<AdOverlay> overlays = visible_overlays(engine_.services());
    if (!overlays.empty()) {
        pointers_.up(id);  // a pointer whose up was lost holds nothing any more
        if (ad_close_mark(window_size()).contains(point)) {
            close_overlay(engine_.services(), top_overlay(overlays));
        }
        return;
    }
    const std::vector<UiElement> elements = collect_ui_elements(engine_, window_size());
    UiButton* button = button_at(elements, point);
    pointers_.down(id, button, drawn_rect(elements, button), point);
}

void WindowRun::touch(Uint32 type, const SDL_TouchFingerEvent& finger) {
    // A finger's place comes as fractions of the window; the UI works in window pixels.
    const glm::vec2 point = glm::vec2{finger.x, finger.y} * window_size();
    const PointerId id = PointerId::touch(finger.touchId, finger.fingerId);
    if (type == SDL_FINGERDOWN) {
        pointer_down(id, point);
    } else if (type == SDL_FINGERMOTION) {
        pointers_.move(id, point);
    } else {
        // SDL ends a cancelled touch with an up as well.
        pointers_.up(id);
    }
}

void WindowRun::handle(const SDL_Event& event) {
    if (imgui_sdl_) {
        ImGui_ImplSDL2_ProcessEvent(&event);
    }
    switch (event.type) {
        case SDL_QUIT:
            closing_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                closing_ = true;
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Another client may take the pointer (a task switcher's grab): the up then
                // goes to it and never reaches this window, so nothing may stay held; nor
                // any key, whose up goes elsewhere too.
                pointers_.release_all();
                held_.clear();
                engine_.audio().set_foreground(false);
                engine_.input().queue_focus_lost();
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                engine_.audio().set_foreground(true);
            } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                       event.window.event == SDL_WINDOWEVENT_MOVED) {
                remember_place();
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.repeat == 0) {
                key_down(event.key);
            }
            break;
        case SDL_KEYUP:
            held_.erase(event.key.keysym.scancode);
            break;
        // SDL also makes mouse events from the first finger on a touch screen; the finger's
        // own events count, so those are left out (or the finger would press twice).
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                mouse_ = glm::vec2{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
                pointers_.move(PointerId::the_mouse(), mouse_);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
                mouse_ = glm::vec2{static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
                if (event.type == SDL_MOUSEBUTTONDOWN) {
                    pointer_down(PointerId::the_mouse(), mouse_);
                } else {
                    pointers_.up(PointerId::the_mouse());
                }
            }
            break;
        // Likewise touches that SDL makes from the mouse (SDL_HINT_MOUSE_TOUCH_EVENTS).
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (event.tfinger.touchId != SDL_MOUSE_TOUCHID) {
                touch(event.type, event.tfinger);
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
                pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(event.cdevice.which);
            if (it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) {
                back_key();
            } else if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START) {
                engine_.input().queue_key_down(Key::kEnter);
            }
            break;
        default:
            break;
    }
}

void WindowRun::key_down(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    held_.insert(code);
    Input& input = engine_.input();
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    if (code == SDL_SCANCODE_F11 || (alt && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER))) {
        if (settings_ != nullptr && options_.place_from_settings) {
            settings_->change([](GameSettings& s) { s.fullscreen = !s.fullscreen; });
        } else {
            SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        return;
    }
    if (code == SDL_SCANCODE_F12) {
        screenshot_wanted_ = true;
        return;
    }
    if (const char* name = SDL_GetScancodeName(code); name != nullptr && *name != '\0') {
        input.queue_named_key(name);
    }
    if (bound(KeyAction::kBack, code) || key.keysym.sym == SDLK_AC_BACK) {
        back_key();
    }
    if (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) {
        input.queue_key_down(Key::kEnter);
    }
    if (code == SDL_SCANCODE_SPACE) {
        input.queue_key_down(Key::kSpace);
    }
    if (code == SDL_SCANCODE_F10) {
        input.queue_key_down(Key::kDebugPanel);
    }
}

void WindowRun::sample_driving() {
    auto held = [this](KeyAction action) {
        return std::any_of(held_.begin(), held_.end(), [&](SDL_Scancode c) { return bound(action, c); });
    };
    KeyboardDriving k;
    k.throttle = held(KeyAction::kThrottle);
    k.brake = held(KeyAction::kBrake);
    k.left = held(KeyAction::kSteerLeft);
    k.right = held(KeyAction::kSteerRight);
    k.handbrake = held(KeyAction::kHandbrake);
    k.horn = held(KeyAction::kHorn);
    k.camera = held(KeyAction::kLookBack);
    k.view = held(KeyAction::kView);
    GamepadDriving g;
    g.dead_zone = dead_zone_;
    for (auto& [id, pad] : pads_) {
        auto axis = [pad](SDL_GameControllerAxis a) {
            return static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0F;
        };
        auto held = [pad](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(pad, b) != 0; };
        // Several pads add up, as the keyboard and a pad do.
        g.steer_axis += axis(SDL_CONTROLLER_AXIS_LEFTX);
        g.throttle_axis += axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        g.brake_axis += axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        g.handbrake = g.handbrake || held(SDL_CONTROLLER_BUTTON_A);
        g.horn = g.horn || held(SDL_CONTROLLER_BUTTON_X);
        g.camera = g.camera || held(SDL_CONTROLLER_BUTTON_Y);
        g.view = g.view || held(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    }
    *driving_ = combine_driving_input(k, g, *driving_, engine_.time().frame() + 1);
}

void WindowRun::draw_ui() {
    const glm::vec2 size = window_size();
    const std::vector<UiElement> elements = collect_ui_elements(engine_, size);
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    const ImGuiIO& io = ImGui::GetIO();
    // A layer is a copy of window pixels: only where a window point is one pixel.
    const bool layers =
        ui_painter_->ready() && io.DisplayFramebufferScale.x == 1.0F && io.DisplayFramebufferScale.y == 1.0F;
    for (const UiElement& e : elements) {
        const UiButton* button = e.button.get();
        ElementState state;
        state.button = button != nullptr;
        state.pressed = button != nullptr && pointers_.holds(*button);
        state.hovered = button != nullptr && e.rect.contains(mouse_);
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
                paint_minimap(list, *font_, *map, e.rect, MinimapParts::kCourse);
            } else if (has_text && !turning) {
                paint_text(list, *font_, e, text);
            }
            return text;
        };
        auto paint_moving = [&](ImDrawList& list, const TextLook& text) {
            if (turning) {
                paint_element(list, e, state, ElementParts::kTurning);
            }
            if (map != nullptr) {
                paint_minimap(list, *font_, *map, e.rect, MinimapParts::kVehicle);
            }
            if (has_text && (map != nullptr || turning)) {
                paint_text(list, *font_, e, text);
            }
        };
        const auto slot = reinterpret_cast<std::uintptr_t>(e.object.get());
        const UiLayerPlan::Use use = layers && slot != 0
                                         ? layer_plan_.use(slot, layer_key(e, state, map, turning, size))
                                         : UiLayerPlan::Use::kLive;
        if (use == UiLayerPlan::Use::kRender) {
            ImDrawList& list = *layer_list_;
            list._ResetForNewFrame();
            list.Flags = draw->Flags;
            list.PushClipRect(ImVec2{0.0F, 0.0F}, im(size));
            list.PushTextureID(io.Fonts->TexID);
            const TextLook text = paint_still(list);
            // The layer covers the pixels its vertices reach, within the window.
            glm::vec2 lo{size};
            glm::vec2 hi{0.0F};
            for (const ImDrawVert& v : list.VtxBuffer) {
                lo = glm::min(lo, glm::vec2{v.pos.x, v.pos.y});
                hi = glm::max(hi, glm::vec2{v.pos.x, v.pos.y});
            }
            const glm::ivec2 origin = glm::max(glm::ivec2{glm::floor(lo)}, glm::ivec2{0});
            const glm::ivec2 end = glm::min(glm::ivec2{glm::ceil(hi)}, glm::ivec2{size});
            layer_places_[slot] = LayerPlace{origin, end - origin, text};
            if (ui_painter_->draw_layer(slot, list, origin, end - origin) == 0) {
                ui_painter_->drop_layer(slot);  // nothing to hold (or no layer): drawn as it is
            }
        }
        const unsigned texture = use == UiLayerPlan::Use::kLive ? 0 : ui_painter_->layer_texture(slot);
        if (texture != 0) {
            const LayerPlace& place = layer_places_[slot];
            const glm::vec2 from{place.origin};
            draw->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture)), im(from),
                           im(from + glm::vec2{place.size}), ImVec2{0.0F, 1.0F}, ImVec2{1.0F, 0.0F});
            paint_moving(*draw, place.text);
        } else {
            paint_moving(*draw, paint_still(*draw));
        }
    }
    for (const std::uintptr_t gone : layer_plan_.end_frame()) {
        ui_painter_->drop_layer(gone);
        layer_places_.erase(gone);
    }
    paint_ads(*draw, *font_, engine_.services(), size);
    // Over everything, until a save succeeds: the store tries again at every frame.
    if (const std::string& problem = engine_.prefs().save_problem(); !problem.empty()) {
        paint_save_notice(*draw, *font_, size, problem);
    }
}

bool WindowRun::write_screenshot(const std::string& path) {
    if (!write_png(path, capture_back_buffer(window_))) {
        fail("cannot write the screenshot \"" + path + "\"");
        return false;
    }
    return true;
}

void WindowRun::save_player_screenshot() {
    namespace fs = std::filesystem;
    const fs::path dir = options_.screenshot_dir.empty() ? fs::path(".") : fs::path(options_.screenshot_dir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    for (int n = 0; n < 100; ++n) {
        const fs::path file =
            dir / (std::string("convoy-") + stamp + (n == 0 ? "" : "-" + std::to_string(n)) + ".png");
        if (!fs::exists(file, ec)) {
            if (write_screenshot(file.string())) {
                engine_.log().write("screenshot saved: " + file.string());
            }
            return;
        }
    }
    fail("no free name for a screenshot in " + dir.string());
}

void WindowRun::render() {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    renderer_->draw(engine_, glm::ivec2{w, h}, engine_.time().real_time());

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    draw_ui();
    ImGui::Render();
    glViewport(0, 0, w, h);
    if (ui_painter_->ready()) {
        ui_painter_->draw(*ImGui::GetDrawData(), w, h);
    } else {
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }

    if ((last_frame_ || engine_.quit_requested()) && !options_.screenshot.empty()) {
        screenshot_failed_ = !write_screenshot(options_.screenshot);
        last_frame_ = true;
    }
    if (screenshot_wanted_) {
        screenshot_wanted_ = false;
        save_player_screenshot();
    }
    SDL_GL_SwapWindow(window_);
    note_screen_start();
}

void WindowRun::note_screen_start() {
    const ScreenLoadTiming& load = engine_.last_screen_load();
    if (load.count == loads_drawn_) {
        return;
    }
    if (load.count != load_seen_) {
        // A screen with land (the level screen) has started when its land is drawn.
        load_seen_ = load.count;
        frames_since_load_ = 0;
        awaiting_land_ = false;
        engine_.visit_all([this](SceneObject& o) {
            awaiting_land_ = awaiting_land_ || o.get_component<Terrain>() != nullptr;
        });
    }
    ++frames_since_load_;
    if (awaiting_land_ && !renderer_->drew_land()) {
        return;
    }
    loads_drawn_ = load.count;
    glFinish();  // the frame is on screen only once the renderer is done with it
    const double seconds = std::chrono::duration<double>(Clock::now() - load.began).count();
    auto ms = [](double s) { return std::to_string(static_cast<int>(s * 1000.0 + 0.5)); };
    engine_.log().write("window: screen " + std::to_string(load.screen) + " drawn" +
                        (awaiting_land_ ? " with its land " : " ") + ms(seconds) +
                        " ms after its load began (layout " + ms(load.build_seconds) + " ms, " +
                        std::to_string(frames_since_load_) +
                        (frames_since_load_ == 1 ? " frame)" : " frames)"));
}

int WindowRun::run() {
    Clock::time_point previous = Clock::now();
    Clock::time_point deadline = previous;
    const bool fixed = options_.fixed_step > 0.0;
    double step = fixed ? options_.fixed_step : engine_.fixed_step();
    while (!engine_.quit_requested()) {
        const Clock::time_point work_start = Clock::now();
        if (options_.before_frame) {
            options_.before_frame(*this);
        }
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            handle(event);
        }
        apply_settings();
        sample_driving();
        last_frame_ = closing_ || (options_.frames > 0 && frames_run_ + 1 >= options_.frames);
        engine_.run_frame(step);
        ++frames_run_;
        if (renderer_->note_frame(std::chrono::duration<double>(Clock::now() - work_start).count())) {
            engine_.log().write("window: graphics quality low: the level's frames took " +
                                std::to_string(static_cast<int>(renderer_->slow_frame_seconds() * 1000.0)) +
                                " ms, more than 60 frames per second allow");
        }
        if (last_frame_ || closing_) {
            break;
        }
        const double cap = max_fps_ > 0 ? 1.0 / max_fps_ : 0.0;
        if (cap > 0.0) {
            deadline += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(cap));
            const Clock::time_point now = Clock::now();
            if (deadline > now) {
                std::this_thread::sleep_until(deadline);
            } else {
                deadline = now;  // running late: start pacing afresh instead of rushing
            }
        }
        const Clock::time_point now = Clock::now();
        if (!fixed) {
            step = std::clamp(std::chrono::duration<double>(now - previous).count(), 0.0, kLongestStep);
        }
        previous = now;
    }
    return screenshot_failed_ ? 1 : 0;
}

}  // namespace

int run_window(Engine& engine, const WindowOptions& options) {
    WindowRun run(engine, options);
    if (!run.open()) {
        return 1;
    }
    return run.run();
}

}  // namespace convoy
