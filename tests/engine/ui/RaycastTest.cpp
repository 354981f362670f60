/*
 * Builds a fixed scene of two overlapping canvases, casts a screen point into it with
 * UI::RaycastAll and compares the hits, front to back, with an expected list. The table-driven
 * cases get a fresh scene each, make an optional change to it and cast once. Two further tests
 * look at the data carried by the hits and at an object destroyed just before the cast. No test
 * here asks for a layout pass first, so the cast has to work on rectangles that were only just
 * set.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/Layers.h"
#include "engine/ui/EventSystem.h"
#include "tests/engine/ui/UiFixture.h"

using Engine::GameObject;
using Engine::Vector2;
namespace UI = Engine::UI;

namespace {

// Two canvases on a 540 x 960 screen (one unit per pixel):
//   Main (order 0):    "Background" full screen, "Button" 200x100 at the centre with child "Label"
//   Popup (order 10):  "Popup" 300x300 at the centre, "Corner" 50x50 in the lower-left corner
struct Scene : TestSupport::UiFixture {
    // These initialisers run in declaration order, after the base fixture has set the screen. A
    // parent must therefore stay declared above the images that are built under it.
    UI::Canvas* main = MakeCanvas("Main", 0);
    UI::Canvas* popupCanvas = MakeCanvas("PopupCanvas", 10);
    UI::Image* background = ImageAt("Background", main->GetGameObject(), {270, 480}, {540, 960});
    UI::Image* button = ImageAt("Button", main->GetGameObject(), {270, 480}, {200, 100});
    // The centre is measured from Button's lower-left corner, not the screen's. Button starts at
    // (170, 430), so (100, 50) puts Label at (270, 480), covering x 220 to 320 and y 460 to 500.
    UI::Image* label = ImageAt("Label", button->GetGameObject(), {100, 50}, {100, 40});
    UI::Image* popup = ImageAt("Popup", popupCanvas->GetGameObject(), {270, 480}, {300, 300});
    UI::Image* corner = ImageAt("Corner", popupCanvas->GetGameObject(), {25, 25}, {50, 50});

    // Keeps the order RaycastAll returns, so comparing the names checks front-to-back order as
    // well as which objects were hit.
    std::vector<std::string> Hits(Vector2 p) {
        std::vector<std::string> names;
        for (const auto& hit : UI::RaycastAll(p)) names.push_back(hit.gameObject->Name());
        return names;
    }
};

struct HitCase {
    const char* name;
    // Runs on the finished scene just before the cast; nullptr leaves the scene as built.
    std::function<void(Scene&)> change;
    Vector2 point;
    std::vector<std::string> expected;
};

class RaycastCases : public Scene, public ::testing::WithParamInterface<HitCase> {};

TEST_P(RaycastCases, FrontToBack) {
    // Calling an empty std::function throws, so cases without a change have to be skipped here.
    if (GetParam().change) GetParam().change(*this);
    EXPECT_EQ(Hits(GetParam().point), GetParam().expected);
}

using Names = std::vector<std::string>;
// Lies inside Popup, Label, Button and Background, but outside Corner, which ends at (50, 50).
const Vector2 kCentre{270, 480};

// The x values are chosen against the left edges: Popup starts at 120, Button at 170 and Label at
// 220. So 130 is in Popup but misses Button, and 170 lies exactly on Button's edge, which counts
// as a hit.
INSTANTIATE_TEST_SUITE_P(
    Ui, RaycastCases,
    ::testing::Values(
        // Higher sorting order first, then later in the hierarchy (children above parents).
        HitCase{"Overlapping", nullptr, kCentre, Names{"Popup", "Label", "Button", "Background"}},
        HitCase{"PopupBesideTheButton", nullptr, {130, 480}, Names{"Popup", "Background"}},
        HitCase{"SharedEdgeHitsBoth", nullptr, {170, 480}, Names{"Popup", "Button", "Background"}},
        HitCase{"Corner", nullptr, {10, 10}, Names{"Corner", "Background"}},
        HitCase{"LowerSortingOrderGoesBehind", [](Scene& s) { s.popupCanvas->sortingOrder = -1; }, kCentre,
                Names{"Label", "Button", "Background", "Popup"}},
        HitCase{"RaycastTargetOff", [](Scene& s) { s.label->raycastTarget = false; }, kCentre,
                Names{"Popup", "Button", "Background"}},
        HitCase{"GroupNotBlocking",
                [](Scene& s) { s.popupCanvas->GetGameObject()->AddComponent<UI::CanvasGroup>()->blocksRaycasts = false; },
                kCentre, Names{"Label", "Button", "Background"}},
        // A group that only disables interaction still catches the pointer.
        HitCase{"GroupNotInteractable",
                [](Scene& s) { s.button->GetGameObject()->AddComponent<UI::CanvasGroup>()->interactable = false; },
                kCentre, Names{"Popup", "Label", "Button", "Background"}},
        // A non-blocking group below a parent group still removes only its own subtree.
        HitCase{"NestedGroupIgnoringParent",
                [](Scene& s) {
                    // Turns blocking off for the whole canvas, Background included. Button's own
                    // group then cuts the link to this one, so Button and Label are still hit.
                    s.main->GetGameObject()->AddComponent<UI::CanvasGroup>()->blocksRaycasts = false;
                    s.button->GetGameObject()->AddComponent<UI::CanvasGroup>()->ignoreParentGroups = true;
                },
                kCentre, Names{"Popup", "Label", "Button"}},
        HitCase{"InactiveObject", [](Scene& s) { s.button->GetGameObject()->SetActive(false); }, kCentre,
                Names{"Popup", "Background"}},
        HitCase{"DisabledGraphic", [](Scene& s) { s.popup->SetEnabled(false); }, kCentre,
                Names{"Label", "Button", "Background"}},
        HitCase{"DisabledCanvas", [](Scene& s) { s.popupCanvas->SetEnabled(false); }, kCentre,
                Names{"Label", "Button", "Background"}},
        HitCase{"OffScreen", nullptr, {-5, 480}, Names{}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Scene, HitsCarryTheirCanvasOrderAndTheUiLayer) {
    const auto hits = UI::RaycastAll(kCentre);
    // Stops the test on a wrong count, because the lines below index into the hits.
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].canvas, popupCanvas);
    EXPECT_EQ(hits[0].sortingOrder, 10);
    EXPECT_EQ(hits[1].canvas, main);
    // Within one canvas the child has the greater depth: hits[1] is Label and hits[2] is its
    // parent Button.
    EXPECT_GT(hits[1].depth, hits[2].depth);
    const int uiLayer = Engine::Layers::NameToLayer("UI");
    for (const auto& hit : hits) EXPECT_EQ(hit.gameObject->Layer(), uiLayer) << hit.gameObject->Name();

    // An object that never joined the UI layer is still hit; the layer is the caller's test.
    GameObject* plain = GameObject::Create("Plain", main->GetGameObject());
    // Box looks up the RectTransform, so it must be added before Box is called. The square covers
    // (0, 890) to (20, 910), where Background is the sole other hit.
    Box(plain->AddComponent<UI::RectTransform>()->GetGameObject(), {10, 900}, {20, 20});
    plain->AddComponent<UI::Image>();
    const auto plainHits = UI::RaycastAll({10, 900});
    ASSERT_EQ(plainHits.size(), 2u);
    EXPECT_EQ(plainHits[0].gameObject, plain);
    EXPECT_EQ(plainHits[0].gameObject->Layer(), 0);
}

TEST_F(Scene, ObjectsDestroyedThisFrameAreNotHit) {
    // The first check runs before a frame has passed and the second after one, so Popup has to
    // disappear at once and stay gone.
    world.Destroy(popup->GetGameObject());
    EXPECT_EQ(Hits(kCentre), (Names{"Label", "Button", "Background"}));
    Frames(1);
    EXPECT_EQ(Hits(kCentre), (Names{"Label", "Button", "Background"}));
}

}  // namespace
