#pragma once

#include "engine/core/Lifetime.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Reactive.h"
#include "engine/di/Factory.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "framework/gamecore/LevelInfo.h"
#include "framework/gamecore/LevelResourceLoader.h"

namespace Engine {
class TemplateAsset;
}

namespace Movra::GameCore::Gameplay {

using LevelResourceLoaderFactory = Engine::DI::IFactory<LevelResourceLoader, std::string>;

// Turns level ids into a level on screen, one at a time: loads each id's
// asset through its resource loader (kept for a later show), instantiates a
// level template under the level root or applies a level configuration to
// the fixed level object, and hides and unloads them again.
class LevelLoader : public Engine::Component {
public:
    using LoadedCallback = LevelResourceLoader::Callback;
    using ShownCallback = std::function<void(LevelInfo* level)>;

    std::string TypeName() const override { return "Movra.GameCore.Gameplay.LevelLoader"; }

    // Editor data: the parent of instantiated levels (active only while one
    // is shown) and the fixed level object for configuration levels.
    Engine::Ref<Engine::GameObject> m_levelRoot;
    Engine::Ref<LevelInfo> m_levelObject;

    void Inject(Engine::DI::Container& container) override;

    void Load(const std::string& levelId, LoadedCallback callback);
    // Loads, then shows; `callback` gets the shown level (null when the load
    // failed or the asset cannot be shown: nothing is shown then).
    void Show(const std::string& levelId, ShownCallback callback, bool reshow);
    bool TryHideCurrentLevel();
    void TryUnload(const std::string& levelId, LoadedCallback callback);

    // The id's loader, made through the factory and kept when missing.
    std::shared_ptr<LevelResourceLoader> GetLevelResourceLoader(const std::string& levelId, bool autoCreate = true);
    std::shared_ptr<LevelResourceLoader> GetActiveLevelResourceLoader() const;
    bool IsLevel(const std::string& levelId) const { return m_currentLevelId && *m_currentLevelId == levelId; }

    LevelInfo* CurrentLevel() const { return m_currentLevel.Value().Get(); }
    const Engine::ReactiveProperty<Engine::Ref<LevelInfo>>& CurrentLevelReactive() const { return m_currentLevel; }
    const std::optional<std::string>& CurrentLevelId() const { return m_currentLevelId; }
    bool IsLevelShowed() const { return m_isLevelShowed; }
    // The id whose asset arrived last (empty before any), for the run report.
    const std::string& LastLoadedLevelId() const { return m_lastLoadedLevelId; }
    const std::map<std::string, std::shared_ptr<LevelResourceLoader>>& Loaders() const { return m_loaders; }

protected:
    // Instantiates the template under the level root with the container (so
    // the level's components get their services); null when it fails.
    virtual LevelInfo* CreateLevel(const Engine::TemplateAsset& levelTemplate);
    void OnDestroy() override;

private:
    void ShowOnLoaded(LevelResourceLoader* loader, const ShownCallback& callback, bool reshow);
    void ShowInternal(LevelResourceLoader* loader, const ShownCallback& callback);
    void UnloadLoader(const std::shared_ptr<LevelResourceLoader>& loader, LoadedCallback callback);

    Engine::DI::Container* m_container = nullptr;
    std::shared_ptr<LevelResourceLoaderFactory> m_factory;
    Engine::Ref<LevelInfo> m_instantiatedLevel;
    Engine::ReactiveProperty<Engine::Ref<LevelInfo>> m_currentLevel;
    std::optional<std::string> m_currentLevelId;
    bool m_isLevelShowed = false;
    std::string m_lastLoadedLevelId;
    std::map<std::string, std::shared_ptr<LevelResourceLoader>> m_loaders;
    Engine::Lifetime m_life;
};

}  // namespace Movra::GameCore::Gameplay
