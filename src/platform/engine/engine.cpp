/*
 * Owns two object trees, one emptied by each screen load and one that survives it, and drives
 * their components through a fixed frame order. Components enter in creation order through
 * register_component, and wake runs awake and on_enable as soon as their object is active and no
 * build is open. The frame passes walk a cached list of active components, which is rebuilt
 * whenever active_dirty_ is set. Destruction has two stages: mark_destroyed runs the last hooks
 * while the objects still exist, then compact_components drops the raw pointers before the owning
 * tree frees them.
 */
#include "platform/engine/engine.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/core/class_field_reset.h"
#include "platform/engine/component.h"

namespace convoy {

namespace {
std::unique_ptr<SceneObject> make_container(Engine& engine, const char* name) {
    return std::make_unique<SceneObject>(engine, name);
}
}  // namespace

Engine::Engine(EngineOptions options)
    : fixed_step_(options.fixed_step > 0.0 ? options.fixed_step : 1.0 / 60.0),
      random_(options.seed),
      prefs_(options.preferences ? std::move(options.preferences)
                                 : std::make_unique<MemoryPreferenceStore>()),
      device_(options.device ? std::move(options.device) : std::make_unique<RecordingDevice>()),
      audio_(options.audio ? std::move(options.audio) : std::make_unique<RecordingAudioBackend>()),
      scene_root_(make_container(*this, "<scene>")),
      persistent_root_(make_container(*this, "<persistent>")) {
    // Marks both roots as containers, so that the walks visit their children but not the roots,
    // and the climbs to a top-level object stop just below them.
    scene_root_->is_container_ = true;
    persistent_root_->is_container_ = true;
    ClassFieldReset::run_all(this);
}

Engine::~Engine() {
    // Hooks of the dying scene may still use every service, so the scene goes first.
    for (SceneObject* root : {scene_root_.get(), persistent_root_.get()}) {
        // Both trees are marked before either is freed, so a last hook can still reach objects
        // elsewhere in the scene.
        for (auto& child : root->children_) {
            mark_destroyed(*child);
        }
    }
    compact_components();
    scene_root_->children_.clear();
    persistent_root_->children_.clear();
    // Flushed after the last hooks, so that preferences they changed are stored too.
    prefs_->flush();
    ClassFieldReset::run_all(nullptr);
}

void Engine::set_preferences(std::unique_ptr<PreferenceStore> store) {
    prefs_ = std::move(store);
}

void Engine::set_device(std::unique_ptr<Device> device) {
    device_ = std::move(device);
}

SceneObject& Engine::create_object(std::string name) {
    return scene_root_->create_child(std::move(name));
}

// Returns false once `visit` has asked to stop, and each level passes that up so the whole walk
// ends. The child lists are iterated directly, so `visit` must not add or remove children in the
// trees being walked.
bool Engine::walk_active(SceneObject& o, const std::function<bool(SceneObject&)>& visit) {
    if (!o.active_self_) {
        return true;
    }
    if (!o.is_container_ && !visit(o)) {
        return false;
    }
    for (const auto& c : o.children_) {
        if (!walk_active(*c, visit)) {
            return false;
        }
    }
    return true;
}

void Engine::visit_active(const std::function<bool(SceneObject&)>& visit) const {
    // Depth-first in scene order; inactive subtrees are skipped.
    if (walk_active(*scene_root_, visit)) {
        walk_active(*persistent_root_, visit);
    }
}

// Unlike walk_active, this enters inactive subtrees and cannot be stopped early.
void Engine::walk_all(SceneObject& o, const std::function<void(SceneObject&)>& visit) {
    if (!o.is_container_) {
        visit(o);
    }
    for (const auto& c : o.children_) {
        walk_all(*c, visit);
    }
}

void Engine::visit_all(const std::function<void(SceneObject&)>& visit) const {
    walk_all(*scene_root_, visit);
    walk_all(*persistent_root_, visit);
}

// Gives the first match in scene order, with persistent objects searched last, or null. An object
// that is inactive, or lies under an inactive parent, is not found.
SceneObject* Engine::find(const std::string& name) const {
    SceneObject* found = nullptr;
    visit_active([&](SceneObject& o) {
        if (o.name() == name) {
            found = &o;
        }
        return found == nullptr;
    });
    return found;
}

SceneObject* Engine::find_with_tag(const std::string& tag) const {
    SceneObject* found = nullptr;
    visit_active([&](SceneObject& o) {
        if (o.tag() == tag) {
            found = &o;
        }
        return found == nullptr;
    });
    return found;
}

std::vector<SceneObject*> Engine::find_all_with_tag(const std::string& tag) const {
    std::vector<SceneObject*> all;
    visit_active([&](SceneObject& o) {
        if (o.tag() == tag) {
            all.push_back(&o);
        }
        return true;
    });
    return all;
}

// Moves the whole top-level tree that holds `object`, since a child cannot outlive its parent: for
// a wheel under an axle under a truck, the truck moves. Nothing happens if that tree is already
// persistent.
void Engine::survive_loads(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent_ != nullptr && !root->parent_->is_container_) {
        root = root->parent_;
    }
    if (root->parent_ == persistent_root_.get() || root->is_container_) {
        return;
    }
    // Read before the move, because propagate_activation needs the state from before the parent
    // changed.
    bool was_active = root->active_in_hierarchy();
    auto& siblings = scene_root_->children_;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [root](const auto& p) { return p.get() == root; });
    if (it == siblings.end()) {
        return;
    }
    // Ownership is taken out before the erase, which would otherwise destroy the object along with
    // its slot.
    std::unique_ptr<SceneObject> owned = std::move(*it);
    siblings.erase(it);
    owned->parent_ = persistent_root_.get();
    persistent_root_->children_.push_back(std::move(owned));
    root->pose_changed();
    scene_changed();
    root->refresh_active_flags();
    root->propagate_activation(was_active);
}

bool Engine::survives_loads(const SceneObject& object) const {
    const SceneObject* root = &object;
    while (root->parent_ != nullptr && !root->parent_->is_container_) {
        root = root->parent_;
    }
    return root->parent_ == persistent_root_.get();
}

std::vector<SceneObject*> Engine::root_objects() const {
    std::vector<SceneObject*> all;
    for (const SceneObject* root : {scene_root_.get(), persistent_root_.get()}) {
        for (const auto& c : root->children_) {
            all.push_back(c.get());
        }
    }
    return all;
}

// A later template with the same name replaces the earlier one.
void Engine::add_template(const std::string& name, TemplateBuilder builder) {
    templates_[name] = std::move(builder);
}

SceneObject* Engine::instantiate(const std::string& name) {
    auto it = templates_.find(name);
    if (it == templates_.end()) {
        log_.write("no template named \"" + name + "\"; nothing was created");
        return nullptr;
    }
    // The build bracket holds back awake and on_enable until the builder has returned, so hooks
    // see the finished template. Inside another build they wait for the outer one to end.
    begin_build();
    SceneObject& made = it->second(*this);
    end_build();
    return &made;
}

void Engine::end_build() {
    assert(building_ > 0 && "end_build without begin_build");
    // Only the outermost end wakes anything. A template instantiated while a screen is being built
    // raises the count from 1 to 2; its end brings it back to 1 and returns, and the screen's own
    // end reaches 0.
    if (--building_ > 0) {
        return;
    }
    std::vector<Component*> batch;
    // Swapped out first, so that a build started by one of the hooks below collects into an empty
    // list and not into the one being walked.
    batch.swap(pending_wake_);
    // All flags are cleared before the first wake, because a hook may enable or activate a later
    // component of the batch, and wake ignores one that is still waiting.
    for (Component* c : batch) {
        c->waiting_for_build_ = false;
    }
    for (Component* c : batch) {
        wake(*c);
    }
}

void Engine::register_component(Component& component) {
    // Order numbers only grow and new components go at the end, so the lists stay sorted by
    // order_. for_each_active relies on this for its binary search.
    component.order_ = next_component_order_++;
    scene_changed();
    components_.push_back(&component);
    frame_candidates_.push_back(&component);
    active_dirty_ = true;
    if (building_ > 0) {
        component.waiting_for_build_ = true;
        pending_wake_.push_back(&component);
    } else {
        wake(component);
    }
}

// May be called repeatedly: awoken_ and enable_notified_ let each hook run only when it is due. A
// disabled component on an active object still gets awake, but its on_enable waits until it is
// enabled.
void Engine::wake(Component& c) {
    if (c.destroyed_ || c.waiting_for_build_ || !c.object_->active_in_hierarchy()) {
        return;
    }
    if (!c.awoken_) {
        // Set before the hook, so that a nested wake from inside awake does not run it again.
        c.awoken_ = true;
        c.awake();
    }
    // Everything is tested again because awake may have disabled or destroyed the component, or
    // deactivated its object.
    if (c.enabled_ && !c.enable_notified_ && !c.destroyed_ && c.object_->active_in_hierarchy()) {
        c.enable_notified_ = true;
        c.on_enable();
    }
}

void Engine::wake_subtree(SceneObject& object) {
    if (!object.active_in_hierarchy()) {
        return;
    }
    // Index loops: hooks may add components or children.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        wake(*object.components_[i]);
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        wake_subtree(*object.children_[i]);
    }
}

// Leaves enabled_ alone, so wake_subtree can later send on_enable to the same components.
// Sequences are stopped even for components that were not enabled.
void Engine::disable_subtree(SceneObject& object) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.enable_notified_) {
            c.enable_notified_ = false;
            c.on_disable();
        }
        scheduler_.stop_sequences_of(c);
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        disable_subtree(*object.children_[i]);
    }
}

void Engine::mark_destroyed(SceneObject& object) {
    object.destroy_requested_ = true;
    scene_changed();
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        // Skipping components already marked makes a second call on the same tree harmless, so
        // their last hooks run once.
        if (c.destroyed_) {
            continue;
        }
        if (c.enable_notified_) {
            c.enable_notified_ = false;
            c.on_disable();
        }
        // on_destroy only for components that woke, as an object that was never active
        // never ran any hook.
        if (c.awoken_) {
            c.on_destroy();
        }
        // Set after the hooks, so that during on_disable and on_destroy the component does not yet
        // count as destroyed.
        c.destroyed_ = true;
        active_dirty_ = true;
        c.life_.kill();
        scheduler_.stop_sequences_of(c);
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        mark_destroyed(*object.children_[i]);
    }
    object.life_.kill();
}

// Must run while the destroyed components still exist, since it reads their flags. Callers free
// the objects only afterwards.
void Engine::compact_components() {
    std::erase_if(components_, [](Component* c) { return c == nullptr || c->destroyed_; });
    std::erase_if(frame_candidates_, [](Component* c) { return c->destroyed_; });
    std::erase_if(pending_wake_, [](Component* c) { return c->destroyed_; });
    active_dirty_ = true;
}

// Compacts the candidates in place while filling the active list. Disabled or inactive components
// stay candidates, so they can return at a later refresh.
void Engine::refresh_active_list() {
    active_.clear();
    std::size_t kept = 0;
    for (Component* c : frame_candidates_) {
        // A started component with nothing to do at update and late update has no part in
        // the frame passes, now or later.
        if (c->started_ && c->no_update_ && c->no_late_update_) {
            continue;
        }
        frame_candidates_[kept++] = c;
        if (c->is_active_and_enabled()) {
            active_.push_back(c);
        }
    }
    frame_candidates_.resize(kept);
    active_dirty_ = false;
}

template <typename Wanted, typename Hook>
void Engine::for_each_active(Wanted wanted, Hook hook) {
    if (active_dirty_) {
        refresh_active_list();
    }
    for (std::size_t i = 0; i < active_.size(); ++i) {
        Component* c = active_[i];
        // The pass's own test first: it reads only the component.
        if (!wanted(*c) || !c->is_active_and_enabled()) {
            continue;
        }
        hook(*c);
        if (active_dirty_) {
            // The hook changed the list: carry on after `c` in the new one.
            const std::uint64_t order = c->order_;
            refresh_active_list();
            auto next = std::upper_bound(active_.begin(), active_.end(), order,
                                         [](std::uint64_t o, const Component* x) { return o < x->order_; });
            // One less than the next position, as the loop adds one. With orders 3, 5 and 9
            // active, if the hook of 5 disables both 3 and 5, the new list holds just 9: next is
            // index 0, i wraps to the largest value, and ++i brings it to 0.
            i = static_cast<std::size_t>(next - active_.begin()) - 1;
        }
    }
}

void Engine::destroy_now(SceneObject& object) {
    mark_destroyed(object);
    compact_components();
    auto& siblings = object.parent_->children_;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == &object; });
    if (it != siblings.end()) {
        siblings.erase(it);
    }
}

void Engine::process_destroys() {
    // Repeats because on_destroy hooks may request more destroys, which set the flag again.
    while (destroys_pending_) {
        destroys_pending_ = false;
        // Collected first and destroyed afterwards, as destroy_now erases from the child lists
        // that collect walks.
        std::vector<SceneObject*> doomed;
        std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
            for (const auto& c : o.children_) {
                if (c->destroy_requested_) {
                    doomed.push_back(c.get());  // its children go with it
                } else {
                    collect(*c);
                }
            }
        };
        collect(*scene_root_);
        collect(*persistent_root_);
        for (SceneObject* o : doomed) {
            destroy_now(*o);
        }
    }
}

void Engine::unload_scene() {
    // Only the scene tree is emptied; persistent objects and their components stay.
    for (auto& child : scene_root_->children_) {
        mark_destroyed(*child);
    }
    compact_components();
    scene_root_->children_.clear();
}

void Engine::load_screen(int index) {
    using Clock = std::chrono::steady_clock;
    last_load_.began = Clock::now();
    // The old scene is unloaded before current_ changes, so its last hooks still run under the old
    // screen index.
    unload_scene();
    scene_changed();
    screens_.current_ = index;
    // Cleared after the unload and before the build: a load requested by a dying hook is dropped,
    // while one requested by the builder or by an awake hook stays pending.
    screens_.pending_.reset();
    begin_build();
    screens_.builder(index)(*this);
    end_build();
    ++last_load_.count;
    last_load_.screen = index;
    // Covers the unload, the builder and the hooks run by end_build.
    last_load_.build_seconds = std::chrono::duration<double>(Clock::now() - last_load_.began).count();
}

bool Engine::load_screen_now(int index) {
    // When the index is refused, the current scene stays as it is.
    if (!screens_.load(index)) {
        return false;
    }
    load_screen(index);
    return true;
}

template <typename Hook>
void Engine::dispatch(SceneObject& receiver, Hook hook) {
    // An object whose destruction is requested but not yet carried out still receives events.
    if (receiver.destroy_requested_ && !receiver.life_.alive()) {
        return;
    }
    // Copy: a hook may add components to the receiver. Each depth of nested dispatches
    // reuses a list of its own, so that an event allocates nothing once the lists have room.
    if (dispatch_depth_ == dispatch_targets_.size()) {
        dispatch_targets_.emplace_back();
    }
    std::vector<Ref<Component>>& targets = dispatch_targets_[dispatch_depth_];
    for (const auto& c : receiver.components_) {
        targets.emplace_back(c.get());
    }
    // Raised before the hooks run, so an event sent from inside one uses the next list: the outer
    // event holds list 0 and the nested one takes list 1. Done lowers it again on every way out.
    ++dispatch_depth_;
    struct Done {
        Engine& engine;
        std::vector<Ref<Component>>& targets;
        ~Done() {
            targets.clear();
            --engine.dispatch_depth_;
        }
    } done{*this, targets};
    for (const auto& ref : targets) {
        Component* c = ref.get();
        // Tested just before each call, because an earlier hook of the same event may have
        // disabled or destroyed this component.
        if (c != nullptr && c->is_active_and_enabled()) {
            hook(*c);
        }
    }
}

void Engine::dispatch_trigger_enter(SceneObject& receiver, SceneObject& other) {
    dispatch(receiver, [&](Component& c) { c.on_trigger_enter(other); });
}

void Engine::dispatch_trigger_exit(SceneObject& receiver, SceneObject& other) {
    dispatch(receiver, [&](Component& c) { c.on_trigger_exit(other); });
}

void Engine::dispatch_collision_enter(SceneObject& receiver, SceneObject& other) {
    dispatch(receiver, [&](Component& c) { c.on_collision_enter(other); });
}

void Engine::dispatch_joint_break(SceneObject& receiver, float force) {
    dispatch(receiver, [&](Component& c) { c.on_joint_break(force); });
}

void Engine::run_frame(double real_step) {
    // 1. Time.
    time_.advance(real_step);
    // 2. Work posted from other threads.
    main_thread_.drain();
    // 3. Input.
    input_.begin_frame();
    // 4. Start. Components that hooks add, enable or activate on the way are met in
    // creation order, as a walk of every component would meet them.
    for_each_active([](const Component& c) { return !c.started_; },
                    [](Component& c) {
                        c.started_ = true;
                        c.start();
                    });
    // 5. Physics.
    if (physics_step_) {
        physics_step_(time_.delta());
    }
    // 6. Update. A component found to have nothing to do at a pass (its hook is the base's)
    // is left out of that pass from then on, and out of the passes altogether once it has
    // nothing to do at either, from the next frame on.
    bool idle_found = false;
    for_each_active([](const Component& c) { return c.started_ && !c.no_update_; },
                    [&idle_found](Component& c) {
                        c.update();
                        idle_found = idle_found || (c.no_update_ && c.no_late_update_);
                    });
    // 7. Delayed calls, then sequences.
    scheduler_.run_due();
    // 8. Late update.
    for_each_active([](const Component& c) { return c.started_ && !c.no_late_update_; },
                    [&idle_found](Component& c) {
                        c.late_update();
                        idle_found = idle_found || (c.no_update_ && c.no_late_update_);
                    });
    // Set after both passes, so the next frame's first pass rebuilds the list. A component with
    // neither hook overridden gets no_update_ in step 6 and no_late_update_ in step 8 of its first
    // full frame, and is then dropped.
    if (idle_found) {
        active_dirty_ = true;
    }
    // 9. Deferred destroys, then a pending screen load; every change of the frame is
    // written to storage.
    process_destroys();
    if (auto pending = screens_.pending()) {
        // The new screen's awake and on_enable hooks run here, but its start hooks wait for the
        // next frame, so it is rendered once before they run.
        load_screen(*pending);
    }
    // Comes after the load so that preferences changed by the new screen's first hooks are written
    // in this frame as well.
    prefs_->flush();
    // 10. Render.
    if (render_) {
        render_();
    }
}

}  // namespace convoy
