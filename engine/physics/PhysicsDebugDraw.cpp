// Debug lines for collider outlines and contact points.
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsObjects.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace Engine {

using namespace PhysicsDetail;

// Outlines show the world as it is after Flush, while the contact lines come from m_points and so
// show the last ScanContacts. An empty line function returns before any work is done.
void PhysicsWorld::DrawDebug(const DebugLine& line, bool contacts) {
    if (!line) return;
    Flush();
    struct Drawer : btIDebugDraw {
        const DebugLine* line = nullptr;
        DefaultColors colors;
        Drawer() {
            colors.m_activeObject = btVector3(1, 1, 0);
            colors.m_deactivatedObject = btVector3(0, 1, 0);
            colors.m_wantsDeactivationObject = btVector3(0, 1, 1);
            colors.m_disabledDeactivationObject = btVector3(0.2f, 0.4f, 1);
            colors.m_disabledSimulationObject = btVector3(0.5f, 0.5f, 0.5f);
        }
        DefaultColors getDefaultColors() const override { return colors; }
        void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
            (*line)(ToVec(from), ToVec(to), Color(color.x(), color.y(), color.z()));
        }
        // Left empty because contacts are drawn from m_points below, and only when the caller asks
        // for them.
        void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
        void reportErrorWarning(const char* text) override { Log::Warning("Physics debug draw: {}", text); }
        void draw3dText(const btVector3&, const char*) override {}
        void setDebugMode(int) override {}
        // Bullet consults this mode to decide what to draw; wireframe gives the shape outlines.
        int getDebugMode() const override { return DBG_DrawWireframe; }
    } drawer;
    drawer.line = &line;
    btDiscreteDynamicsWorld& bullet = Bullet();
    bullet.setDebugDrawer(&drawer);
    bullet.debugDrawWorld();
    // The drawer lives on this stack frame, so Bullet must let go of it before the function
    // returns.
    bullet.setDebugDrawer(nullptr);
    if (!contacts) return;
    // Each line starts at the contact point and runs 0.1 along the normal toward A.
    for (const PointRecord& p : m_points)
        line(p.point, p.point + p.normalTowardA * 0.1f, Color(1.0f, 0.0f, 0.0f));
}
}  // namespace Engine
