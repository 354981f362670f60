/*
 * Checks that a container built with UIInstaller yields a working UI manager over the shipped
 * asset files. The constructor adds the installer, builds the container and resolves the manager;
 * the tests then show and hide panels by catalogue id or by panel class. Shows and hides finish
 * over several frames of a simulated 60 fps clock, so a test steps the loop until a condition
 * holds before it looks at the result.
 */
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/scene/AssetCatalogue.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "framework/ui/CoreUIConfig.h"
#include "framework/ui/LoadingPanel.h"
#include "framework/ui/MessageBoards.h"
#include "framework/ui/UIInstaller.h"
#include "framework/ui/UIManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/FrameSteps.h"

namespace {

namespace MB = Movra::Modules::Core::UI::MessageBoards;
using Movra::UI::UIPanel;

// The application's UI services over the shipped assets.
struct UIInstallerTest : ::testing::Test, TestSupport::FrameSteps {
    // Members are destroyed in reverse order: the manager pointer and the container go first, and
    // the loop, which the world and the assets were given, goes last.
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::World world{loop};
    Engine::Scene* scene = world.CreateScene("Test", 0);
    Engine::Assets assets{TestSupport::SourceDir() / "assets", &loop};
    Engine::DI::Container container{"App"};
    std::shared_ptr<Movra::UI::UIManager> manager;

    UIInstallerTest() {
        // Time is static, so it is reset before anything runs instead of carrying over from the
        // previous test. The installer has to be in the list before Build, which is what runs it.
        Engine::Time::Reset();
        container.Installers().push_back(std::make_shared<Movra::UI::UIInstaller>(&assets));
        container.Build(&loop);
        manager = container.Resolve<Movra::UI::UIManager>();
    }
    // After the build, Application() returns this container's config from static state; clearing
    // it keeps that config from reaching the next test.
    ~UIInstallerTest() override { Movra::UI::CoreUIConfig::SetApplication(nullptr); }

    // Gives an empty string for an address the catalogue lacks, which the 32-character check below
    // turns into a failure that names the address.
    std::string IdOf(const char* address) const {
        const auto* location = assets.Catalogue().FindByAddress(address);
        return location ? location->id : std::string();
    }
};

TEST_F(UIInstallerTest, BindsTheAwaiterTheConfigAndAManagerBuiltFromItsTemplate) {
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(container.TryResolve<Movra::UI::UILoadingAwaiter>(), nullptr);
    auto config = container.Resolve<Movra::UI::CoreUIConfig>();
    EXPECT_FLOAT_EQ(config->NotificationLifeTimeSeconds, 2.0f);
    EXPECT_EQ(Movra::UI::CoreUIConfig::Application(), config);
    ASSERT_NE(manager->UiCamera(), nullptr);
    EXPECT_EQ(manager->UiCamera()->Name(), "UICamera");
    EXPECT_EQ(manager->GetGameObject()->GetScene(), world.KeptScene()) << "the manager must outlive scene loads";
    EXPECT_NE(Engine::UI::EventSystem::current(), nullptr);
    // The framework's default registry names the shipped message boards.
    EXPECT_EQ(manager->GetGuidByPanelType<MB::ConfirmPopupPanel>(), IdOf("ConfirmPopupPanel"));
    EXPECT_EQ(manager->GetGuidByPanelType<MB::DialoguePopupPanel>(), IdOf("DialoguePopupPanel"));
    EXPECT_EQ(manager->GetGuidByPanelType<MB::NotificationPopupPanel>(), IdOf("NotificationPopupPanel"));
    EXPECT_EQ(manager->GetGuidByPanelType<Meta::UI::MessageBoards::LoadingPanel>(), IdOf("LoadingPanel"));
}

TEST_F(UIInstallerTest, EveryShippedPanelShowsOnTheLayerOfItsOrderAndGoesWhenHidden) {
    using B = MB::UiMessageBoardButton;
    struct Case {
        const char* address;
        Movra::UI::PanelDataPtr data;
        int order;
        bool animated;  // shows through the 0.3 s panel clips
    };
    const Case cases[] = {
        {"ConfirmPopupPanel", std::make_shared<MB::ConfirmPopupPanelData>("m", B()), 5, true},
        {"DialoguePopupPanel", std::make_shared<MB::DialoguePopupPanelData>("m", B(), B()), 5, true},
        {"NotificationPopupPanel", std::make_shared<MB::NotificationPopupPanelData>("m"), 6, true},
        {"LoadingPanel", nullptr, 10, false},
        {"PlaceholderPanel", nullptr, 1, true},
    };
    for (const Case& c : cases) {
        const std::string id = IdOf(c.address);
        ASSERT_EQ(id.size(), 32u) << c.address;
        auto show = manager->ShowPanel(id, c.data);
        const int frames = FramesUntil([&] { return show->IsCompleted(); });
        ASSERT_GT(frames, 0) << c.address;
        UIPanel* panel = manager->TryGetPanel(id);
        ASSERT_NE(panel, nullptr) << c.address;
        // At 60 frames a second a 0.3 s clip takes 0.3 * 60 = 18 frames, so an animated panel that
        // completes sooner did not wait for its clip. The loading panel gets at most 3 frames.
        if (c.animated) EXPECT_GE(frames, 18) << c.address << ": shown before its animation ran";
        else EXPECT_LE(frames, 3) << c.address;
        Movra::UI::PanelLayer* layer = manager->FindLayer(c.order);
        ASSERT_NE(layer, nullptr) << c.address;
        EXPECT_EQ(layer->GetGameObject()->Name(), "Layer_" + std::to_string(c.order));
        EXPECT_EQ(layer->Canvas()->sortingOrder, c.order);
        EXPECT_EQ(panel->Canvas.Get(), layer->Canvas());

        // The Ref turns false once the object is destroyed. Leaving the registry and being
        // destroyed are separate steps, so they are checked one after the other.
        Engine::Ref<UIPanel> instance(panel);
        manager->HidePanel(id);
        ASSERT_GT(FramesUntil([&] { return !manager->TryGetPanel(id); }), 0) << c.address;
        loop.RunFrame();  // destruction is deferred to the frame's end
        EXPECT_FALSE(instance) << c.address;
        EXPECT_EQ(manager->LayerCount(), 0u) << c.address;
    }
}

TEST_F(UIInstallerTest, TheConfirmationKeepsItsAuthoredLabelForANoneButton) {
    using T = MB::UiMessageBoardButtonType;
    // A None button leaves the text stored in the asset, "Got it"; a Confirm button replaces it
    // with "Confirm".
    for (auto [type, label] : {std::pair{T::None, "Got it"}, std::pair{T::Confirm, "Confirm"}}) {
        auto show = manager->ShowPanel<MB::ConfirmPopupPanel>(
            std::make_shared<MB::ConfirmPopupPanelData>("Hello", MB::UiMessageBoardButton(type, nullptr)));
        ASSERT_GT(FramesUntil([&] { return show->IsCompleted(); }), 0);
        auto* panel = manager->TryGetPanel<MB::ConfirmPopupPanel>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->m_message->text, "Hello");
        EXPECT_EQ(panel->m_buttonName->text, label);
        manager->HidePanel<MB::ConfirmPopupPanel>();
        // Wait until the panel is unregistered, or the next pass could act on this instance
        // instead of a fresh one from the asset.
        ASSERT_GT(FramesUntil([&] { return !manager->TryGetPanel<MB::ConfirmPopupPanel>(); }), 0);
    }
}

}  // namespace
