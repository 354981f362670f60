/*
 * Checks how a 3D model is fitted into a border box inside a UI frame: parented to the frame,
 * scaled evenly until its limiting axis fits, and centred by its measured mesh bounds. The fixture
 * builds a frame that is moved and scaled, so mixing up local and world units would show. Setup
 * and SetupInstance take over the model they are given, and removed models disappear when the loop
 * runs its next frame.
 */
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "framework/data/Items.h"
#include "framework/ui/UI3DObject.h"

namespace {

using Engine::Vector3;
using Movra::UI::UI3DObject;

// The defaults change nothing: a multiplier of 1 and no rotation override.
struct View final : Modules::Core::Modules::Scripts::Model::Item::IItemView {
    float scale = 1.0f;
    bool overrideRotation = false;
    Vector3 rotation{0.0f};
    float MultipleScale() const override { return scale; }
    bool NeedOverrideRotation() const override { return overrideRotation; }
    Vector3 OverrideRotation() const override { return rotation; }
};

struct UI3DObjectTest : ::testing::Test {
    // Declared before world, which is constructed from it; the reverse order of destruction then
    // removes the world first.
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::World world{loop};
    Engine::Scene* scene = world.CreateScene("Test", 0);
    UI3DObject* frame = nullptr;

    UI3DObjectTest() {
        Engine::GameObject* holder = Engine::GameObject::Create("Frame");
        holder->GetTransform()->SetLocalPosition(Vector3(10, 0, 0));
        holder->GetTransform()->SetLocalScale(Vector3(2.0f));
        frame = holder->AddComponent<UI3DObject>();
        // Local box 1 x 2 x 1 centred 1 up: in world 2 x 4 x 2 around (10, 2, 0).
        frame->m_BorderBounds = Engine::Bounds{Vector3(0, 1, 0), Vector3(0.5f, 1.0f, 0.5f)};
    }
    // A model whose one cube (side 1) sits off its root's origin and is stretched along x.
    Engine::GameObject* OffsetCube() {
        // The mesh box measures 4 x 1 x 1 around (-4, 3, 1), while the root sits at (-5, 3, 1).
        // Centring by the root's origin would therefore miss.
        Engine::GameObject* root = Engine::GameObject::Create("Model");
        root->GetTransform()->SetPosition(Vector3(-5, 3, 1));
        Engine::GameObject* cube = Engine::CreatePrimitiveObject(Engine::PrimitiveType::Cube, nullptr, root);
        cube->GetTransform()->SetLocalPosition(Vector3(1, 0, 0));
        cube->GetTransform()->SetLocalScale(Vector3(4, 1, 1));
        return root;
    }
    static Engine::Bounds Measure(Engine::GameObject* model) {
        Engine::Bounds b;
        // A failed measurement marks the test as failed but does not stop it.
        EXPECT_TRUE(UI3DObject::MeasureMeshes(model, b));
        return b;
    }
};

void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-4) << what << " axis " << i;
}

TEST_F(UI3DObjectTest, AModelIsScaledToFitTheBorderAndCentredInIt) {
    Engine::GameObject* model = frame->SetupInstance(OffsetCube(), View{});
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetTransform()->Parent(), frame->GetTransform());
    const Engine::Bounds fitted = Measure(model);
    // 4 x 1 x 1 into 2 x 4 x 2: the long axis limits, factor 0.5.
    ExpectNear(fitted.extents * 2.0f, Vector3(2.0f, 0.5f, 0.5f), "size");
    // The mesh box is what gets centred, not the root's origin, which lies off to one side of it.
    ExpectNear(fitted.center, Vector3(10, 2, 0), "centre");
}

TEST_F(UI3DObjectTest, TheViewsMultiplierScalesTheFitAndItsRotationOverridesTheAngles) {
    frame->m_EulerAngles = Vector3(0, 90, 0);
    View view;
    view.scale = 0.5f;
    view.overrideRotation = true;
    view.rotation = Vector3(0, 0, 30);
    Engine::GameObject* model = frame->SetupInstance(OffsetCube(), view);
    ASSERT_NE(model, nullptr);
    ExpectNear(model->GetTransform()->LocalEulerAngles(), Vector3(0, 0, 30), "rotation");
    // Fitted while turned by m_EulerAngles (its long axis along z then), then rotated:
    // the scale is half the fit's.
    const float fitFactor = 0.5f;  // 4 units of length into 2
    // 0.5 for the fit, times 0.5 from the view, divided by the frame's own scale of 2, gives
    // 0.125. Fitting after the 30 degree turn instead would see a width of about 3.96 and give
    // about 0.126, outside the tolerance of 1e-4.
    ExpectNear(model->GetTransform()->LocalScale(), Vector3(fitFactor * 0.5f / 2.0f), "local scale");
}

TEST_F(UI3DObjectTest, AModelWithoutAMeshIsRemovedInsteadOfFitted) {
    Engine::LogCapture log;
    Engine::GameObject* empty = Engine::GameObject::Create("Empty");
    Engine::GameObject::Create("Child", empty);
    // Lets the test see the destruction after the frame, when the raw pointer may no longer be
    // used.
    Engine::Ref<Engine::GameObject> handle(empty);
    EXPECT_EQ(frame->SetupInstance(empty, View{}), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Not found any renderer on Empty - so just remove it"));
    // The model is switched off at once, though it is destroyed only with the next frame, so this
    // check has to come before RunFrame.
    EXPECT_FALSE(empty->ActiveSelf());
    loop.RunFrame();
    EXPECT_FALSE(handle);
    EXPECT_EQ(frame->Model(), nullptr);
}

TEST_F(UI3DObjectTest, ANewModelReplacesThePreviousOneAndANullOneKeepsIt) {
    Engine::GameObject* first = frame->Setup(OffsetCube());
    ASSERT_NE(first, nullptr);
    // A null model is no request to clear the frame: the current model stays and is returned.
    EXPECT_EQ(frame->Setup(static_cast<Engine::GameObject*>(nullptr)), first);
    Engine::Ref<Engine::GameObject> old(first);
    Engine::GameObject* second = frame->Setup(OffsetCube());
    ASSERT_NE(second, nullptr);
    // The replaced model goes during this frame, so the child count is checked after it.
    loop.RunFrame();
    EXPECT_FALSE(old);
    EXPECT_EQ(frame->GetTransform()->ChildCount(), 1);
    ExpectNear(Measure(second).center, Vector3(10, 2, 0), "centre");
}

}  // namespace
