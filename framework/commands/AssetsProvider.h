#pragma once

#include "engine/core/Lifetime.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Assets.h"

namespace Movra::Core::Commands {

// Loads assets by catalogue id or by name for the framework, and preloads the
// assets labelled "Preload". Every load completes on the main thread, never
// inside the call, also when it fails.
class AssetsProvider {
public:
    static constexpr const char* PRELOAD_LABEL = "Preload";

    // Null: the current assets folder at the time of each call.
    explicit AssetsProvider(Engine::Assets* assets = nullptr) : m_assets(assets) {}

    // Raised when every preload started by PreloadAssets() has finished,
    // successfully or not (at once when nothing is labelled).
    Engine::Event<> PreloadCompleted;

    void PreloadAssets();
    bool IsPreloading() const { return m_pending > 0; }

    // `assetGuid`: the 32-character lowercase hex catalogue id.
    template <typename T>
    Engine::AssetHandle<T> LoadByGuid(std::string_view assetGuid) {
        Engine::Assets* assets = Target();
        if (!assets) return Failed<T>(assetGuid);
        if (!Engine::IsValidAssetId(assetGuid)) {
            Engine::Log::Error("Cannot load asset '{}': not a 32-character asset id", assetGuid);
            return Failed<T>(assetGuid, "not a 32-character asset id");
        }
        return assets->LoadByGuid<T>(assetGuid);
    }
    // `assetName`: the catalogue address (or a path inside the assets folder).
    template <typename T>
    Engine::AssetHandle<T> LoadByName(std::string_view assetName) {
        Engine::Assets* assets = Target();
        if (!assets) return Failed<T>(assetName);
        return assets->LoadByName<T>(assetName);
    }

    // The kinds PreloadAssets starts; other labelled kinds are skipped.
    static bool IsPreloadKind(std::string_view kind);

private:
    Engine::Assets* Target() const;
    std::shared_ptr<Engine::Detail::AssetLoadOp> FailedOp(std::string_view name, std::string_view reason);
    template <typename T>
    Engine::AssetHandle<T> Failed(std::string_view name, std::string_view reason = "no assets folder is open") {
        return Engine::AssetHandle<T>(FailedOp(name, reason));
    }
    void OnPreloadFinished();

    Engine::Assets* m_assets;
    int m_pending = 0;
    std::vector<Engine::AssetHandle<Engine::Asset>> m_preloaded;  // keeps preloaded assets cached
    Engine::Lifetime m_life;  // expires with the provider
};

}  // namespace Movra::Core::Commands
