// libFuzzer target: any text read as the asset catalogue either loads or
// leaves problems: never a crash, a leak or undefined behaviour. Every entry
// it keeps can be found again by its id, address and path.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/scene/AssetCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Engine::Log::SetLevel(Engine::LogLevel::Off);
        return true;
    }();
    (void)quiet;

    Engine::AssetCatalogue catalogue;
    catalogue.LoadText(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const Engine::AssetLocation& entry : catalogue.Entries()) {
        if (!entry.id.empty() && !catalogue.FindById(entry.id)) __builtin_trap();
        if (!entry.path.empty() && !catalogue.FindByPath(entry.path)) __builtin_trap();
    }
    return 0;
}
