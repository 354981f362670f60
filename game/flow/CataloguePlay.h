#pragma once

#include <memory>
#include <string>

#include "engine/core/Connection.h"
#include "engine/core/Event.h"
#include "engine/core/FrameLoop.h"

namespace Engine::DI {
class Container;
}
namespace Movra::GameCore::Gameplay {
class CustomLevelView;
class ILevelResult;
class LevelLoader;
}  // namespace Movra::GameCore::Gameplay
namespace Movra::GameCore::Levels {
class LevelsConfig;
}

namespace Game::Flow {

// Plays the level catalogue from one entry on, without menus: shows the
// entry's level and starts it; a fail revives and starts again, a restart
// shows the level anew, a win moves on to the next entry. Each reaction runs
// on the frame after the result, outside the level's own handlers.
class CataloguePlay {
public:
    // `container`: the game core's (level loader, level results, catalogue).
    CataloguePlay(Engine::FrameLoop& loop, Engine::DI::Container& container);
    ~CataloguePlay();
    CataloguePlay(const CataloguePlay&) = delete;
    CataloguePlay& operator=(const CataloguePlay&) = delete;

    // Shows catalogue entry `index` (0-based) and starts it once shown.
    void Play(int index);
    // Plays nothing more: results after this change nothing.
    void Stop() { m_stopped = true; }

    int Index() const { return m_index; }
    // The shown level's id ("Level1"), empty before the first show.
    const std::string& LevelId() const { return m_levelId; }
    // The authored catalogue entries (the catalogue repeats past them).
    int AuthoredCount() const;
    // The shown level's view, or null.
    Movra::GameCore::Gameplay::CustomLevelView* View() const;

    Engine::Event<> Started;      // a play of the shown level began (StartLevel)
    Engine::Event<int> Completed;  // the entry just won; the next one is shown after

private:
    enum class Next { Nothing, Revive, Restart, Advance };
    void Show();
    void React();

    Engine::FrameLoop& m_loop;
    std::shared_ptr<Movra::GameCore::Gameplay::LevelLoader> m_loader;
    std::shared_ptr<Movra::GameCore::Gameplay::ILevelResult> m_results;
    std::shared_ptr<Movra::GameCore::Levels::LevelsConfig> m_catalogue;
    Engine::Connection m_onFail, m_onRestart, m_onComplete;
    Engine::HookHandle m_hook;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    int m_index = -1;
    std::string m_levelId;
    Next m_next = Next::Nothing;
    bool m_stopped = false;
};

}  // namespace Game::Flow
