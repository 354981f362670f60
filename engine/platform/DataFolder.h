#pragma once

#include <filesystem>

namespace Engine::Platform {

// Where this installation keeps what it writes (the settings store, caches):
// the application container's answer to "where may I write?".
struct DataFolder {
    std::filesystem::path path;
};

}  // namespace Engine::Platform
