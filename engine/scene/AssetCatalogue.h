#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine {

// One catalogued asset.
struct AssetLocation {
    std::string id;       // 32 lowercase hex characters
    std::string address;  // unique name
    std::string kind;     // template, config, scene, text, audio, sprite, atlas, material, controller, ...
    std::string path;     // relative to the assets folder
    std::vector<std::string> labels;

    bool HasLabel(std::string_view label) const;
};

// The index of assets/catalogue.json (format in assets/README.md). Bad
// entries are skipped with a problem line naming the entry; the rest stay usable.
class AssetCatalogue {
public:
    AssetCatalogue() = default;
    // Reads `file` (the catalogue). Problems go to Problems(); a missing or
    // malformed file leaves the catalogue empty.
    [[nodiscard]] bool LoadFile(const std::filesystem::path& file, std::string_view displayName = "catalogue.json");
    bool LoadText(std::string_view text, std::string_view displayName = "catalogue.json");
    // Adds one entry after checking it; false (with a problem) when refused.
    bool Add(AssetLocation location, std::string_view displayName = "catalogue.json");

    const AssetLocation* FindById(std::string_view id) const;
    const AssetLocation* FindByAddress(std::string_view address) const;
    const AssetLocation* FindByPath(std::string_view path) const;
    // Every entry carrying the label, in catalogue order.
    std::vector<const AssetLocation*> FindByLabel(std::string_view label) const;
    const std::vector<AssetLocation>& Entries() const { return m_entries; }
    const std::vector<std::string>& Problems() const { return m_problems; }

private:
    bool LoadJson(const nlohmann::json& doc, std::string_view displayName);
    std::vector<AssetLocation> m_entries;
    std::unordered_map<std::string, size_t> m_byId, m_byAddress, m_byPath;
    std::vector<std::string> m_problems;
};

}  // namespace Engine
