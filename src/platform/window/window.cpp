#include "platform/window/window.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/driving_input.h"
#include "platform/engine.h"
#include "platform/scene_object.h"
#include "platform/ui_button.h"
#include "platform/window/driving_controls.h"
#include "platform/window/png_image.h"
#include "platform/window/scene_renderer.h"
#include "platform/window/sdl_audio_backend.h"
#include "platform/window/ui_layout.h"

namespace convoy {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLongestStep = 0.1;  // seconds; a longer stall is run as this step
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float kFontAtlasPixels = 48.0F;

ImU32 to_imgui(glm::vec4 c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4{c.r, c.g, c.b, c.a});
}

glm::vec4 scaled_rgb(glm::vec4 c, float k) {
    return glm::vec4{glm::min(glm::vec3{c} * k, glm::vec3{1.0F}), c.a};
}

// Owns the SDL subsystems, the window, its OpenGL context, Dear ImGui and the gamepads for
// one run; everything is released in reverse order by the destructor.
class WindowRun final : public WindowControl {
public:
    WindowRun(Engine& engine, const WindowOptions& options) : engine_(engine), options_(options) {}
    ~WindowRun() override;
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    bool open();
    int run();

    [[nodiscard]] std::uint64_t frames_run() const override { return frames_run_; }
    [[nodiscard]] glm::vec2 window_size() const override;
    void push_mouse_button(bool down, glm::vec2 point) override;
    void push_escape() override;
    [[nodiscard]] std::optional<ScreenRect> ui_rect_of(const std::string& name) const override {
        return convoy::ui_rect_of(engine_, name, window_size());
    }

private:
    void fail(const std::string& what) { engine_.log().write("window: " + what); }
    void handle(const SDL_Event& event);
    void click(bool down, glm::vec2 point);
    void sample_driving();
    void render();
    void draw_ui();
    bool write_screenshot();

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
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    DrivingInput* driving_ = nullptr;

    std::uint64_t frames_run_ = 0;
    bool closing_ = false;
    bool last_frame_ = false;
    bool screenshot_failed_ = false;
    Ref<UiButton> pressed_;
    glm::vec2 mouse_{-1.0F};
};

WindowRun::~WindowRun() {
    engine_.set_render_hook(nullptr);
    if (driving_ != nullptr) {
        *driving_ = DrivingInput{};  // nothing keeps driving once the window is gone
    }
    renderer_.reset();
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
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        fail(std::string("cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    sdl_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    const int w = std::max(options_.width, 64);
    const int h = std::max(options_.height, 64);
    // Smooth edges where the driver offers them, plain otherwise.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
    window_ =
        SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (window_ != nullptr) {
        gl_ = SDL_GL_CreateContext(window_);
    }
    if (gl_ == nullptr) {
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                   h, flags);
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
    if (options_.vsync && SDL_GL_SetSwapInterval(1) != 0) {
        SDL_GL_SetSwapInterval(0);  // no vsync here: the frame cap paces the run
    } else if (!options_.vsync) {
        SDL_GL_SetSwapInterval(0);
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
    renderer_ = std::make_unique<SceneRenderer>();
    if (!renderer_->ready()) {
        fail("the scene shaders did not build: " + renderer_->error());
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

glm::vec2 WindowRun::window_size() const {
    int w = 0;
    int h = 0;
    if (window_ != nullptr) {
        SDL_GetWindowSize(window_, &w, &h);
    }
    return glm::vec2{static_cast<float>(w), static_cast<float>(h)};
}

void WindowRun::push_mouse_button(bool down, glm::vec2 point) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(point.x);
    e.button.y = static_cast<Sint32>(point.y);
    SDL_PushEvent(&e);
}

void WindowRun::push_escape() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    e.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&e);
}

void WindowRun::click(bool down, glm::vec2 point) {
    // Handlers are the game's code; one that throws must not take the window down.
    auto guarded = [this](UiButton& button, bool press) {
        const std::string name = button.object().name();
        try {
            press ? button.press() : button.release();
        } catch (const std::exception& ex) {
            fail("a handler of button \"" + name + "\" failed: " + ex.what());
        } catch (...) {
            fail("a handler of button \"" + name + "\" failed");
        }
    };
    if (down) {
        const std::vector<UiElement> elements = collect_ui_elements(engine_, window_size());
        UiButton* button = button_at(elements, point);
        pressed_ = button;
        if (button != nullptr) {
            guarded(*button, true);
        }
        return;
    }
    // The release goes to the button that took the press, wherever the pointer is now.
    UiButton* button = pressed_.get();
    pressed_ = nullptr;
    if (button != nullptr) {
        guarded(*button, false);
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
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.repeat != 0) {
                break;
            }
            switch (event.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_AC_BACK:
                    engine_.input().queue_key_down(Key::kBack);
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    engine_.input().queue_key_down(Key::kEnter);
                    break;
                case SDLK_SPACE:
                    engine_.input().queue_key_down(Key::kSpace);
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEMOTION:
            mouse_ = glm::vec2{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) {
                mouse_ = glm::vec2{static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
                click(event.type == SDL_MOUSEBUTTONDOWN, mouse_);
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
                engine_.input().queue_key_down(Key::kBack);
            } else if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START) {
                engine_.input().queue_key_down(Key::kEnter);
            }
            break;
        default:
            break;
    }
}

void WindowRun::sample_driving() {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    KeyboardDriving k;
    k.throttle = keys[SDL_SCANCODE_W] != 0 || keys[SDL_SCANCODE_UP] != 0;
    k.brake = keys[SDL_SCANCODE_S] != 0 || keys[SDL_SCANCODE_DOWN] != 0;
    k.left = keys[SDL_SCANCODE_A] != 0 || keys[SDL_SCANCODE_LEFT] != 0;
    k.right = keys[SDL_SCANCODE_D] != 0 || keys[SDL_SCANCODE_RIGHT] != 0;
    k.handbrake = keys[SDL_SCANCODE_SPACE] != 0;
    k.horn = keys[SDL_SCANCODE_H] != 0;
    k.camera = keys[SDL_SCANCODE_C] != 0;
    GamepadDriving g;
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
    }
    *driving_ = combine_driving_input(k, g, *driving_, engine_.time().frame() + 1);
}

void WindowRun::draw_ui() {
    const std::vector<UiElement> elements = collect_ui_elements(engine_, window_size());
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    const UiButton* pressed = pressed_.get();
    for (const UiElement& e : elements) {
        const ImVec2 lo{e.rect.min.x, e.rect.min.y};
        const ImVec2 hi{e.rect.max.x, e.rect.max.y};
        const glm::vec2 size = e.rect.size();
        const float rounding = std::min(size.x, size.y) * 0.18F;
        const UiButton* button = e.button.get();
        const bool is_pressed = button != nullptr && button == pressed;
        const bool hovered = button != nullptr && e.rect.contains(mouse_);
        if (e.has_image || button != nullptr) {
            glm::vec4 fill = e.has_image ? e.image_color : glm::vec4{0.16F, 0.2F, 0.13F, 0.88F};
            if (is_pressed) {
                fill = scaled_rgb(fill, 0.75F);
            } else if (hovered) {
                fill = scaled_rgb(fill, 1.15F);
            }
            if (fill.a > 0.0F) {
                draw->AddRectFilled(lo, hi, to_imgui(fill), button != nullptr ? rounding : rounding * 0.4F);
            }
            if (button != nullptr) {
                draw->AddRect(lo, hi, to_imgui(glm::vec4{1.0F, 1.0F, 1.0F, hovered ? 0.9F : 0.55F}), rounding,
                              ImDrawFlags_None, std::max(1.5F, size.y * 0.04F));
            }
        }
        if (!e.has_text || e.text.empty() || e.font_pixels <= 0.0F) {
            continue;
        }
        // Each line is placed across the element by text_align; the block is centred
        // vertically.
        std::vector<std::string> lines;
        std::stringstream in(e.text);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        const float line_height = e.font_pixels * 1.15F;
        float y =
            (e.rect.min.y + e.rect.max.y) * 0.5F - line_height * static_cast<float>(lines.size()) * 0.5F;
        const float pad = std::min(size.x * 0.05F, e.font_pixels * 0.4F);
        const float shadow = std::max(1.0F, e.font_pixels * 0.06F);
        for (const std::string& line : lines) {
            const ImVec2 extent = font_->CalcTextSizeA(e.font_pixels, FLT_MAX, 0.0F, line.c_str());
            const float room = size.x - 2.0F * pad - extent.x;
            const float x = e.rect.min.x + pad + room * std::clamp(e.text_align, 0.0F, 1.0F);
            draw->AddText(font_, e.font_pixels, ImVec2{x + shadow, y + shadow}, IM_COL32(0, 0, 0, 170),
                          line.c_str());
            draw->AddText(font_, e.font_pixels, ImVec2{x, y}, IM_COL32(255, 255, 255, 255), line.c_str());
            y += line_height;
        }
    }
}

bool WindowRun::write_screenshot() {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    RgbImage image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3U);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, image.pixels.data());
    // OpenGL's rows run from the bottom; PNG rows from the top.
    const std::size_t row = static_cast<std::size_t>(w) * 3U;
    std::vector<std::uint8_t> swap(row);
    for (int y = 0; y < h / 2; ++y) {
        std::uint8_t* a = image.pixels.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = image.pixels.data() + static_cast<std::size_t>(h - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    if (!write_png(options_.screenshot, image)) {
        fail("cannot write the screenshot \"" + options_.screenshot + "\"");
        return false;
    }
    return true;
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
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    if ((last_frame_ || engine_.quit_requested()) && !options_.screenshot.empty()) {
        screenshot_failed_ = !write_screenshot();
        last_frame_ = true;
    }
    SDL_GL_SwapWindow(window_);
}

int WindowRun::run() {
    const double cap = options_.max_fps > 0 ? 1.0 / options_.max_fps : 0.0;
    Clock::time_point previous = Clock::now();
    Clock::time_point deadline = previous;
    double step = engine_.fixed_step();
    while (!engine_.quit_requested()) {
        if (options_.before_frame) {
            options_.before_frame(*this);
        }
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            handle(event);
        }
        sample_driving();
        last_frame_ = closing_ || (options_.frames > 0 && frames_run_ + 1 >= options_.frames);
        engine_.run_frame(step);
        ++frames_run_;
        if (last_frame_ || closing_) {
            break;
        }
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
        step = std::clamp(std::chrono::duration<double>(now - previous).count(), 0.0, kLongestStep);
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
