/*
 * Takes one level id from table lookup to loaded asset and back, and tells those waiting. Load
 * registers the callback, finds the asset key, and starts a load whose completion reaches
 * OnAssetLoaded. Success and failure both end in RunCallbacks, so a waiting callback has to check
 * IsLoaded. Unload drops the asset and handle at once, which makes a completion still under way
 * count as outdated.
 */
#include "framework/gamecore/LevelResourceLoader.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/LevelsConfigAddressable.h"

namespace Movra::GameCore::Gameplay {

LevelResourceLoader::LevelResourceLoader(Engine::DI::Container& container, std::string id)
    : GameConfig(container.TryResolve<Main::GameCoreConfig>()), m_id(std::move(id)) {}

LevelResourceLoader::~LevelResourceLoader() {
    // Give the reference back while the assets folder it came from is still open.
    if (m_assets && m_handle.IsValid() && Engine::Assets::Current() == m_assets) m_assets->Release(m_handle);
}

// State changes go through here so that the two reactive values stay in step.
void LevelResourceLoader::SetState(State state) {
    m_state.SetValue(state);
    m_isLoaded.SetValue(state == State::Loaded);
}

void LevelResourceLoader::SubscribeLoaded(Callback callback) {
    m_callbacks.push_back(std::move(callback));
    if (m_state.Value() == State::Loaded) RunCallbacks();
}

void LevelResourceLoader::RunCallbacks() {
    // Callbacks may load or unload again: take the list first.
    std::vector<Callback> callbacks = std::move(m_callbacks);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before callbacks
    // can add to it.
    m_callbacks.clear();
    auto keepAlive = weak_from_this().lock();  // a callback may drop the last owner
    for (auto& callback : callbacks)
        if (callback) callback(this);
}

void LevelResourceLoader::Fail(const std::string& reason) {
    Engine::Log::Error("Level '{}' cannot be loaded: {}", m_id, reason);
    m_failed = true;
    // The state is None before the callbacks run, so one that calls Load starts a new attempt
    // instead of joining the failed one.
    SetState(State::None);
    RunCallbacks();
}

void LevelResourceLoader::Load(Callback callback) {
    if (callback) SubscribeLoaded(std::move(callback));
    // An unload completes within its call, so Unloading is never seen here.
    if (m_state.Value() == State::Loaded || m_state.Value() == State::Loading) return;
    m_failed = false;
    SetState(State::Loading);
    if (!m_reference.IsSet()) {
        const auto* table = GameConfig ? GameConfig->LevelsConfigAddressable().get() : nullptr;
        if (!table) return Fail("the game core configuration has no level asset table");
        if (!table->TryGetLevel(m_id, m_reference)) return Fail("the level asset table has no asset for it");
    }
    // The folder is remembered from the first load, so the handle is later released to the folder
    // that issued it.
    m_assets = m_assets ? m_assets : Engine::Assets::Current();
    if (!m_assets) return Fail("no assets folder is open");
    m_handle = m_assets->Load<Engine::Asset>(m_reference);
    // A weak reference lets the loader be destroyed while its load is still running.
    std::weak_ptr<LevelResourceLoader> weak = weak_from_this();
    m_handle.OnCompleted([weak](const Engine::AssetHandle<Engine::Asset>& handle) {
        if (auto self = weak.lock()) self->OnAssetLoaded(handle);
    });
}

void LevelResourceLoader::OnAssetLoaded(const Engine::AssetHandle<Engine::Asset>& handle) {
    // After an unload m_handle is empty, and after a newer load it holds another operation; either
    // way this completion may not change the state.
    const bool current = handle.Op() == m_handle.Op();
    if (!handle.Succeeded()) {
        if (current) {
            m_handle = {};
            m_reference = {};
            return Fail(handle.Error());
        }
        return RunCallbacks();
    }
    m_asset = handle.Result();
    // An unload meanwhile (or a newer load) keeps the state it set.
    if (current && m_state.Value() == State::Loading) SetState(State::Loaded);
    RunCallbacks();
}

void LevelResourceLoader::Unload(Callback callback) {
    SetState(State::Unloading);
    m_asset.reset();
    if (m_handle.IsValid()) {
        if (m_assets) m_assets->Release(m_handle);
        m_handle = {};
        // Clearing the key makes the next Load look the id up in the table again.
        m_reference = {};
    }
    if (m_state.Value() != State::None) SetState(State::None);
    if (callback) callback(this);
}

}  // namespace Movra::GameCore::Gameplay
