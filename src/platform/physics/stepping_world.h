#pragma once

// Bullet's dynamics world as the physics world steps it: the same step, with what Bullet
// does for every object of its world at every step done for the objects that need it.
// Only the physics library includes this header.
#include <memory>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

namespace convoy {

// Bullet's own step walks all of its objects several times: every object's bounds are
// recomputed and handed to the broadphase, every kinematic body is looked for, and every
// object's island tag is written twice. For static objects (scenery, zones) all of that
// changes nothing once their bounds are in, so this world does it for its moving bodies
// only, and for a static object only after it was added or moved (the owner says so with
// `bounds_changed`). Everything comes out as Bullet's own step would make it, to the bit:
// - Bounds are updated in the world's object order, as Bullet's update of all objects goes
//   (an update that changes nothing is a no-op there).
// - The broadphase keeps an object in its tree of moving objects only while its bounds are
//   handed to it at every step; one left alone for two steps goes to its tree of fixed
//   objects, and the trees' shape decides the order in which pairs are found. Static
//   objects are therefore kept out of the broadphase's stage lists (on a list of our own),
//   so they stay where Bullet's update of all objects would have kept them.
// - The islands are numbered over the moving bodies in the world's object order, as Bullet
//   numbers them; static objects keep the tags Bullet gives them (-1), written once.
class SteppingWorld final : public btDiscreteDynamicsWorld {
public:
    SteppingWorld(btDispatcher* dispatcher, btDbvtBroadphase* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* config);
    ~SteppingWorld() override;
    SteppingWorld(const SteppingWorld&) = delete;
    SteppingWorld& operator=(const SteppingWorld&) = delete;

    // A static object's bounds are to be brought up to date (its pose changed): now, and it
    // is parked again afterwards.
    void bounds_changed(btCollisionObject* object);

    void addCollisionObject(btCollisionObject* object, int group, int mask) override;
    void removeCollisionObject(btCollisionObject* object) override;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;

    // The moving bodies (dynamic and kinematic), in the world's object order; valid until an
    // object is added or removed. Bodies keep the kind they were added with (a body made
    // kinematic or static later is removed and added again).
    const std::vector<btRigidBody*>& movers();

protected:
    void updateAabbs() override;
    void saveKinematicState(btScalar time_step) override;

private:
    class Islands;
    // Takes a static object's broadphase proxy off the stage lists.
    void park(btCollisionObject* object);
    void unpark_all();
    void added(btCollisionObject* object);
    void forget(btCollisionObject* object);

    btDbvtBroadphase* dbvt_ = nullptr;
    std::unique_ptr<Islands> islands_;
    // The head of the list of parked proxies: never one of Bullet's own, so a parked proxy
    // always has a predecessor and Bullet's list removal never touches a stage list's head.
    btDbvtProxy parked_;
    // Static objects added since the last step (their first full bounds are made in it).
    std::vector<btCollisionObject*> pending_;
    std::vector<btRigidBody*> bodies_;  // the moving bodies, in the order they came
    std::vector<btRigidBody*> movers_;
    std::vector<btCollisionObject*> updating_;
    bool movers_sorted_ = false;
};

}  // namespace convoy
