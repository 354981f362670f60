/*
 * Checks an assets folder by loading what it holds and trying out templates and scenes without
 * keeping the result. ValidateAssets goes through the catalogue, then the scene build list, then
 * the resources folder, skipping paths the catalogue already covers, and finally runs the
 * registered content checks. All steps add to one AssetReport, which RunAssetValidation prints and
 * turns into an exit code. FindAssetsRoot picks the folder to work on.
 */
#include "engine/scene/AssetValidation.h"

#include <algorithm>
#include <fmt/format.h>

#include <cstdlib>
#include <ostream>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"

namespace Engine {

namespace {

// Templates and scenes also go through a dry-run instantiation; for other kinds, loading is the
// whole check. An asset that fails to load adds a problem but is not counted as checked.
void CheckAsset(Assets& assets, Scene* scratch, const AssetLocation& location, AssetReport& report) {
    std::string error;
    auto asset = assets.LoadFresh(location, report.problems, report.warnings, error);
    if (!asset) {
        report.problems.push_back(error);
        return;
    }
    ++report.checked;
    InstantiateOptions options;
    options.scene = scratch;
    options.assets = &assets;
    options.dryRun = true;
    InstantiateResult result;
    if (auto* t = dynamic_cast<TemplateAsset*>(asset.get())) {
        result = TryInstantiate(*t, options);
    } else if (auto* s = dynamic_cast<SceneAsset*>(asset.get())) {
        std::vector<const nlohmann::json*> nodes;
        // These pointers lead into the scene's own roots, which `asset` keeps alive until the call
        // is over.
        for (const auto& node : s->roots) nodes.push_back(&node);
        result = TryInstantiateNodes(nodes, location.path, options);
    }
    for (auto& e : result.errors) report.problems.push_back(std::move(e));
}

}  // namespace

namespace {
// A static inside a function is built on first use, so checks can be registered even during static
// initialisation in other sources.
std::vector<AssetContentCheck>& ContentChecks() {
    static std::vector<AssetContentCheck> checks;
    return checks;
}
}  // namespace

// Null and repeated checks are ignored, so each one runs once per validation.
void RegisterAssetContentCheck(AssetContentCheck check) {
    auto& checks = ContentChecks();
    if (check && std::find(checks.begin(), checks.end(), check) == checks.end()) checks.push_back(check);
}

AssetReport ValidateAssets(const std::filesystem::path& root) {
    AssetReport report;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(root / "catalogue.json", ec)) {
        report.problems.push_back(fmt::format("{}: no catalogue.json in the assets folder", root.string()));
        return report;
    }
    FrameLoop loop(std::make_unique<SimulatedClock>(60.0));
    World world(loop);
    Scene* scratch = world.CreateScene("AssetValidation");
    Assets assets(root, &loop);
    for (const auto& p : assets.Catalogue().Problems()) report.problems.push_back(p);

    for (const AssetLocation& location : assets.Catalogue().Entries()) {
        // Without a loader the content cannot be judged, so the file only has to exist.
        if (!AssetLoaders::Find(location.kind)) {
            ++report.skipped;
            if (!std::filesystem::is_regular_file(root / location.path, ec))
                report.problems.push_back(fmt::format("{}: asset '{}': no such file", location.path, location.address));
            continue;
        }
        CheckAsset(assets, scratch, location, report);
    }

    SceneManager scenes(world, assets);
    for (const auto& p : scenes.Problems()) report.problems.push_back(p);
    for (const auto& entry : scenes.BuildList()) {
        if (entry.path.empty() || assets.Catalogue().FindByPath(entry.path)) continue;  // checked above
        AssetLocation location;
        location.address = entry.name;
        location.kind = "scene";
        location.path = entry.path;
        CheckAsset(assets, scratch, location, report);
    }

    auto resources = root / "resources";
    if (std::filesystem::is_directory(resources, ec)) {
        for (auto it = std::filesystem::recursive_directory_iterator(resources, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            // Gives the form the catalogue uses, relative to the root and with forward slashes,
            // such as "resources/ui/menu.json", so that FindByPath can match it.
            std::string relative = std::filesystem::relative(it->path(), root, ec).generic_string();
            if (assets.Catalogue().FindByPath(relative)) continue;
            AssetLocation location;
            std::string error;
            if (!assets.Resolve(AssetKey{AssetKey::By::Path, relative}, location, error) ||
                !AssetLoaders::Find(location.kind)) {
                ++report.skipped;
                continue;
            }
            CheckAsset(assets, scratch, location, report);
        }
    }
    for (AssetContentCheck check : ContentChecks()) check(assets, report);
    return report;
}

// Only problems make the exit code 1; warnings are printed and still give 0.
int RunAssetValidation(const std::filesystem::path& root, std::ostream& out) {
    AssetReport report = ValidateAssets(root);
    for (const auto& p : report.problems) out << "error: " << p << "\n";
    for (const auto& w : report.warnings) out << "warning: " << w << "\n";
    out << fmt::format("Checked {} assets in {} ({} of kinds without a loader here): {} problems, {} warnings\n",
                       report.checked, root.string(), report.skipped, report.problems.size(), report.warnings.size());
    out.flush();
    return report.problems.empty() ? 0 : 1;
}

// The first match wins: the argument, the environment variable, then a search upwards from the
// executable. The first two are taken as given, without looking for a catalogue.
std::filesystem::path FindAssetsRoot(const std::string& explicitRoot) {
    if (!explicitRoot.empty()) return explicitRoot;
    if (const char* env = std::getenv("RAGFLIP_ASSETS"); env && *env) return env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For /opt/game/bin/app this tries /opt/game/bin/assets, then /opt/game/assets, and so on
        // upwards. The root directory is its own parent, so the break below is what ends the
        // climb.
        for (auto dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (std::filesystem::is_regular_file(dir / "assets" / "catalogue.json", ec)) return dir / "assets";
            if (dir == dir.parent_path()) break;
        }
    }
    // This fallback may not exist; ValidateAssets then reports the missing catalogue.
    return std::filesystem::current_path(ec) / "assets";
}

}  // namespace Engine
