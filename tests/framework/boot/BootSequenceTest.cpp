/*
 * Tests the boot from its parts to the whole run: the controllers of waiters and sub-loaders, the
 * easing of the loading screen, complete boots through BootFixture, and the preparation of the
 * application container. A complete boot is judged by the phases and loading targets in its trace,
 * and a waiter or sub-loader held back by the test shows what the boot waits for. The preparation
 * tests write installers as config files and read the order in which they ran from a list behind
 * g_installed. Time is simulated at 60 frames a second, so waits of seconds pass quickly and
 * measure the same on each run.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "framework/boot/AppContainerPreparation.h"
#include "framework/boot/CoreLoaderConfigs.h"
#include "framework/boot/CoreLoadingInstaller.h"
#include "framework/boot/WaitersController.h"
#include "framework/commands/MacroCommandsFactory.h"
#include "tests/framework/boot/BootFixture.h"
#include "tests/support/TempDir.h"

namespace BootTest {

// Points into the source tree and not into the temporary folder, so the boot tests play the
// project's own splash controller. Changing the clip length there changes the duration the splash
// test expects.
std::string BootFixture::SplashControllerPath() {
    return (TestSupport::SourceDir() / "assets/controllers/splash.json").string();
}

namespace {

using Loading::AppSubLoadersController;
using Loading::CoreLoader;
using Loading::WaitersController;

// An empty list still gives a usable controller: the boot passes through its "waiters" phase and
// goes on. The false turns auto start off.
std::shared_ptr<WaitersController> NoWaiters() {
    return std::make_shared<WaitersController>(std::vector<std::shared_ptr<Commands::IWaiter>>{}, false);
}
std::shared_ptr<AppSubLoadersController> NoSubLoaders() {
    return std::make_shared<AppSubLoadersController>(std::vector<std::shared_ptr<Commands::IAppSubLoader>>{});
}

void ExpectTargets(const std::vector<float>& actual, const std::vector<float>& expected) {
    // Stops the helper before the loop could index past a shorter list. The calling test
    // continues, with the failure recorded.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "target " << i;
}

size_t CountInfo(const Engine::LogCapture& capture, const std::string& message) {
    size_t n = 0;
    // Adds 1 for each message that equals the text as a whole; a message that merely contains it
    // does not count.
    for (const auto& m : capture.Messages(Engine::LogLevel::Info)) n += m == message;
    return n;
}
bool ErrorMentions(const Engine::LogCapture& capture, const std::string& part) {
    for (const auto& m : capture.Messages(Engine::LogLevel::Error))
        if (m.find(part) != std::string::npos) return true;
    return false;
}

// The phases of a boot that reaches the game scene without a splash. With the publisher loadings
// on, "splash" comes in front of them.
const std::vector<std::string> kFullBoot = {"loading_screen", "waiters", "sub_loaders", "game_scene_loaded",
                                            "boot_scene_unloaded", "loading_hidden"};

}  // namespace

// ---- waiters ----------------------------------------------------------------

TEST(WaitersControllerTest, RunsWaitersInAscendingOrderThroughTheContainer) {
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    std::vector<int> ran;
    Engine::DI::Container container("Application");
    container.Installers().push_back(std::make_shared<Loading::CoreLoadingInstaller>());
    // Bound out of order, so the ascending result below cannot come from the order of binding.
    for (int order : {-45, -100, -60, -90})
        container.Bind<Commands::IWaiter>().FromInstance(std::make_shared<TestWaiter>(order, &ran));
    container.Build(&loop);

    auto controller = container.Resolve<Loading::IWaitersController>();
    // Resolved through the interface as the boot code sees it, then cast to read AutoStart from
    // the concrete class.
    auto concrete = std::dynamic_pointer_cast<WaitersController>(controller);
    ASSERT_TRUE(concrete);
    EXPECT_FALSE(concrete->AutoStart());

    auto command = controller->GetWaitersLoader();
    bool result = false;
    // A dropped handle would remove the handler at the end of this line; releasing it keeps the
    // handler connected.
    command->Completed.Add([&](Commands::ICommand&, bool r) { result = r; }).Release();
    command->Execute();
    for (int i = 0; i < 20 && !command->IsCompleted(); ++i) loop.RunFrame();
    EXPECT_TRUE(command->IsCompleted());
    EXPECT_TRUE(result);
    EXPECT_EQ(ran, (std::vector<int>{-100, -90, -60, -45}));
}

// The first request builds the command without a message and the second hands out the same
// pointer, so two callers share one run of the waiters.
TEST(WaitersControllerTest, SecondRequestReturnsTheSameCommandAndSaysSo) {
    std::vector<int> ran;
    WaitersController controller({std::make_shared<TestWaiter>(-10, &ran)}, false);
    Engine::LogCapture capture;
    auto first = controller.GetWaitersLoader();
    EXPECT_EQ(CountInfo(capture, "Return existing waiter"), 0u);
    auto second = controller.GetWaitersLoader();
    EXPECT_EQ(first, second);
    EXPECT_EQ(CountInfo(capture, "Return existing waiter"), 1u);
}

TEST(WaitersControllerTest, AutoStartBuildsTheCommandAtCreationAndSkipsWaitersWithoutOne) {
    // Its order of -1000 puts it ahead of the other waiter, so the test shows that a null command
    // is passed over and does not end the sequence.
    class NoCommandWaiter final : public Commands::IWaiter {
    public:
        int Order() const override { return -1000; }
        std::shared_ptr<Commands::AbstractCommand> GetWaiter() override { return nullptr; }
    };
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    std::vector<int> ran;
    WaitersController controller({std::make_shared<NoCommandWaiter>(), std::make_shared<TestWaiter>(5, &ran)}, true);
    Engine::LogCapture capture;
    auto command = controller.GetWaitersLoader();  // made at creation already
    // With auto start on, even the first request finds a command and logs the message; with it
    // off, as in the test above, the first request logs nothing.
    EXPECT_EQ(CountInfo(capture, "Return existing waiter"), 1u);
    command->Execute();
    for (int i = 0; i < 5; ++i) loop.RunFrame();
    EXPECT_TRUE(command->IsCompleted());
    EXPECT_EQ(ran, std::vector<int>{5});
}

// ---- sub-loaders --------------------------------------------------------------

TEST(AppSubLoadersControllerTest, ProgressIsTheMeanOfTheSubLoadersThatGiveACommand) {
    auto a = std::make_shared<TestSubLoader>();
    auto b = std::make_shared<TestSubLoader>();
    auto none = std::make_shared<TestSubLoader>();
    none->giveCommand = false;
    none->progress.SetValue(1.0f);  // not counted: it gives no command
    AppSubLoadersController controller({a, none, b});
    // Asks the sub-loaders for their commands, which settles who counts towards the mean: a and b
    // here, two of three.
    auto parallel = controller.GetLoader();
    parallel->Execute();

    a->progress.SetValue(0.5f);
    // The mean of 0.5 and 0 is 0.25, and after the next step that of 0.5 and 1 is 0.75. Had the
    // third one been counted, the second result would be 2.5 / 3.
    EXPECT_FLOAT_EQ(controller.LoadingProgress().Value(), 0.25f);
    b->progress.SetValue(1.0f);
    EXPECT_FLOAT_EQ(controller.LoadingProgress().Value(), 0.75f);

    // Completion follows the commands and not the progress: a finishes while its progress is still
    // 0.5, and the whole waits for b.
    a->command->Finish(true);
    EXPECT_FALSE(parallel->IsCompleted());
    b->command->Finish(true);
    EXPECT_TRUE(parallel->IsCompleted());

    controller.Dispose();
    a->progress.SetValue(0.0f);  // no longer followed
    // The last mean stays after Dispose. If a were still followed, the value would drop to (0 + 1)
    // / 2 = 0.5.
    EXPECT_FLOAT_EQ(controller.LoadingProgress().Value(), 0.75f);
}

// ---- loading screen display ---------------------------------------------------

TEST_F(BootFixture, TwoTargetsInOneFrameJumpToTheFirstAndEaseTowardTheSecond) {
    MakeLoader(false, NoWaiters(), NoSubLoaders());
    // A disabled loader runs no boot, so the calls below are what moves the target.
    loader->SetEnabled(false);  // the screen alone
    screen->Initialize(false);
    EXPECT_EQ(percent->text, "0%");
    EXPECT_FLOAT_EQ(bar->Value(), 0.0f);

    screen->ChangeProgress(0.25f);
    screen->ChangeProgress(0.55f);
    // Setting a target first moves the shown value to the one before it. The first call therefore
    // leaves 0 on show, and the second jumps to 0.25 and eases from there.
    EXPECT_FLOAT_EQ(screen->PercentValue(), 0.25f);  // the previous target
    EXPECT_FLOAT_EQ(screen->Progress(), 0.55f);

    loop.RunFrame();
    // One frame covers a share of the remaining distance: 0.30 times the frame time times the
    // speed of the screen.
    const float eased = 0.25f + (0.55f - 0.25f) * Engine::Time::deltaTime * screen->m_speed;
    EXPECT_NEAR(screen->PercentValue(), eased, 1e-6f);
    EXPECT_NEAR(bar->Value(), eased, 1e-6f);
    EXPECT_EQ(percent->text, "25%");

    // Keeps easing frame by frame, never past the target.
    Frames(600);
    // Each step is a share of what is left, so the value creeps up on 0.55 without passing it.
    // Hence a range is checked and not an exact number.
    EXPECT_GT(screen->PercentValue(), 0.5f);
    EXPECT_LE(screen->PercentValue(), 0.55f);

    // Does not ease: text and bar are full in the same call, without a frame in between.
    screen->EndProgress();
    EXPECT_EQ(percent->text, "100%");
    EXPECT_FLOAT_EQ(bar->Value(), 1.0f);
    EXPECT_FALSE(screen->IsUpdating());
}

// ---- the whole sequence -------------------------------------------------------

TEST_F(BootFixture, WithoutWaitersOrSubLoadersTheBootRunsToTheGameScene) {
    OpenBuild();
    int completed = 0;
    // The connection is stored in the fixture because dropping it would remove the handler, and
    // the handler refers to a local of this test.
    bootCompletedHandlers.push_back(CoreLoader::OnBootCompleted().Add([&] { ++completed; }));
    MakeLoader(false, NoWaiters(), NoSubLoaders());
    Engine::GameObject* root = loader->GetGameObject();

    ASSERT_TRUE(RunUntil([&] { return trace->Has("loading_hidden"); }, 300));
    EXPECT_EQ(trace->phases, kFullBoot);
    // Targets are recorded even when they repeat: 0.55 is set twice before the final 1.0.
    ExpectTargets(trace->loadingTargets, {0.25f, 0.55f, 0.55f, 1.0f});
    EXPECT_EQ(completed, 1);

    EXPECT_EQ(BootScene(), nullptr);  // the boot scene is gone...
    ASSERT_NE(scenes->GetSceneByBuildIndex(1), nullptr);
    EXPECT_NE(Engine::GameObject::Find("GameMarker"), nullptr);
    EXPECT_EQ(CoreLoader::Instance(), loader);  // ...the loader stays, kept across loads
    EXPECT_EQ(root->GetScene(), world.KeptScene());
    EXPECT_FALSE(camera->ActiveSelf());
    EXPECT_FALSE(screen->GetGameObject()->ActiveSelf());
    EXPECT_EQ(percent->text, "100%");
    EXPECT_TRUE(loader->IsFinished());

    // The loader outlives its boot, so extra frames are run to show that it neither records
    // another phase nor raises the event again.
    Frames(30);  // does nothing more
    EXPECT_EQ(trace->phases.size(), kFullBoot.size());
    EXPECT_EQ(completed, 1);
}

TEST_F(BootFixture, OneSubLoaderMovesTheTargetFromPointFiftyFiveToOne) {
    OpenBuild();
    auto sub = std::make_shared<TestSubLoader>();
    MakeLoader(false, NoWaiters(), std::make_shared<AppSubLoadersController>(
                                       std::vector<std::shared_ptr<Commands::IAppSubLoader>>{sub}));
    // Stops as soon as the command has run, with the boot waiting on the sub-loader, so the checks
    // below see the state before any progress.
    ASSERT_TRUE(RunUntil([&] { return sub->command && sub->command->executed; }, 60));
    ExpectTargets(trace->loadingTargets, {0.25f, 0.55f, 0.55f});
    EXPECT_FLOAT_EQ(screen->Progress(), 0.55f);

    sub->progress.SetValue(0.5f);
    // Sub-loader progress fills the stretch from 0.55 to 1: 0.55 + 0.45 * 0.5 = 0.775, and full
    // progress gives 1.0.
    EXPECT_FLOAT_EQ(screen->Progress(), 0.775f);
    EXPECT_FLOAT_EQ(screen->PercentValue(), 0.55f);  // jumped to the previous target
    Frames(3);
    sub->progress.SetValue(1.0f);
    EXPECT_FLOAT_EQ(screen->Progress(), 1.0f);
    EXPECT_FALSE(trace->Has("game_scene_loaded"));  // the command has not completed yet

    sub->command->Finish(true);
    ASSERT_TRUE(RunUntil([&] { return trace->Has("loading_hidden"); }, 300));
    // The 1.0 stands twice, once from the full progress of the sub-loader and once from the end of
    // the boot, which a boot without sub-loaders also records.
    ExpectTargets(trace->loadingTargets, {0.25f, 0.55f, 0.55f, 0.775f, 1.0f, 1.0f});
    EXPECT_EQ(trace->phases, kFullBoot);
}

TEST_F(BootFixture, AFailingWaiterIsLoggedWhileTheLoadingScreenStaysUpAndTheBootGoesOn) {
    OpenBuild();
    std::vector<int> ran;
    auto failing = std::make_shared<TestWaiter>(-90, &ran, true, false);
    auto later = std::make_shared<TestWaiter>(-45, &ran);
    // The failing waiter is listed last but has the lower order, so it runs first and the other
    // one shows whether the sequence went on.
    auto waiters = std::make_shared<WaitersController>(std::vector<std::shared_ptr<Commands::IWaiter>>{later, failing},
                                                       false);
    Engine::LogCapture capture;
    MakeLoader(false, waiters, NoSubLoaders());
    // Stops right after Execute, before the frame in which the failure is reported, so both sides
    // of that step can be checked.
    ASSERT_TRUE(RunUntil([&] { return failing->Started(); }, 60));
    // The failure is reported on the next frame, not inside Execute.
    EXPECT_TRUE(screen->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(trace->Has("sub_loaders"));
    loop.RunFrame();
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error,
                                 "Error on execute command Movra.Core.Commands.ActionCommand. Sequence command failed."));

    ASSERT_TRUE(RunUntil([&] { return trace->Has("loading_hidden"); }, 300));
    EXPECT_EQ(ran, std::vector<int>{-90});  // the sequence stopped at the failure
    EXPECT_FALSE(later->Started());
    // A failure ends the sequence of waiters but not the boot: the phases are the same as in a
    // boot without trouble.
    EXPECT_EQ(trace->phases, kFullBoot);
}

TEST_F(BootFixture, AWaiterThatNeverCompletesKeepsTheLoadingScreenWithoutATimeOut) {
    OpenBuild();
    // Takes a null list, since nothing here asks for the order, and stays pending until the Finish
    // call at the end.
    auto stuck = std::make_shared<TestWaiter>(-100, nullptr, false);
    MakeLoader(false, std::make_shared<WaitersController>(std::vector<std::shared_ptr<Commands::IWaiter>>{stuck}, false),
               NoSubLoaders());
    Frames(60 * 60);  // a simulated minute
    EXPECT_TRUE(stuck->Started());
    // "waiters" is already recorded while the waiter is pending, so a phase marks the beginning of
    // its step and not the end.
    EXPECT_EQ(trace->phases, (std::vector<std::string>{"loading_screen", "waiters"}));
    EXPECT_TRUE(screen->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(screen->IsUpdating());
    EXPECT_TRUE(camera->ActiveSelf());
    ASSERT_NE(BootScene(), nullptr);

    // Completing the waiter after the long stay is enough for the boot to carry on to its end.
    stuck->Finish(true);
    ASSERT_TRUE(RunUntil([&] { return trace->Has("loading_hidden"); }, 300));
}

TEST_F(BootFixture, WithoutThePublisherLoadingsThereIsNoSplashLogoIconOrName) {
    OpenBuild();
    MakeLoader(false, NoWaiters(), NoSubLoaders());
    // Two frames bring up the loading screen while the boot is still under way, so the parts can
    // be checked before it is hidden again.
    Frames(2);
    EXPECT_FALSE(trace->Has("splash"));
    EXPECT_FALSE(splash->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(screen->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(icon->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(logo->ActiveSelf());
    EXPECT_FALSE(gameName->ActiveSelf());
    // Switching the publisher loadings off hides the icon, logo and name, but the percent text
    // stays.
    EXPECT_TRUE(percent->GetGameObject()->ActiveSelf());
    // The screen is hidden at the end all the same.
    ASSERT_TRUE(RunUntil([&] { return trace->Has("loading_hidden"); }, 300));
    EXPECT_FALSE(screen->GetGameObject()->ActiveSelf());
}

TEST_F(BootFixture, ThePublisherSplashPlaysForItsScreenTimeBeforeTheLoadingScreen) {
    OpenBuild();
    MakeLoader(true, NoWaiters(), NoSubLoaders());
    loop.RunFrame();
    EXPECT_EQ(trace->phases, std::vector<std::string>{"splash"});
    EXPECT_TRUE(splash->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(splash->IsShow());
    // The clip lasts 1 s and has to fill a screen time of 2.5 s, so the animator plays it at 1 /
    // 2.5 = 0.4 of its speed.
    EXPECT_FLOAT_EQ(splash->m_animator->speed, 1.0f / 2.5f);

    const double started = Engine::Time::unscaledTime;
    // 400 frames are about 6.7 s of simulated time, well over the 150 frames that 2.5 s take, so a
    // splash that never ends fails here.
    ASSERT_TRUE(RunUntil([&] { return trace->Has("loading_screen"); }, 400));
    const double shown = Engine::Time::unscaledTime - started;
    // The tolerance of 0.1 s is six frames, which leaves room for the frames spent on starting and
    // noticing the end.
    EXPECT_NEAR(shown, 2.5, 0.1);  // a 1 s clip at speed 1 / 2.5
    EXPECT_TRUE(splash->m_animator->GetCurrentStateInfo(0).IsName("default"));
    EXPECT_FALSE(splash->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(screen->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(icon->GetGameObject()->ActiveSelf());
    EXPECT_EQ(icon->sprite.name, "game_icon");  // the non-Android icon on this platform
    EXPECT_TRUE(logo->ActiveSelf());
    EXPECT_TRUE(gameName->ActiveSelf());

    ASSERT_TRUE(RunUntil([&] { return trace->Has("loading_hidden"); }, 300));
    std::vector<std::string> expected = {"splash"};
    expected.insert(expected.end(), kFullBoot.begin(), kFullBoot.end());
    EXPECT_EQ(trace->phases, expected);
    EXPECT_FALSE(screen->GetGameObject()->ActiveSelf());
}

TEST_F(BootFixture, ASecondCoreLoaderDestroysItself) {
    OpenBuild();
    // A waiter that does not complete holds the first loader in the middle of its boot while the
    // second one is made.
    auto stuck = std::make_shared<TestWaiter>(0, nullptr, false);
    MakeLoader(false, std::make_shared<WaitersController>(std::vector<std::shared_ptr<Commands::IWaiter>>{stuck}, false),
               NoSubLoaders());
    // MakeLoader overwrites the loader member, so the first one is saved before the second call.
    CoreLoader* first = loader;
    Frames(3);
    ASSERT_EQ(CoreLoader::Instance(), first);
    const auto phasesBefore = trace->phases;

    // A Ref turns false once its object is destroyed, which makes the check below possible; a raw
    // pointer would dangle. Both loaders share one trace, so unchanged phases prove that the
    // second wrote nothing.
    Engine::Ref<Engine::GameObject> secondRoot = MakeLoader(false, NoWaiters(), NoSubLoaders())->GetGameObject();
    Frames(2);
    EXPECT_FALSE(secondRoot);  // destroyed with its object
    EXPECT_EQ(CoreLoader::Instance(), first);
    EXPECT_EQ(trace->phases, phasesBefore);  // the second never ran
}

TEST_F(BootFixture, ASingleSceneBuildLeavesTheLoadingScreenUp) {
    OpenBuild(false);
    MakeLoader(false, NoWaiters(), NoSubLoaders());
    // Waits for IsFinished and not for "loading_hidden", because that phase does not occur when
    // there is no game scene to go to.
    ASSERT_TRUE(RunUntil([&] { return loader->IsFinished(); }, 300));
    EXPECT_EQ(trace->phases, (std::vector<std::string>{"loading_screen", "waiters", "sub_loaders"}));
    EXPECT_TRUE(screen->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(camera->ActiveSelf());
    EXPECT_NE(BootScene(), nullptr);
}

TEST_F(BootFixture, WithTheBootSceneAlreadyGoneTheLoadingIsHiddenAtOnce) {
    // No scene manager at all: the boot scene counts as not loaded.
    MakeLoader(false, NoWaiters(), NoSubLoaders());
    ASSERT_TRUE(RunUntil([&] { return loader->IsFinished(); }, 60));
    // The two scene phases are absent, yet the loading is hidden. In the single-scene build above
    // the boot scene is still loaded and the screen stays.
    EXPECT_EQ(trace->phases, (std::vector<std::string>{"loading_screen", "waiters", "sub_loaders", "loading_hidden"}));
    EXPECT_FALSE(camera->ActiveSelf());
}

// ---- container preparation ------------------------------------------------------

namespace {

// Installers created from config files cannot be handed a pointer, so they reach the list through
// this global. It is set for the length of one PreparationTest and null otherwise, so these
// installers may run only inside such a test.
std::vector<std::string>* g_installed = nullptr;

// Notes its name when it runs and binds nothing. One type serves both for the installers and for
// the installer assets of the container.
struct NamedInstaller final : Engine::DI::Installer {
    NamedInstaller(std::string n, int o) : name(std::move(n)), order(o) {}
    void InstallBindings(Engine::DI::Container&) override { g_installed->push_back(name); }
    int InstallationOrder() const override { return order; }
    std::string name;
    int order;
};

// A configuration asset that installs: what CoreLoaderConfigs lists.
struct TestTemplateInstaller final : Engine::ConfigAsset, Engine::DI::Installer {
    // Filled from the config file through the field declarations below, so the names in the JSON
    // have to match those declared there.
    std::string m_name;
    int m_order = 0;
    void InstallBindings(Engine::DI::Container&) override { g_installed->push_back(m_name); }
    int InstallationOrder() const override { return m_order; }
};
// The second argument is the type name the test files give under "config"; a change here has to be
// made there too.
RAGFLIP_CONFIG(TestTemplateInstaller, "BootTest.TestTemplateInstaller")
    .Field("m_name", &TestTemplateInstaller::m_name)
    .Field("m_order", &TestTemplateInstaller::m_order);

// Notes that it ran, then passes on to the real core installer, so the bindings the rest relies on
// are still made.
struct RecordingCore final : Engine::DI::Installer {
    void InstallBindings(Engine::DI::Container& c) override {
        g_installed->push_back("core");
        Loading::FrameworkCoreInstaller().InstallBindings(c);
    }
};

struct PreparationTest : ::testing::Test {
    TestSupport::TempDir dir;
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    std::vector<std::string> installed;
    // Declared after the folder and the loop, so it is destroyed before them.
    std::unique_ptr<Engine::Assets> assets;

    void SetUp() override { g_installed = &installed; }
    void TearDown() override { g_installed = nullptr; }
    void Write(const std::string& relative, const std::string& text) {
        auto path = dir.Path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // Called after the files are written and before PrepareApplicationContainer, which is not
    // passed the assets. The catalogue stays empty because the tests refer to their files by path.
    void Open() {
        Write("catalogue.json", R"({"assets": []})");
        assets = std::make_unique<Engine::Assets>(dir.Path(), &loop);
    }
};

}  // namespace

TEST_F(PreparationTest, CoreAndBootInstallersGoFirstThenConfigsAndTemplatesByOrder) {
    Write("resources/CoreLoaderConfigs.json", R"({"config": "Movra.Modules.Core.Loading.CoreLoaderConfigs",
        "fields": {"m_templateInstallers": [{"path": "boot/late.json"}, {"path": "boot/early.json"}]}})");
    Write("boot/late.json", R"({"config": "BootTest.TestTemplateInstaller", "fields": {"m_name": "late", "m_order": 10}})");
    Write("boot/early.json",
          R"({"config": "BootTest.TestTemplateInstaller", "fields": {"m_name": "early", "m_order": -5}})");
    Open();

    Engine::DI::Container container("Application");
    auto trace = std::make_shared<Loading::BootTrace>();
    container.Installers().push_back(std::make_shared<NamedInstaller>("app", 0));
    // The two are added with the higher order first, so the expected result needs real sorting.
    container.InstallerAssets().push_back(std::make_shared<NamedInstaller>("configs-50", -50));
    container.InstallerAssets().push_back(std::make_shared<NamedInstaller>("configs-200", -200));
    Loading::PrepareApplicationContainer(container, trace, std::make_shared<RecordingCore>());
    container.Build(&loop);

    // The groups go one after another, and the order number counts within a group: "app" with 0
    // runs before "configs-200" with -200, and "early" with -5 runs after "configs-50" with -50.
    EXPECT_EQ(installed, (std::vector<std::string>{"core", "app", "configs-200", "configs-50", "early", "late"}));
    // Preparing the container added a third asset to the two above, and the list is now sorted:
    // -200, -100, -50.
    EXPECT_EQ(container.InstallerAssets()[1]->InstallationOrder(), -100);  // CoreLoaderConfigs, between the two
    EXPECT_TRUE(container.HasBinding<Loading::CoreLoaderConfigs>());
    EXPECT_TRUE(container.HasBinding<Loading::IWaitersController>());
    EXPECT_TRUE(container.HasBinding<Loading::AppSubLoadersController>());
    EXPECT_TRUE(container.HasBinding<Commands::MacroCommandsFactory>());
    // Looked up by type and name together, as a bare bool would say little. The value agrees with
    // the AutoStart checked in the first test.
    EXPECT_FALSE(*container.Resolve<bool>("AutoStartWaiters"));
    EXPECT_EQ(container.Resolve<Loading::BootTrace>(), trace);
    EXPECT_EQ(trace->phases, std::vector<std::string>{"container_prepared"});
}

TEST_F(PreparationTest, AMissingConfigsAssetIsLoggedAndTheBootServicesStillInstall) {
    Open();
    Engine::LogCapture capture;
    Engine::DI::Container container("Application");
    // No configs file was written for this test. The trace and the core installer are left out as
    // well, so the defaults are used.
    Loading::PrepareApplicationContainer(container);
    container.Build(&loop);
    EXPECT_TRUE(ErrorMentions(capture, "CoreLoaderConfigs"));
    EXPECT_TRUE(container.HasBinding<Loading::IWaitersController>());
    EXPECT_FALSE(container.HasBinding<Loading::CoreLoaderConfigs>());
}

TEST_F(PreparationTest, AListedAssetThatIsNotAnInstallerIsRefused) {
    Write("resources/CoreLoaderConfigs.json", R"({"config": "Movra.Modules.Core.Loading.CoreLoaderConfigs",
        "fields": {"m_templateInstallers": [{"path": "boot/logo.json"}]}})");
    // A config type that exists and is declared but does not install, so the refusal is about the
    // kind of asset and not about a missing file.
    Write("boot/logo.json", R"({"config": "Movra.Modules.Core.Loading.LoadingLogoConfig", "fields": {}})");
    Open();
    Engine::LogCapture capture;
    Engine::DI::Container container("Application");
    Loading::PrepareApplicationContainer(container);
    container.Build(&loop);
    EXPECT_TRUE(ErrorMentions(capture, "is not an installer"));
    // The refused entry is left out of the list altogether, so nothing of it would be run later.
    EXPECT_TRUE(container.TemplateInstallers().empty());
}

}  // namespace BootTest
