#include "platform/physics/stepping_world.h"

#include <algorithm>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

namespace convoy {

namespace {

bool by_world_index(const btCollisionObject* a, const btCollisionObject* b) {
    return a->getWorldArrayIndex() < b->getWorldArrayIndex();
}

// Dynamic and kinematic bodies. A kinematic body made with no mass carries the static flag
// too, so Bullet keeps it off its list of non-static bodies; its own walks over all objects
// still find it.
bool moves(const btCollisionObject* object) {
    return btRigidBody::upcast(object) != nullptr &&
           (!object->isStaticObject() || object->isKinematicObject());
}

}  // namespace

// Bullet's island bookkeeping (the union of bodies in contact or joined), over the moving
// bodies alone. Bullet's own walks every object of the world, tagging each static one -1
// (and its companion -2) twice a step; ours are given that once, when they come in.
class SteppingWorld::Islands final : public btSimulationIslandManager {
public:
    explicit Islands(SteppingWorld& world) : world_(world) {}

    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override {
        int index = 0;
        for (btRigidBody* body : world_.movers()) {
            if (!body->isStaticOrKinematicObject()) {
                body->setIslandTag(index++);
            }
            body->setCompanionId(-1);
            body->setHitFraction(1);
        }
        initUnionFind(index);
        findUnions(dispatcher, world);
    }

    void storeIslandActivationState(btCollisionWorld* /*world*/) override {
        int index = 0;
        for (btRigidBody* body : world_.movers()) {
            if (!body->isStaticOrKinematicObject()) {
                body->setIslandTag(getUnionFind().find(index));
                getUnionFind().getElement(index).m_sz = body->getWorldArrayIndex();
                body->setCompanionId(-1);
                ++index;
            } else {
                body->setIslandTag(-1);
                body->setCompanionId(-2);
            }
        }
    }

private:
    SteppingWorld& world_;
};

SteppingWorld::SteppingWorld(btDispatcher* dispatcher, btDbvtBroadphase* broadphase,
                             btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config),
      dbvt_(broadphase),
      islands_(std::make_unique<Islands>(*this)),
      parked_(btVector3(0, 0, 0), btVector3(0, 0, 0), nullptr, 0, 0) {
    if (m_ownsIslandManager) {
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
    }
    m_islandManager = islands_.get();
    m_ownsIslandManager = false;
    // The update below replaces Bullet's; with this off Bullet's own would update only
    // its active objects, should it ever be used.
    setForceUpdateAllAabbs(false);
    parked_.stage = btDbvtBroadphase::STAGECOUNT;
}

SteppingWorld::~SteppingWorld() {
    // Bullet's teardown unlinks proxies from their stage lists; ours ends before it runs.
    unpark_all();
}

void SteppingWorld::park(btCollisionObject* object) {
    auto* proxy = static_cast<btDbvtProxy*>(object->getBroadphaseHandle());
    if (proxy == nullptr || proxy->stage >= btDbvtBroadphase::STAGECOUNT) {
        return;  // in the broadphase's tree of fixed objects: Bullet moved it there itself
    }
    // Off the list it is on: a stage list (it is at its head after Bullet's update), or
    // ours (then it has a predecessor, and the stage list's head is not touched).
    btDbvtProxy*& head = dbvt_->m_stageRoots[proxy->stage];
    if (proxy->links[0] != nullptr) {
        proxy->links[0]->links[1] = proxy->links[1];
    } else if (head == proxy) {
        head = proxy->links[1];
    }
    if (proxy->links[1] != nullptr) {
        proxy->links[1]->links[0] = proxy->links[0];
    }
    proxy->links[0] = &parked_;
    proxy->links[1] = parked_.links[1];
    if (parked_.links[1] != nullptr) {
        parked_.links[1]->links[0] = proxy;
    }
    parked_.links[1] = proxy;
}

void SteppingWorld::unpark_all() {
    btDbvtProxy* p = parked_.links[1];
    while (p != nullptr) {
        btDbvtProxy* next = p->links[1];
        btDbvtProxy*& head = dbvt_->m_stageRoots[p->stage];
        p->links[0] = nullptr;
        p->links[1] = head;
        if (head != nullptr) {
            head->links[0] = p;
        }
        head = p;
        p = next;
    }
    parked_.links[1] = nullptr;
}

void SteppingWorld::bounds_changed(btCollisionObject* object) {
    updateSingleAabb(object);
    if (!moves(object)) {
        park(object);
    }
}

void SteppingWorld::forget(btCollisionObject* object) {
    std::erase(pending_, object);
    std::erase(bodies_, object);
    movers_sorted_ = false;
}

void SteppingWorld::added(btCollisionObject* object) {
    if (moves(object)) {
        if (std::find(bodies_.begin(), bodies_.end(), object) == bodies_.end()) {
            bodies_.push_back(btRigidBody::upcast(object));
        }
    } else {
        pending_.push_back(object);
    }
    movers_sorted_ = false;
}

void SteppingWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    added(object);
}

void SteppingWorld::removeCollisionObject(btCollisionObject* object) {
    forget(object);
    btDiscreteDynamicsWorld::removeCollisionObject(object);
}

void SteppingWorld::addRigidBody(btRigidBody* body) {
    btDiscreteDynamicsWorld::addRigidBody(body);
    added(body);
}

void SteppingWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    added(body);
}

void SteppingWorld::removeRigidBody(btRigidBody* body) {
    forget(body);
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

const std::vector<btRigidBody*>& SteppingWorld::movers() {
    if (!movers_sorted_) {
        movers_.assign(bodies_.begin(), bodies_.end());
        std::sort(movers_.begin(), movers_.end(), by_world_index);
        movers_sorted_ = true;
    }
    return movers_;
}

void SteppingWorld::updateAabbs() {
    // What Bullet's update of every object would change, in its order: the moving bodies,
    // and the static objects added since the last step (their bounds are made with the
    // contact margin here first). Every other static object's update would be a no-op.
    updating_.assign(movers().begin(), movers().end());
    updating_.insert(updating_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    std::sort(updating_.begin(), updating_.end(), by_world_index);
    updating_.erase(std::unique(updating_.begin(), updating_.end()), updating_.end());
    for (btCollisionObject* object : updating_) {
        updateSingleAabb(object);
        if (!moves(object)) {
            park(object);
        }
    }
}

void SteppingWorld::saveKinematicState(btScalar time_step) {
    for (btRigidBody* body : movers()) {
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) {
            body->saveKinematicState(time_step);
        }
    }
}

}  // namespace convoy
