/*
 * Checks how camera shots are chosen and blended. The first tests drive a CameraBlender directly
 * with a shot number, a pose and a time step, so expected positions can be worked out by hand. The
 * fixture tests then go through virtual cameras: the highest priority picks the shot, and the
 * brain moves the real camera along the blend as frames run. The last test checks the projection
 * from world to viewport.
 */
#include <gtest/gtest.h>

#include "../scene/SceneFixture.h"
#include "engine/core/Time.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/VirtualCamera.h"

namespace {

using Engine::CameraBlender;
using Engine::CameraState;
using Engine::Vector3;

// Builds a pose that differs only in x and field of view, so a blend can be read from one number.
CameraState At(float x, float fov = 60.0f) {
    CameraState s;
    s.position = Vector3(x, 0, 0);
    s.fieldOfView = fov;
    return s;
}

TEST(CameraBlender, TheFirstShotCutsAndAChangeBlendsWithEaseInOut) {
    CameraBlender blender;
    blender.defaultBlendTime = 1.0f;
    // Nothing has been shown before, so there is no pose to blend from and the first shot appears
    // at once.
    EXPECT_EQ(blender.Update(1, At(0), 0.1f).position.x, 0.0f);
    EXPECT_FALSE(blender.IsBlending());

    // Switch to shot 2 at x = 10: the switching frame still shows shot 1.
    EXPECT_EQ(blender.Update(2, At(10, 40), 0.1f).position.x, 0.0f);
    EXPECT_TRUE(blender.IsBlending());
    struct Step {
        float dt;
        float x;  // 10 * ease(t)
    };
    // The weights follow 3t² - 2t³: at t = 0.25 that is 0.1875 - 0.03125 = 0.15625, at 0.5 it is
    // 0.5, and at 0.75 it is 0.84375.
    const Step steps[] = {{0.25f, 10 * 0.15625f}, {0.25f, 5.0f}, {0.25f, 10 * 0.84375f}};
    for (const Step& s : steps) EXPECT_NEAR(blender.Update(2, At(10, 40), s.dt).position.x, s.x, 1e-4f);
    EXPECT_NEAR(blender.Current().fieldOfView, 60 - 20 * 0.84375f, 1e-3f) << "the lens blends too";
    EXPECT_TRUE(blender.IsBlending());
    // The fourth quarter completes the blend time of 1, so the pose is exactly the target's and
    // the blend is over.
    EXPECT_EQ(blender.Update(2, At(10, 40), 0.25f).position.x, 10.0f);
    EXPECT_FALSE(blender.IsBlending());
    EXPECT_EQ(blender.BlendWeight(), 1.0f);
}

// The target pose is read anew at each update. With weight 0.5 between 0 and the new 20 the result
// is 10; a target stored at the switch would give 5.
TEST(CameraBlender, ALiveShotThatMovesIsFollowedDuringTheBlend) {
    CameraBlender blender;
    blender.defaultBlendTime = 1.0f;
    blender.Update(1, At(0), 0.0f);
    blender.Update(2, At(10), 0.0f);
    // Halfway, the target has moved to 20: halfway between the start and where it is now.
    EXPECT_NEAR(blender.Update(2, At(20), 0.5f).position.x, 10.0f, 1e-4f);
}

TEST(CameraBlender, AnInterruptedBlendStartsFromWhatIsOnScreen) {
    CameraBlender blender;
    blender.defaultBlendTime = 1.0f;
    blender.Update(1, At(0), 0.0f);
    blender.Update(2, At(10), 0.0f);
    const float shown = blender.Update(2, At(10), 0.5f).position.x;  // 5
    // Back to shot 1: no jump, and it takes a whole blend time from there.
    EXPECT_NEAR(blender.Update(1, At(0), 0.0f).position.x, shown, 1e-5f);
    // The new blend runs from the shown 5 to 0, so half its time gives 2.5.
    EXPECT_NEAR(blender.Update(1, At(0), 0.5f).position.x, shown * 0.5f, 1e-4f);
    EXPECT_NEAR(blender.Update(1, At(0), 0.5f).position.x, 0.0f, 1e-5f);
}

TEST(CameraBlender, ZeroBlendTimeCutsAndNoShotHoldsThePose) {
    CameraBlender blender;
    blender.defaultBlendTime = 0.0f;
    blender.Update(1, At(0), 0.0f);
    EXPECT_EQ(blender.Update(2, At(10), 0.0f).position.x, 10.0f);
    EXPECT_FALSE(blender.IsBlending());
    // Shot 0 stands for no shot: the pose passed with it is ignored and the last one stays.
    EXPECT_EQ(blender.Update(0, At(99), 0.1f).position.x, 10.0f);
}

struct VirtualCameras : TestSupport::SceneFixture {
    Engine::VirtualCamera* Make(const char* name, int priority, float x) {
        auto* go = Engine::GameObject::Create(name);
        go->GetTransform()->SetPosition(Vector3(x, 0, 0));
        auto* vc = go->AddComponent<Engine::VirtualCamera>();
        vc->SetPriority(priority);
        return vc;
    }
    // timeScale is global, so a test that pauses time and stops early would otherwise freeze the
    // ones after it.
    void TearDown() override { Engine::Time::timeScale = 1.0f; }
};

TEST_F(VirtualCameras, TheHighestEnabledPriorityIsLiveAndTiesGoToTheLatest) {
    auto* a = Make("A", 10, 0);
    auto* b = Make("B", 5, 1);
    auto* c = Make("C", 10, 2);
    EXPECT_EQ(Engine::VirtualCamera::HighestPriority(), c) << "C was made after A with the same priority";
    // Switching off and on again counts as a new arrival, which moves A behind C in age and lets
    // it win the tie.
    a->SetEnabled(false);
    a->SetEnabled(true);
    EXPECT_EQ(Engine::VirtualCamera::HighestPriority(), a) << "enabled again, A is the latest";
    // Deactivating the object takes its camera out of the choice just as disabling the component
    // does, leaving only B.
    a->GetGameObject()->SetActive(false);
    c->SetEnabled(false);
    EXPECT_EQ(Engine::VirtualCamera::HighestPriority(), b);
    b->SetEnabled(false);
    EXPECT_EQ(Engine::VirtualCamera::HighestPriority(), nullptr);
}

TEST_F(VirtualCameras, TheBrainMovesTheCameraAlongTheBlendInGameTime) {
    auto* cameraObject = Engine::GameObject::Create("Main Camera");
    cameraObject->AddComponent<Engine::Camera>();
    auto* brain = cameraObject->AddComponent<Engine::CameraBrain>();
    brain->SetDefaultBlendTime(0.5f);
    auto* a = Make("A", 10, 0);
    auto* b = Make("B", 5, 10);
    b->fieldOfView = 30.0f;
    Frames(2);
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    EXPECT_EQ(cameraObject->GetTransform()->Position().x, 0.0f);

    // What the game's camera controller does: raise the new shot, lower the old one.
    b->SetPriority(10);
    a->SetPriority(5);
    // The frame that notices the change only starts the blend, so the 15 frames below measure
    // exactly half of it.
    Frames(1);  // the switch
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    EXPECT_TRUE(brain->IsBlending());
    Frames(15);  // 0.25 s of 0.5
    EXPECT_NEAR(cameraObject->GetTransform()->Position().x, 5.0f, 1e-3f);
    // The lens is halfway as well: 45 lies midway between 60 and B's 30.
    EXPECT_NEAR(cameraObject->GetComponent<Engine::Camera>()->fieldOfView, 45.0f, 1e-3f);

    // Paused game time holds the blend.
    Engine::Time::timeScale = 0.0f;
    // These 30 frames would finish the blend if it ran on real time; with game time stopped the
    // camera stays at 5.
    Frames(30);
    EXPECT_NEAR(cameraObject->GetTransform()->Position().x, 5.0f, 1e-3f);
    Engine::Time::timeScale = 1.0f;
    Frames(15);
    EXPECT_NEAR(cameraObject->GetTransform()->Position().x, 10.0f, 1e-3f);
    EXPECT_FALSE(brain->IsBlending());
}

TEST_F(VirtualCameras, FollowAndLookAtTargetsPlaceTheShot) {
    auto* hero = Engine::GameObject::Create("Hero");
    hero->GetTransform()->SetPosition(Vector3(3, 1, 4));
    auto* target = Engine::GameObject::Create("Target");
    target->GetTransform()->SetPosition(Vector3(3, 1, 20));
    auto* vc = Make("Shot", 10, 0);
    vc->follow = hero->GetTransform();
    // The offset is added to the followed position: (3, 1, 4) + (0, 2, -6) = (3, 3, -2).
    vc->followOffset = Vector3(0, 2, -6);
    vc->lookAt = target->GetTransform();
    const CameraState s = vc->State();
    EXPECT_NEAR(glm::distance(s.position, Vector3(3, 3, -2)), 0.0f, 1e-5f);
    const Vector3 forward = s.rotation * Vector3(0, 0, 1);
    // The shot looks along +Z, turned toward the target: (3, 1, 20) - (3, 3, -2) = (0, -2, 22),
    // normalized.
    EXPECT_NEAR(glm::distance(forward, glm::normalize(Vector3(0, -2, 22))), 0.0f, 1e-4f);
    // The follow target gone: the shot stays where its own transform is (moved there by State()).
    Engine::World::Current()->DestroyImmediate(hero);
    EXPECT_NEAR(glm::distance(vc->State().position, Vector3(3, 3, -2)), 0.0f, 1e-5f);
}

TEST(CameraMatrices, PerspectiveAndOrthographicPutTheLookedAtPointInTheMiddle) {
    // Declared before the world, which is built on it, so it is also destroyed after it.
    Engine::FrameLoop loop(std::make_unique<Engine::SimulatedClock>());
    Engine::World world(loop);
    world.CreateScene("S");
    auto* go = Engine::GameObject::Create("Cam");
    go->GetTransform()->SetPosition(Vector3(0, 0, -10));
    auto* cam = go->AddComponent<Engine::Camera>();
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        const Vector3 centre = cam->WorldToViewportPoint(Vector3(0, 0, 0), 0.5625f);
        EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
        EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
        // The third component is the distance in front of the camera, 10 here, and is the same in
        // both projections.
        EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
        // +X is to the right and +Y up on screen.
        EXPECT_GT(cam->WorldToViewportPoint(Vector3(1, 0, 0), 0.5625f).x, 0.5f);
        EXPECT_GT(cam->WorldToViewportPoint(Vector3(0, 1, 0), 0.5625f).y, 0.5f);
    }
    cam->orthographic = true;
    cam->orthographicSize = 5.0f;
    // A point 5 units up with a half height of 5 lands on the top edge: 0.5 + 5 / 10 = 1.
    EXPECT_NEAR(cam->WorldToViewportPoint(Vector3(0, 5, 0), 1.0f).y, 1.0f, 1e-5f) << "size is half the height";
}

}  // namespace
