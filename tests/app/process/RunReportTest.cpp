/*
 * Adds a small subsystem to the application through an installer, runs 120 frames with the report
 * switched on, and parses what the program prints. The subsystem writes into the shared RunReport,
 * so its keys must come out beside the framework's own.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "app/Application.h"
#include "engine/core/RunReport.h"
#include "engine/di/Container.h"
#include "engine/di/Lifecycle.h"
#include "tests/support/TempDir.h"

namespace {

// A subsystem of its own: it resolves the report when it starts and counts
// its ticks there, as any part of the game would add its figures.
class CountingSubsystem final : public Engine::DI::IInitializable, public Engine::DI::ITickable {
public:
    explicit CountingSubsystem(Engine::DI::Container& container)
        : m_report(container.Resolve<Engine::RunReport>()) {}
    void Initialize() override {
        // The slash nests: started, events and ticks end up in one object under test_subsystem.
        m_report->Set("test_subsystem/started", true);
        m_report->Append("test_subsystem/events", "initialized");
    }
    // Each tick overwrites the last count, so after 120 frames the report holds 120.
    void Tick() override { m_report->Set("test_subsystem/ticks", ++m_ticks); }

private:
    std::shared_ptr<Engine::RunReport> m_report;
    int m_ticks = 0;
};

class CountingInstaller final : public Engine::DI::Installer {
public:
    void InstallBindings(Engine::DI::Container& container) override {
        // NonLazy creates the subsystem though nothing resolves it, and AsSingle gives both
        // interfaces one instance, so a single counter sees the ticks.
        container.BindInterfacesAndSelfTo<CountingSubsystem, Engine::DI::IInitializable, Engine::DI::ITickable>()
            .AsSingle()
            .NonLazy();
    }
};

TEST(RunReport, KeysOfAnInstalledSubsystemAppearInTheReportBesideTheBoots) {
    TestSupport::TempDir dir;
    App::AppOptions options;
    options.headless = true;
    options.frames = 120;
    options.report = true;
    options.dataDir = (dir.Path() / "data").string();
    options.assetsDir = (TestSupport::SourceDir() / "assets").string();

    std::string out;
    int exitCode = -1;
    {
        App::Application app(options, {std::make_shared<CountingInstaller>()});
        // Only the output of Run() is captured, as the whole of it has to parse as one JSON
        // object.
        testing::internal::CaptureStdout();
        exitCode = app.Run();
        out = testing::internal::GetCapturedStdout();
    }
    ASSERT_EQ(exitCode, 0);
    // With exceptions off, bad text gives a discarded value, which fails the is_object check and
    // gets the output printed.
    const auto report = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << out;
    EXPECT_EQ(report["test_subsystem"],
              (nlohmann::json{{"started", true}, {"events", {"initialized"}}, {"ticks", 120}}))
        << out;
    // The framework's own keys arrive the same way.
    EXPECT_EQ(report["boot_completed"], true) << out;
    EXPECT_EQ(report["boot_phases"].front(), "container_prepared") << out;
    EXPECT_EQ(report["frames"], 120);
}

}  // namespace
