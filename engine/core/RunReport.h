#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Engine {

// The JSON summary of one run that `ragflip --report` prints at exit. Any
// subsystem resolves it from the application container and adds its own keys,
// so the program never learns them one by one.
//
// Keys are paths: "boot_phases" is a top-level key, "physics/steps" the key
// "steps" of the object "physics" (made on first use). A step that names
// something other than an object replaces it with one. Main thread only.
//
//   auto report = container.Resolve<Engine::RunReport>();
//   report->Set("level_id", 3);
//   report->Append("modules", "Character");
//   report->Section("physics")["steps"] = 250;
class RunReport {
public:
    // Sets (or replaces) the value at `path`.
    void Set(std::string_view path, nlohmann::json value);
    // Appends to the list at `path` (made empty first when absent or not a list).
    void Append(std::string_view path, nlohmann::json value);
    // The object at `path`, made when absent, for subsystems that fill a section.
    nlohmann::json& Section(std::string_view path);
    // Null when nothing is at `path`.
    const nlohmann::json* Find(std::string_view path) const;

    const nlohmann::json& Json() const { return m_root; }
    // One line of JSON.
    std::string Dump() const { return m_root.dump(); }

private:
    nlohmann::json& At(std::string_view path);

    nlohmann::json m_root = nlohmann::json::object();
};

}  // namespace Engine
