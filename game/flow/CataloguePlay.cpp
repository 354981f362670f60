/*
 * Plays catalogue entries one after another by reacting to the level results. The result handlers
 * only note what should happen next, and React(), hooked to the frame loop's Update phase, carries
 * it out: a revive goes on in the same level, a restart shows it again, and a completion moves to
 * the next entry. Play() picks the entry and Show() loads its level, with Started raised once the
 * level has been started.
 */
#include "game/flow/CataloguePlay.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/GameStateInterfaces.h"
#include "framework/gamecore/LevelLoader.h"
#include "framework/gamecore/Levels/LevelsConfig.h"
#include "game/level/CustomLevelView.h"

namespace Game::Flow {

using Movra::GameCore::Gameplay::CustomLevelView;

CataloguePlay::CataloguePlay(Engine::FrameLoop& loop, Engine::DI::Container& container) : m_loop(loop) {
    m_loader = container.TryResolve<Movra::GameCore::Gameplay::LevelLoader>();
    m_results = container.TryResolve<Movra::GameCore::Gameplay::ILevelResult>();
    if (auto config = container.TryResolve<Movra::GameCore::Main::GameCoreConfig>()) m_catalogue = config->LevelsConfig();
    if (!m_loader || !m_results || !m_catalogue) {
        Engine::Log::Error("The catalogue cannot be played: the game core has no level loader, level results or catalogue");
        return;
    }
    // One slot holds the outcome, so if several results arrive before the next Update, the last
    // one wins. Waiting for the hook also keeps a level from being replaced while its own result
    // event is still being raised.
    m_onFail = m_results->OnLevelFailEvent().Add([this] { m_next = Next::Revive; });
    m_onRestart = m_results->OnLevelRestartEvent().Add([this] { m_next = Next::Restart; });
    m_onComplete = m_results->OnLevelCompleteEvent().Add([this] { m_next = Next::Advance; });
    m_hook = m_loop.AddHook(Engine::FramePhase::Update, [this] { React(); });
}

CataloguePlay::~CataloguePlay() {
    *m_alive = false;
    // The hook has no id when the constructor gave up early, and then there is nothing to remove.
    if (m_hook.id) m_loop.RemoveHook(m_hook);
}

int CataloguePlay::AuthoredCount() const { return m_catalogue ? static_cast<int>(m_catalogue->Levels.size()) : 0; }

CustomLevelView* CataloguePlay::View() const {
    return m_loader ? dynamic_cast<CustomLevelView*>(m_loader->CurrentLevel()) : nullptr;
}

void CataloguePlay::Play(int index) {
    if (!m_loader) return;
    m_index = index;
    const auto entry = m_catalogue->GetLevelConfig(index);
    if (entry.SubLevels.empty()) {
        Engine::Log::Error("Catalogue entry {} has no level to play", index + 1);
        return;
    }
    // Only the first sublevel of an entry is played.
    m_levelId = entry.SubLevels.front();
    Show();
}

void CataloguePlay::Show() {
    // An outcome still pending from the level before must not act on the one about to load.
    m_next = Next::Nothing;
    std::weak_ptr<bool> alive = m_alive;
    m_loader->Show(m_levelId, [this, alive](Movra::GameCore::Gameplay::LevelInfo* level) {
        // The loader may call back after this object is gone; the weak pointer detects that before
        // any member is touched.
        if (alive.expired()) return;
        auto* view = dynamic_cast<CustomLevelView*>(level);
        if (!view) {
            Engine::Log::Error("Level '{}' cannot be played: it is not a level view", m_levelId);
            return;
        }
        view->StartLevel();
        Started.Invoke();
    }, true);
}

void CataloguePlay::React() {
    // The slot is emptied before acting, so each outcome is handled once and a result raised
    // during the handling waits for the next Update.
    const Next next = std::exchange(m_next, Next::Nothing);
    if (m_stopped) return;
    switch (next) {
        case Next::Nothing: return;
        case Next::Revive:
            if (CustomLevelView* view = View()) {
                view->ReviveLevel();
                view->StartLevel();
                Started.Invoke();
            }
            return;
        case Next::Restart: Show(); return;
        case Next::Advance: {
            const int won = m_index;
            Completed.Invoke(won);
            // If entry 4 was won and a handler calls Play(7), the index is now 7 and entry 5 is
            // not started over it.
            if (!m_stopped && m_index == won) Play(won + 1);  // unless a handler chose another entry
            return;
        }
    }
}

}  // namespace Game::Flow
