#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/debug_log.h"
#include "platform/core/game_time.h"
#include "platform/core/main_thread_queue.h"
#include "platform/core/random_source.h"
#include "platform/engine/audio.h"
#include "platform/engine/device.h"
#include "platform/engine/input.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/screen_list.h"
#include "platform/engine/services.h"
#include "platform/storage/preference_store.h"

namespace convoy {

class Component;

// When the last screen load began and how long its layout took to build: what the window
// reports as a screen's start (the load to its first drawn frame).
struct ScreenLoadTiming {
    std::uint64_t count = 0;  // loads so far
    int screen = -1;
    std::chrono::steady_clock::time_point began{};
    double build_seconds = 0.0;
};

struct EngineOptions {
    // Real seconds per frame for run_frame() without an argument (headless runs, tests).
    double fixed_step = 1.0 / 60.0;
    std::uint64_t seed = 1;
    // Defaults: an in-memory store, a recording audio backend, a recording device.
    std::unique_ptr<PreferenceStore> preferences;
    std::unique_ptr<AudioBackend> audio;
    std::unique_ptr<Device> device;
};

// One run of the game: the scene, clocks, scheduler, screen list and services. Tests make
// one per test; there is no global engine.
//
// One frame, in order (run_frame):
//  1. time: real time += step; scaled step = step x TimeScale
//  2. the main-thread queue is drained
//  3. input: keys that went down this frame
//  4. start() for components that are active, enabled and not yet started
//  5. physics (fixed steps over scaled time) and its events
//  6. update() of every active, enabled component, in creation order
//  7. due delayed calls, then sequences whose wait is over
//  8. late_update()
//  9. deferred destroys, then a pending screen load; preferences reach storage
// 10. render (window front end only)
class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- Services -------------------------------------------------------------------------
    [[nodiscard]] GameTime& time() { return time_; }
    [[nodiscard]] Scheduler& scheduler() { return scheduler_; }
    [[nodiscard]] DebugLog& log() { return log_; }
    [[nodiscard]] PreferenceStore& prefs() { return *prefs_; }
    [[nodiscard]] RandomSource& random() { return random_; }
    [[nodiscard]] Input& input() { return input_; }
    [[nodiscard]] AudioService& audio() { return audio_; }
    [[nodiscard]] Device& device() { return *device_; }
    [[nodiscard]] MainThreadQueue& main_thread() { return main_thread_; }
    [[nodiscard]] ScreenList& screens() { return screens_; }
    [[nodiscard]] ServiceRegistry& services() { return services_; }
    void set_preferences(std::unique_ptr<PreferenceStore> store);
    void set_device(std::unique_ptr<Device> device);

    // --- Scene ----------------------------------------------------------------------------
    // Creates an object at the scene root (it goes with the next screen load unless it is
    // marked to survive).
    SceneObject& create_object(std::string name);
    // First active object with that name (persistent objects included); null when none.
    [[nodiscard]] SceneObject* find(const std::string& name) const;
    // First active object with that tag; null when none.
    [[nodiscard]] SceneObject* find_with_tag(const std::string& tag) const;
    [[nodiscard]] std::vector<SceneObject*> find_all_with_tag(const std::string& tag) const;
    // First component of type T on an active object, in scene order.
    template <typename T>
    [[nodiscard]] T* find_component() const {
        T* found = nullptr;
        visit_active([&](SceneObject& o) {
            if (found == nullptr) {
                found = o.get_component<T>();
            }
            return found == nullptr;
        });
        return found;
    }
    // Every component of type T on active objects, in scene order.
    template <typename T>
    [[nodiscard]] std::vector<T*> find_components() const {
        std::vector<T*> all;
        visit_active([&](SceneObject& o) {
            for (const auto& c : o.components()) {
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    all.push_back(t);
                }
            }
            return true;
        });
        return all;
    }
    // Moves a root-level object (or the object's root) to the persistent root, which
    // screen loads leave alone.
    void survive_loads(SceneObject& object);
    [[nodiscard]] bool survives_loads(const SceneObject& object) const;
    // Objects at the scene root, then those at the persistent root.
    [[nodiscard]] std::vector<SceneObject*> root_objects() const;
    // Every object, active or not, depth first in scene order (persistent ones last).
    void visit_all(const std::function<void(SceneObject&)>& visit) const;
    // Moves on with every change of what a search of the scene could find: an object made,
    // destroyed, renamed, retagged or moved in the tree, a component added or destroyed, a
    // screen loaded. (Activation is not counted: a search result is checked for it.)
    [[nodiscard]] std::uint64_t scene_serial() const { return scene_serial_; }

    // --- Templates ------------------------------------------------------------------------
    using TemplateBuilder = std::function<SceneObject&(Engine&)>;
    void add_template(const std::string& name, TemplateBuilder builder);
    [[nodiscard]] bool has_template(const std::string& name) const { return templates_.count(name) != 0; }
    // Builds the template's objects and wakes them at once; null (logged) when no template
    // has that name.
    SceneObject* instantiate(const std::string& name);

    // --- Layout builds --------------------------------------------------------------------
    // While a build is open, added components wait; closing it awakes and enables them in
    // creation order, as if the screen had been loaded from a file. Builds nest.
    void begin_build() { ++building_; }
    void end_build();

    // --- Frames ---------------------------------------------------------------------------
    // Loads screen `index` at once (outside a frame): the start of a run, and tests.
    bool load_screen_now(int index);
    // Runs one frame of `real_step` seconds (see the frame order above).
    void run_frame(double real_step);
    void run_frame() { run_frame(fixed_step_); }
    [[nodiscard]] double fixed_step() const { return fixed_step_; }
    [[nodiscard]] const ScreenLoadTiming& last_screen_load() const { return last_load_; }

    // Physics step of the frame order; receives the frame's scaled step in seconds.
    void set_physics_step(std::function<void(double scaled_step)> step) { physics_step_ = std::move(step); }
    // Render step of the frame order (the window front end).
    void set_render_hook(std::function<void()> render) { render_ = std::move(render); }

    // Quitting the application: ends the run loop after the current frame.
    void request_quit() { quit_requested_ = true; }
    [[nodiscard]] bool quit_requested() const { return quit_requested_; }

    // --- Physics events (called by the physics world after each fixed step; tests may call
    // them directly to stage an event). They reach every enabled component of `receiver`.
    void dispatch_trigger_enter(SceneObject& receiver, SceneObject& other);
    void dispatch_trigger_exit(SceneObject& receiver, SceneObject& other);
    void dispatch_collision_enter(SceneObject& receiver, SceneObject& other);
    void dispatch_joint_break(SceneObject& receiver, float force);

private:
    friend class SceneObject;
    friend class Component;
    void register_component(Component& component);
    void wake(Component& component);
    void wake_subtree(SceneObject& object);
    void disable_subtree(SceneObject& object);
    void destroy_now(SceneObject& object);
    void mark_destroyed(SceneObject& object);
    void process_destroys();
    void unload_scene();
    void load_screen(int index);
    void compact_components();
    // Something changed which components are active and enabled; the active list is
    // made again before it is next walked.
    void activation_changed() { active_dirty_ = true; }
    void scene_changed() { ++scene_serial_; }
    void refresh_active_list();
    // Calls `hook` on every active, enabled component that `wanted` accepts, in creation
    // order, as a walk of every component would: a component that a hook activates, adds
    // or disables is met (or not) as it would be there.
    template <typename Wanted, typename Hook>
    void for_each_active(Wanted wanted, Hook hook);
    void visit_active(const std::function<bool(SceneObject&)>& visit) const;
    // The walks of visit_active and visit_all from `o` down (false: visit_active stopped).
    static bool walk_active(SceneObject& o, const std::function<bool(SceneObject&)>& visit);
    static void walk_all(SceneObject& o, const std::function<void(SceneObject&)>& visit);
    template <typename Hook>
    void dispatch(SceneObject& receiver, Hook hook);

    // The event receivers' components, one list per depth of nested dispatches (a deque, so
    // that a nested dispatch adding a depth leaves the outer lists where they are).
    std::deque<std::vector<Ref<Component>>> dispatch_targets_;
    std::size_t dispatch_depth_ = 0;

    double fixed_step_;
    DebugLog log_;
    GameTime time_;
    Scheduler scheduler_{time_};
    RandomSource random_;
    Input input_;
    MainThreadQueue main_thread_;
    ScreenList screens_{log_};
    std::unique_ptr<PreferenceStore> prefs_;
    std::unique_ptr<Device> device_;
    AudioService audio_;
    ServiceRegistry services_;
    std::map<std::string, TemplateBuilder> templates_;

    std::unique_ptr<SceneObject> scene_root_;
    std::unique_ptr<SceneObject> persistent_root_;
    std::vector<Component*> components_;  // creation order; null once destroyed
    std::vector<Component*> pending_wake_;
    // The components that may take part in the frame passes (all but those found to have
    // nothing to do at update and late update), in creation order.
    std::vector<Component*> frame_candidates_;
    // The active, enabled components of frame_candidates_, in the same order.
    std::vector<Component*> active_;
    bool active_dirty_ = true;
    std::uint64_t next_component_order_ = 1;
    std::uint64_t scene_serial_ = 0;
    bool destroys_pending_ = false;
    int building_ = 0;
    unsigned long long next_object_id_ = 1;
    bool quit_requested_ = false;
    std::function<void(double)> physics_step_;
    std::function<void()> render_;
    ScreenLoadTiming last_load_;
};

}  // namespace convoy
