#include "platform/physics/stepping_world.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace convoy {
namespace {

// One Bullet world with its pieces: Bullet's own dynamics world, or ours.
template <typename WorldType>
struct Rig {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    WorldType world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape ground_shape{btVector3(200, 1, 200)};
    btBoxShape box_shape{btVector3(0.5F, 0.5F, 0.5F)};
    btSphereShape zone_shape{3};
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::unique_ptr<btPoint2PointConstraint> hitch;

    Rig() { world.setGravity(btVector3(0, -9.81F, 0)); }
    ~Rig() {
        if (hitch) {
            world.removeConstraint(hitch.get());
        }
        for (auto& b : bodies) {
            world.removeRigidBody(b.get());
        }
        for (auto& s : statics) {
            world.removeCollisionObject(s.get());
        }
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Static scenery as the physics world makes it: a collision object of its own.
    btCollisionObject& add_static(btCollisionShape& shape, btVector3 at, bool zone = false) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        if (zone) {
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
            world.addCollisionObject(o.get(), btBroadphaseProxy::SensorTrigger, 0);
        } else {
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        }
        statics.push_back(std::move(o));
        return *statics.back();
    }
    btRigidBody& add_body(btVector3 at, btScalar mass, btVector3 velocity = btVector3(0, 0, 0)) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) {
            box_shape.calculateLocalInertia(mass, inertia);
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &box_shape, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
        auto b = std::make_unique<btRigidBody>(info);
        if (mass == 0) {
            b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            b->setActivationState(DISABLE_DEACTIVATION);
        }
        b->setLinearVelocity(velocity);
        world.addRigidBody(b.get());
        bodies.push_back(std::move(b));
        return *bodies.back();
    }
    void remove_static(std::size_t index) {
        world.removeCollisionObject(statics[index].get());
        statics.erase(statics.begin() + static_cast<long>(index));
    }
};

using Reference = Rig<btDiscreteDynamicsWorld>;
using Ours = Rig<SteppingWorld>;

// What a step leaves behind that later steps depend on, to the bit: every body's pose,
// velocities and sleep state, the broadphase's pairs in their order, every proxy's tree and
// the contact manifolds in their order.
std::string state_of(btDiscreteDynamicsWorld& world, btDbvtBroadphase& broadphase, btDispatcher& dispatcher) {
    std::string out;
    const auto bytes = [&out](const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); };
    // x, y and z (a vector's fourth lane is not always set).
    const auto vector = [&bytes](const btVector3& v) { bytes(v.m_floats, 3 * sizeof(btScalar)); };
    const auto pose = [&vector](const btTransform& t) {
        for (int r = 0; r < 3; ++r) {
            vector(t.getBasis()[r]);
        }
        vector(t.getOrigin());
    };
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* o = objects[i];
        pose(o->getWorldTransform());
        const int state = o->getActivationState();
        const int island = o->isStaticOrKinematicObject() ? -1 : o->getIslandTag();
        bytes(&state, sizeof state);
        bytes(&island, sizeof island);
        if (const btRigidBody* b = btRigidBody::upcast(o)) {
            vector(b->getLinearVelocity());
            vector(b->getAngularVelocity());
        }
        const auto* proxy = static_cast<const btDbvtProxy*>(o->getBroadphaseHandle());
        const bool fixed = proxy->stage == btDbvtBroadphase::STAGECOUNT;
        bytes(&fixed, sizeof fixed);
        vector(proxy->leaf->volume.Mins());
        vector(proxy->leaf->volume.Maxs());
    }
    const btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        const int ids[2] = {
            static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject)->getWorldArrayIndex(),
            static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject)->getWorldArrayIndex()};
        bytes(ids, sizeof ids);
    }
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int ids[3] = {m->getBody0()->getWorldArrayIndex(), m->getBody1()->getWorldArrayIndex(),
                            m->getNumContacts()};
        bytes(ids, sizeof ids);
        for (int p = 0; p < m->getNumContacts(); ++p) {
            bytes(&m->getContactPoint(p).m_appliedImpulse, sizeof(btScalar));
        }
    }
    return out;
}

template <typename R>
void build(R& r) {
    r.add_static(r.ground_shape, btVector3(0, -1, 0));
    // Scenery around and far off, a zone, then bodies that fall, pile, rest and sleep.
    for (int i = 0; i < 400; ++i) {
        r.add_static(r.box_shape, btVector3(-60.0F + 6.0F * static_cast<float>(i % 20), 0.5F,
                                            -60.0F + 6.0F * static_cast<float>(i / 20)));
    }
    r.add_static(r.zone_shape, btVector3(3, 1, 3), true);
    for (int i = 0; i < 6; ++i) {
        r.add_body(btVector3(0.3F * static_cast<float>(i), 2.0F + 1.1F * static_cast<float>(i), 0.2F), 10);
    }
    r.add_body(btVector3(20, 1.5F, 20), 10);  // rests alone: sleeps
    btRigidBody& a = r.add_body(btVector3(-10, 3, 0), 20, btVector3(4, 0, 0));
    btRigidBody& b = r.add_body(btVector3(-12, 3, 0), 20, btVector3(4, 0, 0));
    r.hitch = std::make_unique<btPoint2PointConstraint>(a, b, btVector3(-1, 0, 0), btVector3(1, 0, 0));
    r.world.addConstraint(r.hitch.get(), true);
    r.add_body(btVector3(-30, 0.6F, 20.4F), 0);  // kinematic, pushed through the sleeping box's way
}

template <typename R>
void event(R& r, int step, const std::function<void(btCollisionObject&)>& moved) {
    btRigidBody& kinematic = *r.bodies.back();
    btTransform t = kinematic.getWorldTransform();
    t.getOrigin() += btVector3(0.1F, 0, 0);
    kinematic.setWorldTransform(t);
    moved(kinematic);
    if (step == 100) {
        // Scenery moved by hand, under the pile.
        btCollisionObject& s = *r.statics[1 + 210];
        s.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.5F, 0.5F, 0.5F)));
        moved(s);
    }
    if (step == 150) {
        r.add_static(r.box_shape, btVector3(-2, 0.5F, 0));  // scenery coming in on the hitched pair's way
    }
    if (step == 200) {
        r.remove_static(5);  // scenery leaving: the last object takes its place in the world's order
    }
    if (step == 250) {
        btRigidBody& pushed = *r.bodies[1];  // teleported by hand
        pushed.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(5, 4, 5)));
        pushed.setInterpolationWorldTransform(pushed.getWorldTransform());
        pushed.activate(true);
        moved(pushed);
    }
}

TEST(SteppingWorld, StepsEveryBodyPairAndContactAsBulletsOwnWorldToTheBit) {
    Reference reference;
    Ours ours;
    build(reference);
    build(ours);
    int differs = -1;
    int slept_at_300 = -1;
    for (int step = 0; step < 600 && differs < 0; ++step) {
        // Bullet's own world updates every object's bounds in its step; the physics world
        // brings what it moved by hand up to date before the step, in both.
        event(reference, step, [&](btCollisionObject& o) { reference.world.updateSingleAabb(&o); });
        event(ours, step, [&](btCollisionObject& o) { ours.world.bounds_changed(&o); });
        reference.world.stepSimulation(1.0F / 60.0F, 0, 1.0F / 60.0F);
        ours.world.stepSimulation(1.0F / 60.0F, 0, 1.0F / 60.0F);
        if (state_of(reference.world, reference.broadphase, reference.dispatcher) !=
            state_of(ours.world, ours.broadphase, ours.dispatcher)) {
            differs = step;
        }
        if (step == 300) {
            slept_at_300 = reference.bodies[6]->getActivationState();
        }
    }
    EXPECT_EQ(differs, -1) << "the worlds part at step " << differs;
    // The scene did what it is there for: the lone box went to sleep and the kinematic body
    // woke it, the pile touches.
    EXPECT_EQ(slept_at_300, ISLAND_SLEEPING);
    EXPECT_EQ(reference.bodies[6]->getActivationState(), ACTIVE_TAG);
    EXPECT_GT(reference.dispatcher.getNumManifolds(), 3);
}

TEST(SteppingWorld, StaticObjectsStayInTheBroadphasesTreeOfMovingObjects) {
    // As under Bullet's update of every object at every step: a static object left alone
    // would otherwise move to the tree of fixed objects, and the trees' shape orders the pairs.
    Ours ours;
    build(ours);
    for (int step = 0; step < 10; ++step) {
        ours.world.stepSimulation(1.0F / 60.0F, 0, 1.0F / 60.0F);
    }
    EXPECT_EQ(ours.broadphase.m_sets[btDbvtBroadphase::FIXED_SET].m_leaves, 0);
    EXPECT_EQ(ours.broadphase.m_sets[btDbvtBroadphase::DYNAMIC_SET].m_leaves,
              ours.world.getNumCollisionObjects());
}

}  // namespace
}  // namespace convoy
