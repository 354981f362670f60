/*
 * Shows one level at a time by driving the resource loaders it keeps per id. Show loads the asset,
 * and ShowOnLoaded then either answers with the level already shown, shows the new one directly,
 * or first unloads the current id's loader. ShowInternal turns a template into an instance, or
 * hands a configuration to the fixed level object. Completions may arrive after this component is
 * destroyed, so each one that touches members checks a watcher of m_life, which OnDestroy ends.
 */
#include "framework/gamecore/LevelLoader.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"

namespace Movra::GameCore::Gameplay {

void LevelLoader::Inject(Engine::DI::Container& container) {
    m_container = &container;
    m_factory = container.TryResolve<LevelResourceLoaderFactory>();
}

void LevelLoader::OnDestroy() { m_life.End(); }

// Returns the kept loader for the id, so repeated calls share one loading state. A new one comes
// from the injected factory, else from the container, else it is built by hand.
std::shared_ptr<LevelResourceLoader> LevelLoader::GetLevelResourceLoader(const std::string& levelId, bool autoCreate) {
    (void)autoCreate;  // a missing loader is always made
    auto it = m_loaders.find(levelId);
    if (it != m_loaders.end()) return it->second;
    std::shared_ptr<LevelResourceLoader> loader;
    if (m_factory) loader = m_factory->Create(levelId);
    else if (m_container) loader = m_container->Instantiate<LevelResourceLoader>(levelId);
    else {
        Engine::Log::Error("LevelLoader: no container was injected; level '{}' is loaded without a configuration",
                           levelId);
        // The loader's constructor uses the container just to resolve its configuration, so a
        // local one that dies with this branch is enough.
        Engine::DI::Container none("LevelLoader");
        loader = std::make_shared<LevelResourceLoader>(none, levelId);
    }
    m_loaders.emplace(levelId, loader);
    return loader;
}

std::shared_ptr<LevelResourceLoader> LevelLoader::GetActiveLevelResourceLoader() const {
    if (!m_currentLevelId) return nullptr;
    auto it = m_loaders.find(*m_currentLevelId);
    return it == m_loaders.end() ? nullptr : it->second;
}

void LevelLoader::Load(const std::string& levelId, LoadedCallback callback) {
    const Engine::Lifetime::Watcher alive = m_life.Watch();
    GetLevelResourceLoader(levelId)->Load([this, alive, callback = std::move(callback)](LevelResourceLoader* loader) {
        // Liveness is tested first because the right-hand side writes a member. The caller's
        // callback below runs even after this component is gone, unlike in Show, where it is
        // dropped.
        if (alive.Alive() && loader->IsLoaded().Value()) m_lastLoadedLevelId = loader->Id();
        if (callback) callback(loader);
    });
}

void LevelLoader::Show(const std::string& levelId, ShownCallback callback, bool reshow) {
    const Engine::Lifetime::Watcher alive = m_life.Watch();
    GetLevelResourceLoader(levelId)->Load([this, alive, callback = std::move(callback), reshow](LevelResourceLoader* loader) {
        if (!alive.Alive()) return;
        ShowOnLoaded(loader, callback, reshow);
    });
}

void LevelLoader::ShowOnLoaded(LevelResourceLoader* loader, const ShownCallback& callback, bool reshow) {
    if (loader->IsLoaded().Value()) m_lastLoadedLevelId = loader->Id();
    if (!loader->IsLoaded().Value()) {
        // The load failed (logged by the loader) or was unloaded meanwhile: nothing to show.
        if (callback) callback(nullptr);
        return;
    }
    // Without reshow, asking for the level already on screen answers at once and does not run
    // Initialize again. After a hide the id still matches but m_isLevelShowed is false, so the
    // level is shown anew.
    if (!reshow && IsLevel(loader->Id()) && m_isLevelShowed) {
        if (callback) callback(CurrentLevel());
        return;
    }
    // With no current level, or the same id again, there is no other asset to unload first.
    if (!m_currentLevelId || *m_currentLevelId == loader->Id()) {
        ShowInternal(loader, callback);
        return;
    }
    // The raw pointer must outlive the unload below, whose completion shows this loader, so the
    // closure owns a reference. For example, showing "b" while "a" is up loads "b", hides and
    // unloads "a", then shows "b".
    auto keep = loader->shared_from_this();
    const Engine::Lifetime::Watcher alive = m_life.Watch();
    UnloadLoader(GetActiveLevelResourceLoader(), [this, alive, keep, callback](LevelResourceLoader*) {
        if (alive.Alive()) ShowInternal(keep.get(), callback);
    });
}

void LevelLoader::ShowInternal(LevelResourceLoader* loader, const ShownCallback& callback) {
    // Reached with a level still up when the same id is reshown; the old instance has to go before
    // the new one is made.
    if (m_isLevelShowed) TryHideCurrentLevel();
    // The previous level's removal may have dropped the loader from the map: keep it there.
    if (!m_loaders.count(loader->Id())) m_loaders.emplace(loader->Id(), loader->shared_from_this());
    // Set before the level is made, so a failure below leaves the id current but not shown. A
    // later Show of the same id then tries again without an unload.
    m_currentLevelId = loader->Id();
    LevelInfo* level = nullptr;
    std::shared_ptr<LevelConfig> configuration;
    // The asset's type picks the path: a template is instantiated, anything else goes to the fixed
    // level object.
    if (auto levelTemplate = std::dynamic_pointer_cast<Engine::TemplateAsset>(loader->Asset())) {
        if (Engine::GameObject* root = m_levelRoot.Get()) root->SetActive(true);
        level = CreateLevel(*levelTemplate);
        m_instantiatedLevel = level;
        if (!level) {
            if (Engine::GameObject* root = m_levelRoot.Get()) root->SetActive(false);
            Engine::Log::Error("Level '{}' cannot be shown: its template did not make a level", loader->Id());
            if (callback) callback(nullptr);
            return;
        }
    } else {
        level = m_levelObject.Get();
        if (!level) {
            Engine::Log::Error("Level '{}' cannot be shown: the level loader has no fixed level object", loader->Id());
            if (callback) callback(nullptr);
            return;
        }
        level->GetGameObject()->SetActive(true);
        // The cast gives null for an asset that is not a LevelConfig, and Initialize then receives
        // null.
        configuration = std::dynamic_pointer_cast<LevelConfig>(loader->Asset());
    }
    // Initialize runs before the flag and the reactive value change, so subscribers and the
    // callback meet an initialized level.
    level->Initialize(configuration);
    m_isLevelShowed = true;
    m_currentLevel.SetValue(Engine::Ref<LevelInfo>(level));
    if (callback) callback(level);
}

LevelInfo* LevelLoader::CreateLevel(const Engine::TemplateAsset& levelTemplate) {
    Engine::InstantiateOptions options;
    // Without an editor-assigned root the level is parented to this component's own object.
    options.parent = m_levelRoot.Get() ? m_levelRoot.Get() : GetGameObject();
    options.container = m_container;
    Engine::InstantiateResult result = Engine::TryInstantiate(levelTemplate, options);
    for (const auto& error : result.errors) Engine::Log::Error("{}", error);
    if (!result) return nullptr;
    LevelInfo* level = result.Root()->GetComponent<LevelInfo>();
    if (!level) {
        Engine::Log::Error("Level template '{}' has no LevelInfo on its root", levelTemplate.DisplayName());
        // An instance without a LevelInfo could not be tracked or hidden later, so it is removed
        // at once.
        if (auto* world = Engine::World::Current()) world->DestroyImmediate(result.Root());
    }
    return level;
}

// Hides without unloading: the current id and its loader stay, so the level can be shown again
// from the loaded asset. Returns false when nothing is shown.
bool LevelLoader::TryHideCurrentLevel() {
    if (!m_currentLevelId || m_currentLevelId->empty() || !m_isLevelShowed) return false;
    if (LevelInfo* level = m_instantiatedLevel.Get()) {
        level->DeInitialize();
        Engine::GameObject* object = level->GetGameObject();
        object->SetActive(false);  // gone from play now, freed at the end of the frame
        if (auto* world = Engine::World::Current()) world->Destroy(object);
        if (Engine::GameObject* root = m_levelRoot.Get()) root->SetActive(false);
        // The object lives until the end of the frame, so the reference is cleared here; otherwise
        // a hide in the same frame could pick this old instance over the fixed level object.
        m_instantiatedLevel = nullptr;
    } else if (LevelInfo* fixed = m_levelObject.Get()) {
        fixed->GetGameObject()->SetActive(false);
    }
    m_isLevelShowed = false;
    return true;
}

// An id with no loader is not an error: the callback runs at once with null.
void LevelLoader::TryUnload(const std::string& levelId, LoadedCallback callback) {
    auto it = m_loaders.find(levelId);
    UnloadLoader(it == m_loaders.end() ? nullptr : it->second, std::move(callback));
}

void LevelLoader::UnloadLoader(const std::shared_ptr<LevelResourceLoader>& loader, LoadedCallback callback) {
    if (!loader) {
        if (callback) callback(nullptr);
        return;
    }
    // The level leaves the screen before its asset is released, and clearing the id makes the next
    // Show take the direct path.
    if (IsLevel(loader->Id())) {
        TryHideCurrentLevel();
        m_currentLevelId.reset();
    }
    const Engine::Lifetime::Watcher alive = m_life.Watch();
    auto keep = loader;
    loader->Unload([this, alive, keep, callback = std::move(callback)](LevelResourceLoader* unloaded) {
        if (alive.Alive()) {
            auto it = m_loaders.find(unloaded->Id());
            // Erases just the loader that was unloaded, not a newer one kept under the same id.
            // The captured reference keeps it alive for the callback below.
            if (it != m_loaders.end() && it->second == keep) m_loaders.erase(it);
        }
        if (callback) callback(unloaded);
    });
}

}  // namespace Movra::GameCore::Gameplay
