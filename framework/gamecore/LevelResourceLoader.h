#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Reactive.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Assets.h"

namespace Engine::DI {
class Container;
}
namespace Movra::GameCore::Main {
class GameCoreConfig;
}

namespace Movra::GameCore::Gameplay {

// The asset of one level id: its loading state, the loaded asset and the
// callbacks waiting for it. Loads go through the asset catalogue and finish
// on the main thread. A level id missing from the asset table, or an asset
// that fails to load, logs an error naming the id and completes the waiting
// callbacks with this loader failed (IsLoaded false, Failed true); the state
// goes back to None so a later Load tries again.
class LevelResourceLoader : public std::enable_shared_from_this<LevelResourceLoader> {
public:
    enum class State { None = 0, Loading = 1, Loaded = 2, Unloading = 3 };
    using Callback = std::function<void(LevelResourceLoader* loader)>;

    LevelResourceLoader(Engine::DI::Container& container, std::string id);
    virtual ~LevelResourceLoader();

    const std::string& Id() const { return m_id; }
    const std::shared_ptr<Engine::Asset>& Asset() const { return m_asset; }
    const Engine::ReactiveProperty<State>& CurState() const { return m_state; }
    // True exactly while CurState is Loaded.
    const Engine::ReactiveProperty<bool>& IsLoaded() const { return m_isLoaded; }
    // The last load failed (missing id or asset); cleared by the next load.
    bool Failed() const { return m_failed; }

    // Loads the asset; `callback` runs when it is loaded (at once, before this
    // returns, if it already is). Loads while loading share the running load.
    virtual void Load(Callback callback);
    // Releases the asset at once (a running load is not waited for: when its
    // asset arrives it is stored and the waiting callbacks run, but the state
    // stays None); `callback` runs when done.
    virtual void Unload(Callback callback);
    // Adds a waiting callback; runs the waiting callbacks at once when loaded.
    void SubscribeLoaded(Callback callback);

    // Where assets load from (default: the current assets folder).
    void SetAssets(Engine::Assets* assets) { m_assets = assets; }

protected:
    std::shared_ptr<Main::GameCoreConfig> GameConfig;

private:
    void SetState(State state);
    void RunCallbacks();
    void Fail(const std::string& reason);
    void OnAssetLoaded(const Engine::AssetHandle<Engine::Asset>& handle);

    std::string m_id;
    std::shared_ptr<Engine::Asset> m_asset;
    Engine::ReactiveProperty<State> m_state{State::None};
    Engine::ReactiveProperty<bool> m_isLoaded{false};
    std::vector<Callback> m_callbacks;
    Engine::AssetKey m_reference;
    Engine::AssetHandle<Engine::Asset> m_handle;
    Engine::Assets* m_assets = nullptr;
    bool m_failed = false;
};

}  // namespace Movra::GameCore::Gameplay
