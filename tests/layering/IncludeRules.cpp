/*
 * Collects the #include lines that climb from one source layer to a later one, or that name a GL
 * or SDL header from a folder that may not use it. FindIncludeViolations walks the layer folders,
 * ParseInclude picks the header out of each line, and LayerOf turns both the file's path and a
 * quoted header into indexes of the same table, so the layer rule is one integer comparison. Lines
 * are read singly with no preprocessing, so an include under an inactive #if counts too.
 */
#include "tests/layering/IncludeRules.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace Layering {

namespace {

// The order is the rule: a file may include its own layer and those to its left, so moving a name
// changes what is allowed.
constexpr std::array<const char*, 4> kLayers = {"engine", "framework", "game", "app"};
// The only folders that may talk to the window, the GL context or SDL.
constexpr std::array<const char*, 4> kSystemFolders = {"engine/render/", "engine/input/", "engine/platform/", "app/"};

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

int LayerOf(const std::string& path) {
    for (size_t i = 0; i < kLayers.size(); ++i) {
        // With the slash, "engine_tools/a.h" does not count as engine.
        const std::string prefix = std::string(kLayers[i]) + "/";
        if (StartsWith(path, prefix)) return static_cast<int>(i);
    }
    return -1;
}

bool IsSystemHeader(const std::string& header) {
    // "GLES" has no slash so that it covers GLES2/ and GLES3/ alike.
    for (const char* prefix : {"SDL/", "SDL2/", "epoxy/", "GL/", "GLES", "EGL/", "glad/"})
        if (StartsWith(header, prefix)) return true;
    // <SDL.h>, <SDL_ttf.h>, ...
    return StartsWith(header, "SDL") && header.find('/') == std::string::npos;
}

// `#include <x>` or `#include "x"` (spaces allowed around '#'): answers the
// quote and the header, or false for any other line.
bool ParseInclude(const std::string& line, char& quote, std::string& header) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return false;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
    // After the word only < or " is accepted, so #include_next and an include of a macro are
    // passed over.
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '<' && line[i] != '"')) return false;
    quote = line[i];
    const size_t end = line.find(quote == '<' ? '>' : '"', i + 1);
    if (end == std::string::npos) return false;
    header = line.substr(i + 1, end - i - 1);
    return true;
}

bool MaySeeTheSystem(const std::string& file) {
    return std::any_of(kSystemFolders.begin(), kSystemFolders.end(),
                       [&](const char* folder) { return file.rfind(folder, 0) == 0; });
}

}  // namespace

std::vector<IncludeViolation> FindIncludeViolations(const std::filesystem::path& root) {
    std::vector<IncludeViolation> found;
    for (const char* layer : kLayers) {
        const std::filesystem::path top = root / layer;
        std::error_code ec;
        if (!std::filesystem::is_directory(top, ec)) continue;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(top, ec)) {
            const auto ext = entry.path().extension();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".inl"))
                files.push_back(entry.path());
        }
        // Directory iteration has no fixed order; sorting gives the same report on each run.
        std::sort(files.begin(), files.end());
        for (const auto& path : files) {
            const std::string file = std::filesystem::relative(path, root).generic_string();
            const int fileLayer = LayerOf(file);
            std::ifstream in(path);
            std::string text;
            for (int number = 1; std::getline(in, text); ++number) {
                char quote = 0;
                std::string header;
                if (!ParseInclude(text, quote, header)) continue;
                // Angle-bracket headers, and quoted ones outside the four folders, get -1, which
                // never exceeds a file's layer. From game/ (2), "app/AppOptions.h" (3) is reported
                // and "framework/ui/UIManager.h" (1) is not.
                const int headerLayer = quote == '"' ? LayerOf(header) : -1;
                if (headerLayer > fileLayer) {
                    found.push_back({file, number, header,
                                     std::string(kLayers[fileLayer]) + " may not include " + kLayers[headerLayer]});
                } else if (IsSystemHeader(header) && !MaySeeTheSystem(file)) {
                    found.push_back({file, number, header,
                                     "GL and SDL headers belong to engine/render, engine/input, engine/platform and app"});
                }
            }
        }
    }
    return found;
}

std::string Describe(const IncludeViolation& v) {
    return v.file + ":" + std::to_string(v.line) + ": includes \"" + v.include + "\": " + v.reason;
}

}  // namespace Layering
