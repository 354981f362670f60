#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/ConfigAsset.h"

namespace Engine {
class RunReport;
}

namespace Movra::Core::Analytics {

class RemoteConfig;

// The remote values the game runs with: an optional JSON object of
// key -> text in the data folder (remote_config.json), read at boot. While
// installed, every remote-configurable asset read from a file gets the values
// before anyone receives it, and is remembered (weakly) for the run report.
class RemoteConfigValues {
public:
    static constexpr const char* FileName = "remote_config.json";

    RemoteConfigValues() = default;
    ~RemoteConfigValues();
    RemoteConfigValues(const RemoteConfigValues&) = delete;
    RemoteConfigValues& operator=(const RemoteConfigValues&) = delete;

    // Reads the file; an absent file means no values. A malformed file is
    // logged with its position and gives no values; a value that is not text
    // is logged by key and skipped. Answers whether values were read.
    bool LoadFile(const std::filesystem::path& file);
    bool LoadText(std::string_view text, std::string_view displayName = FileName);

    const std::vector<std::pair<std::string, std::string>>& Values() const { return m_values; }
    // Hands every value to the asset's marked fields.
    void ApplyTo(RemoteConfig& config) const;

    // Applies the values to configuration assets as they are loaded.
    void Install();
    void Uninstall();
    // GetConfigObject() of every remote-configurable asset loaded while
    // installed and still alive, by asset name.
    nlohmann::json LoadedConfigs() const;

    // Each remote-configurable asset loaded while installed is written to the
    // report's "config" section by asset name, with the values it runs with.
    void SetReport(std::shared_ptr<Engine::RunReport> report) { m_report = std::move(report); }

    // The application's instance: reads dataDir/remote_config.json and installs it.
    static RemoteConfigValues& InstallFromDataFolder(const std::filesystem::path& dataDir,
                                                     std::shared_ptr<Engine::RunReport> report = nullptr);
    // Null before InstallFromDataFolder.
    static RemoteConfigValues* Application();

private:
    void OnConfigLoaded(const std::shared_ptr<Engine::ConfigAsset>& config);

    std::vector<std::pair<std::string, std::string>> m_values;
    std::vector<std::pair<std::string, std::weak_ptr<RemoteConfig>>> m_loaded;
    std::shared_ptr<Engine::RunReport> m_report;
    bool m_installed = false;
};

}  // namespace Movra::Core::Analytics
