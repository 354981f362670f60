/*
 * Reads a JSON object of key -> text and writes those texts into remote-configurable assets as
 * they are loaded. LoadFile passes the file's text to LoadText, which fills m_values; Install then
 * registers OnConfigLoaded, which calls ApplyTo and remembers the asset weakly. Values have to be
 * read before an asset arrives, because assets already handled are not revisited.
 * InstallFromDataFolder runs these steps in order and keeps the result in a process-wide slot.
 */
#include "framework/analytics/RemoteConfigValues.h"

#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/scene/Fields.h"
#include "engine/scene/JsonFile.h"
#include "framework/analytics/RemoteConfig.h"

namespace Movra::Core::Analytics {

RemoteConfigValues::~RemoteConfigValues() { Uninstall(); }

bool RemoteConfigValues::LoadFile(const std::filesystem::path& file) {
    // Cleared before the checks, so an absent or unreadable file leaves an empty list instead of
    // stale values.
    m_values.clear();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return false;
    std::string text, error;
    if (!Engine::ReadTextFile(file, text, error)) {
        Engine::Log::Error("{}: {}; no remote values are used", file.string(), error);
        return false;
    }
    return LoadText(text, file.string());
}

bool RemoteConfigValues::LoadText(std::string_view text, std::string_view displayName) {
    m_values.clear();
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        auto at = what.find("at line");
        Engine::Log::Error("{}: malformed JSON {}; no remote values are used", displayName,
                           at == std::string::npos ? "at byte " + std::to_string(e.byte) : what.substr(at));
        return false;
    }
    if (!doc.is_object()) {
        Engine::Log::Error("{}: expected an object of key -> text, got {}; no remote values are used", displayName,
                           Engine::JsonKind(doc));
        return false;
    }
    // {"a": "1", "b": 2} keeps a, skips b and still answers true, as does an empty object.
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_string()) {
            Engine::Log::Error("{}: the value of '{}' is {}, not text; skipped", displayName, key,
                               Engine::JsonKind(value));
            continue;
        }
        m_values.emplace_back(key, value.get<std::string>());
    }
    Engine::Log::Info("{}: {} remote value(s)", displayName, m_values.size());
    return true;
}

void RemoteConfigValues::ApplyTo(RemoteConfig& config) const {
    for (const auto& [key, value] : m_values) config.SetJsonToConfig(key, value);
}

void RemoteConfigValues::Install() {
    if (m_installed) return;
    m_installed = true;
    // The registry is given this object's address, so the destructor has to uninstall before the
    // object goes away.
    Engine::ConfigRegistry::Loaded().Add(this, &RemoteConfigValues::OnConfigLoaded);
}

void RemoteConfigValues::Uninstall() {
    if (!m_installed) return;
    m_installed = false;
    Engine::ConfigRegistry::Loaded().RemoveAllOf(this);
}

void RemoteConfigValues::OnConfigLoaded(const std::shared_ptr<Engine::ConfigAsset>& config) {
    auto remote = std::dynamic_pointer_cast<RemoteConfig>(config);
    if (!remote) return;
    // Applied before GetConfigObject below, so the report shows the replaced values.
    ApplyTo(*remote);
    std::erase_if(m_loaded, [](const auto& entry) { return entry.second.expired(); });
    std::string name = remote->DisplayName().empty() ? remote->ConfigType() : remote->DisplayName();
    if (m_report) m_report->Section("config")[name] = remote->GetConfigObject();
    m_loaded.emplace_back(std::move(name), remote);
}

// Reads the assets' values at the time of the call; when two living assets share a name, the one
// loaded later wins.
nlohmann::json RemoteConfigValues::LoadedConfigs() const {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, weak] : m_loaded)
        if (auto config = weak.lock()) out[name] = config->GetConfigObject();
    return out;
}

namespace {
std::unique_ptr<RemoteConfigValues>& Slot() {
    static std::unique_ptr<RemoteConfigValues> values;
    return values;
}
}  // namespace

RemoteConfigValues& RemoteConfigValues::InstallFromDataFolder(const std::filesystem::path& dataDir,
                                                             std::shared_ptr<Engine::RunReport> report) {
    auto values = std::make_unique<RemoteConfigValues>();
    values->SetReport(std::move(report));
    values->LoadFile(dataDir / FileName);
    values->Install();
    // A second call destroys the earlier instance, which uninstalls itself; references to it are
    // then invalid.
    Slot() = std::move(values);
    return *Slot();
}

RemoteConfigValues* RemoteConfigValues::Application() { return Slot().get(); }

}  // namespace Movra::Core::Analytics
