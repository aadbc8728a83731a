// The scene's kept state: world poses served from a cache, active_in_hierarchy kept as a
// flag, and the frame passes walking a list of active components. Each is checked against
// what a fresh walk of the tree gives after every kind of change.
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>
#include <gtest/gtest.h>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_lookup.h"
#include "platform/engine/scene_object.h"
#include "support/test_engine.h"

namespace convoy {
namespace {

using testing::TestEngine;

// The world matrix by a walk up the parents, as if nothing were cached.
glm::mat4 walked_matrix(const SceneObject& o) {
    // Read from right to left for a point: scale, then rotate, then move. The cached pose must
    // follow the same order to agree.
    glm::mat4 local = glm::translate(glm::mat4(1.0F), o.local_position()) * glm::toMat4(o.local_rotation()) *
                      glm::scale(glm::mat4(1.0F), o.local_scale());
    // The parent's matrix goes on the left, so the local pose is applied first and each ancestor's
    // after it.
    return o.parent() != nullptr ? walked_matrix(*o.parent()) * local : local;
}

// Multiplies rotations alone instead of reading them from the matrix, because a non-uniform scale
// above would distort the axes taken from there. Normalizing at each level keeps rounding from
// building up.
glm::quat walked_rotation(const SceneObject& o) {
    return o.parent() != nullptr ? glm::normalize(walked_rotation(*o.parent()) * o.local_rotation())
                                 : o.local_rotation();
}

// Starts at the object itself, so one switched-off link anywhere from it to the top makes the
// answer false.
bool walked_active(const SceneObject& o) {
    for (const SceneObject* p = &o; p != nullptr; p = p->parent()) {
        if (!p->active_self()) {
            return false;
        }
    }
    return true;
}

// A chain of three, root, mid and leaf, with other standing apart as a second parent to move
// things to. Mid and other are rotated, so a pose composed in the wrong order gives visibly wrong
// numbers. The engine owns the objects; the pointers only refer to them.
struct Tree {
    TestEngine t;
    SceneObject* root = nullptr;
    SceneObject* mid = nullptr;
    SceneObject* leaf = nullptr;
    SceneObject* other = nullptr;
    Tree() {
        root = &t->create_object("root");
        mid = &root->create_child("mid");
        leaf = &mid->create_child("leaf");
        other = &t->create_object("other");
        root->set_position({1, 2, 3});
        mid->set_local_position({0, 0, 4});
        mid->set_local_rotation(glm::angleAxis(glm::radians(30.0F), glm::vec3(0, 1, 0)));
        leaf->set_local_position({2, 0, 0});
        other->set_position({-5, 0, 0});
        other->set_rotation(glm::angleAxis(glm::radians(-60.0F), glm::vec3(1, 0, 0)));
    }
    // Lists the four objects by pointer and not by walking the tree, so a change of parent can't
    // remove one from the checks.
    [[nodiscard]] std::vector<SceneObject*> all() const { return {root, mid, leaf, other}; }
};

TEST(SceneState, CachedWorldPosesFollowEveryKindOfTransformChange) {
    struct Change {
        const char* name;
        std::function<void(Tree&)> apply;
    };
    const Change changes[] = {
        {"root local position",
         [](Tree& s) {
             s.root->set_local_position({7, -1, 2});
         }},
        {"mid local rotation",
         [](Tree& s) { s.mid->set_local_rotation(glm::angleAxis(glm::radians(75.0F), glm::vec3(0, 0, 1))); }},
        {"root local scale",
         [](Tree& s) {
             // A different factor on each axis shows whether scale is applied after mid's
             // rotation. The leaf's offset within root is about (1.73, 0, 3), scaled (3.46, 0,
             // 1.5), so it ends near (4.46, 2, 4.5).
             s.root->set_local_scale({2, 1, 0.5F});
         }},
        {"leaf world position",
         [](Tree& s) {
             // Setting a world position on a child has to be solved against mid's rotation and
             // offset, then read back as the same point.
             s.leaf->set_position({9, 9, 9});
         }},
        {"mid world rotation",
         [](Tree& s) { s.mid->set_rotation(glm::angleAxis(glm::radians(10.0F), glm::vec3(1, 0, 0))); }},
        {"mid moved under other", [](Tree& s) { s.mid->set_parent(s.other); }},
        {"leaf moved to the scene root", [](Tree& s) { s.leaf->set_parent(nullptr); }},
        {"root turned about a point",
         [](Tree& s) {
             // Changes the position and the rotation of the root in one call, and both must reach
             // the objects below.
             s.root->rotate_around({0, 0, 0}, {0, 1, 0}, 45.0F);
         }},
        {"mid looking at other", [](Tree& s) { s.mid->look_at(s.other->position()); }},
        {"root kept across loads", [](Tree& s) { s.t->survive_loads(*s.root); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Each change gets its own tree, so the cases don't build on each other and can be
        // reordered.
        Tree s;
        for (SceneObject* o : s.all()) {
            (void)o->position();  // every cache filled before the change
        }
        // Read once the caches are filled, so a later difference comes from the change and not
        // from the first computation.
        const std::uint64_t leaf_serial = s.leaf->pose_serial();
        change.apply(s);
        for (SceneObject* o : s.all()) {
            SCOPED_TRACE(o->name());
            const glm::mat4 m = walked_matrix(*o);
            const glm::vec3 p = o->position();
            const glm::quat r = o->rotation();
            const glm::quat expected = walked_rotation(*o);
            for (int i = 0; i < 3; ++i) {
                // glm stores matrices by column, and column 3 holds the translation, that is, the
                // world position.
                EXPECT_NEAR(p[i], m[3][i], 1e-4F);
            }
            // A quaternion and its negative describe the same rotation, so the absolute dot
            // product is compared with 1 instead of the components one by one.
            EXPECT_NEAR(std::abs(glm::dot(r, expected)), 1.0F, 1e-5F);
        }
        // Every change here moves the leaf (it sits under root and mid, or is moved itself),
        // and a reader that kept its pose serial sees that.
        EXPECT_NE(s.leaf->pose_serial(), leaf_serial);
    }
}

TEST(SceneState, PoseSerialStaysWhileNothingAboveOrAtTheObjectMoves) {
    Tree s;
    const std::uint64_t leaf_serial = s.leaf->pose_serial();
    // Other is not an ancestor of the leaf, so its move must leave the leaf's serial alone. Merely
    // reading the root's position must not count as a change either.
    s.other->set_position({4, 4, 4});
    (void)s.root->position();
    EXPECT_EQ(s.leaf->pose_serial(), leaf_serial);
    // The root is two levels above the leaf, so the change has to be noticed through mid.
    s.root->set_position({0, 0, 0});
    EXPECT_NE(s.leaf->pose_serial(), leaf_serial);
}

TEST(SceneState, ActiveInHierarchyFollowsActivationAndReparenting) {
    struct Change {
        const char* name;
        std::function<void(Tree&)> apply;
    };
    const Change changes[] = {
        {"root hidden", [](Tree& s) { s.root->set_active(false); }},
        {"mid hidden then root hidden and mid shown",
         [](Tree& s) {
             s.mid->set_active(false);
             s.root->set_active(false);
             // Mid's own switch is on again, but root is still off, so the kept flag must stay
             // false.
             s.mid->set_active(true);
         }},
        {"mid moved under a hidden object",
         [](Tree& s) {
             s.other->set_active(false);
             // Mid's own switch is never touched. It and the leaf have to take the inactive state
             // from the new parent.
             s.mid->set_parent(s.other);
         }},
        {"leaf of a hidden parent moved to the root",
         [](Tree& s) {
             s.mid->set_active(false);
             // The leaf was inactive only because of mid, so leaving mid must make it active
             // again.
             s.leaf->set_parent(nullptr);
         }},
        {"child made under a hidden object",
         [](Tree& s) {
             s.root->set_active(false);
             // New objects have to take the state of the parent they are made under, here two
             // levels deep.
             s.root->create_child("late").create_child("later");
         }},
        {"hidden root kept across loads",
         [](Tree& s) {
             s.root->set_active(false);
             s.t->survive_loads(*s.leaf);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        Tree s;
        change.apply(s);
        // Recurses over the children, which a lambda held in an auto variable couldn't do by
        // naming itself. Starting from the scene's roots also reaches objects that a change has
        // created, which Tree::all() doesn't list.
        std::function<void(const SceneObject&)> check = [&](const SceneObject& o) {
            EXPECT_EQ(o.active_in_hierarchy(), walked_active(o)) << o.name();
            for (const auto& c : o.children()) {
                check(*c);
            }
        };
        for (SceneObject* o : s.t->root_objects()) {
            check(*o);
        }
    }
}

// Notes each update; its `on_update` runs after the note.
class Noter final : public Component {
public:
    Noter(std::vector<std::string>& out, std::string name) : out_(out), name_(std::move(name)) {}
    std::function<void()> on_update;
    void start() override { out_.push_back(name_ + ".start"); }
    void update() override {
        out_.push_back(name_ + ".update");
        if (on_update) {
            // The function is moved out and cleared before the call, so it runs once and may set a
            // new on_update without destroying the function being run. The explicit reset is
            // needed because a moved-from std::function is left in an unspecified state.
            auto act = std::move(on_update);
            on_update = nullptr;
            act();
        }
    }

private:
    std::vector<std::string>& out_;
    std::string name_;
};

TEST(SceneState, ComponentsChangedByAHookAreMetAsAWalkOfAllWouldMeetThem) {
    std::vector<std::string> j;
    TestEngine t;
    auto& a = t->create_object("a").add_component<Noter>(j, "a");
    auto& b = t->create_object("b").add_component<Noter>(j, "b");
    SceneObject& c_object = t->create_object("c");
    auto& c = c_object.add_component<Noter>(j, "c");
    auto& d = t->create_object("d").add_component<Noter>(j, "d");
    t.step_frames(1);  // all started
    // Two ways of leaving the pass are covered: b by its own switch, c through its object.
    b.set_enabled(false);
    c_object.set_active(false);
    j.clear();
    // a, earlier in creation order, brings back b and c and stops d in the same pass.
    a.on_update = [&] {
        b.set_enabled(true);
        c_object.set_active(true);
        d.set_enabled(false);
        t->create_object("e").add_component<Noter>(j, "e");
    };
    t.step_frames(1);
    // b and c come after a in creation order, so the running pass still meets them. d is already
    // off when its turn comes, and e hasn't started yet, so it waits for the next frame.
    EXPECT_EQ(j, (std::vector<std::string>{"a.update", "b.update", "c.update"}));
    j.clear();
    // By the time c runs, a has had its update in this frame, so a is missing only from the frame
    // after.
    c.on_update = [&] { a.set_enabled(false); };
    t.step_frames(1);
    EXPECT_EQ(j, (std::vector<std::string>{"e.start", "a.update", "b.update", "c.update", "e.update"}));
    j.clear();
    t.step_frames(1);
    EXPECT_EQ(j, (std::vector<std::string>{"b.update", "c.update", "e.update"}));
}

// A kept lookup answers as the search it stands for, whatever changed between two asks.
TEST(SceneState, KeptLookupsAnswerAsTheSearchesOfTheSceneDo) {
    TestEngine t;
    // The lookups are made before any object exists and kept through all the steps, so each step
    // tests whether an older answer, including "nothing found", is given up in time.
    SceneObjectLookup by_name(SceneObjectLookup::By::kName, "dialog");
    SceneObjectLookup by_tag(SceneObjectLookup::By::kTag, "Vehicle");
    ComponentLookup<Noter> noter;
    std::vector<std::string> j;
    SceneObject& menu = t->create_object("menu");
    SceneObject& first = menu.create_child("dialog");
    SceneObject* second = nullptr;
    SceneObject* car = nullptr;
    // The steps act on one scene and build on each other: second and car are null until their own
    // steps create them, so the order matters. The empty first step asks before anything has
    // changed, and the frame step separates the request to destroy from its effect.
    const std::vector<std::function<void()>> changes = {
        [] {},
        [&] { first.set_active(false); },
        [&] { second = &t->create_object("dialog"); },
        [&] { first.set_active(true); },
        [&] { menu.set_active(false); },
        [&] { second->set_name("other"); },
        [&] { car = &t->create_object("car"); },
        [&] { car->set_tag("Vehicle"); },
        [&] { car->add_component<Noter>(j, "car"); },
        [&] { first.set_parent(nullptr); },
        [&] { first.create_child("inner").add_component<Noter>(j, "inner"); },
        [&] { car->set_active(false); },
        [&] { first.destroy(); },
        [&] { t.step_frames(1); },
        [&] { car->set_active(true); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE("after change " + std::to_string(i));
        changes[i]();
        // The plain search is the reference. Null on both sides also counts as agreement, as when
        // the only dialog is hidden.
        EXPECT_EQ(by_name.find(t.engine()), t->find("dialog"));
        EXPECT_EQ(by_tag.find(t.engine()), t->find_with_tag("Vehicle"));
        EXPECT_EQ(noter.find(t.engine()), t->find_component<Noter>());
    }
}

}  // namespace
}  // namespace convoy
