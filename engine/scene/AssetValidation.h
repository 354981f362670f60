#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace Engine {

struct AssetReport {
    std::vector<std::string> problems;  // each names the file (and object and field where there is one)
    std::vector<std::string> warnings;
    int checked = 0;  // assets loaded (and templates instantiated)
    int skipped = 0;  // catalogued kinds no loader in this program knows (their files must exist)
};

class Assets;

// A check of content rules beyond the files themselves (what game data must
// hold together), run after the files are loaded; problems go to the report.
using AssetContentCheck = void (*)(Assets& assets, AssetReport& report);
// Registered once, next to the rules' owner (static registration).
void RegisterAssetContentCheck(AssetContentCheck check);

// Loads every catalogued asset, every scene of the build list and every
// built-in resource, then runs the content checks; templates and scenes are instantiated in a throwaway
// world without running any component hook.
AssetReport ValidateAssets(const std::filesystem::path& root);

// Prints one line per problem and warning, then a summary; answers the exit
// code (0 when nothing is broken, 1 otherwise).
int RunAssetValidation(const std::filesystem::path& root, std::ostream& out);

// The assets folder: `explicitRoot` when given, else $RAGFLIP_ASSETS, else
// the first "assets" folder holding a catalogue.json found walking up from
// the executable's folder, else ./assets.
std::filesystem::path FindAssetsRoot(const std::string& explicitRoot = {});

}  // namespace Engine
