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

// Loads every catalogued asset, every scene of the build list and every
// built-in resource; templates and scenes are instantiated in a throwaway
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
