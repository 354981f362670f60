/*
 * Plays the fold that covers and uncovers the screen, and lets the game flow wait for either half.
 * The controller puts a starting progress and an end callback into the panel's data; the panel
 * tweens its cover to the other end and then runs the callback. FoldIn shows the panel and leaves
 * it up, and FoldOut updates that same panel, hides it at the end and clears m_folding.
 */
#include "game/ui/FoldPanel.h"

#include <utility>

#include "engine/di/Container.h"
#include "engine/ui/Graphic.h"
#include "framework/ui/UIManager.h"

namespace Game::UI::Panels::Fold {

void FoldPanel::Initialize(Movra::UI::PanelDataPtr data) {
    UiPanel::Initialize(std::move(data));
    const MetarialData* look = nullptr;
    if (Data())
        for (const auto& entry : materialDatas)
            if (entry.foldPanelMaterial == Data()->foldPanelMaterial) {
                look = &entry;
                break;
            }
    // With no matching entry the image keeps the colour it has; with duplicates the first entry
    // wins.
    if (Engine::UI::Image* image = background.Get(); image && look) image->color = look->material;
    StartFold();
}

// The colour is left as it is, so the cover is uncovered in the look it was shown with, whatever
// material the new data names.
void FoldPanel::UpdatePanel(Movra::UI::PanelDataPtr data) {
    UiPanel::UpdatePanel(std::move(data));
    StartFold();
}

void FoldPanel::StartFold() {
    // An earlier fold may still be running; two tweens would both write m_progress.
    m_tween.Kill();
    const float from = Data() ? Data()->inititalProgress : 0.0f;
    SetProgress(from);
    // The data of this fold: a later update brings its own.
    std::function<void()> onEnd = Data() ? Data()->OnEnd : nullptr;
    // A start of 0 runs to 1 and a start of 1 runs to 0. A start of 0.5 also runs to 1, over the
    // full foldDuration.
    m_tween = Engine::Tweens()
                  .To([this] { return m_progress; }, [this](float value) { SetProgress(value); },
                      from >= 1.0f ? 0.0f : 1.0f, foldDuration)
                  .SetEase(Engine::Ease::Linear)
                  .SetUpdate(true)
                  .SetTarget(this)
                  .OnComplete([onEnd = std::move(onEnd)] {
                      if (onEnd) onEnd();
                  });
}

void FoldPanel::SetProgress(float value) {
    m_progress = value;
    if (Engine::UI::Image* image = background.Get()) image->fillAmount = value;
}

void FoldPanel::OnDestroy() {
    // The tween's callbacks hold a bare pointer to this panel, so it must not outlive it.
    m_tween.Kill();
    UiPanel::OnDestroy();
}

FoldPanelController::FoldPanelController(Engine::DI::Container& container)
    : m_uiManager(container.TryResolve<Movra::UI::UIManager>()) {}

FoldPanelController::FoldPanelController(std::shared_ptr<Movra::UI::UIManager> manager) : m_uiManager(manager) {}

void FoldPanelController::FoldIn(FoldPanelMaterial material, std::function<void()> onEnd) {
    auto manager = m_uiManager.lock();
    if (!manager || m_folding || manager->TryGetPanel<FoldPanel>()) return;
    m_folding = true;
    auto data = std::make_shared<FoldPanelData>();
    data->foldPanelMaterial = material;
    data->inititalProgress = 0.0f;
    data->OnEnd = std::move(onEnd);
    manager->ShowPanel<FoldPanel>(std::move(data));
}

void FoldPanelController::FoldOut(std::function<void()> onEnd) {
    auto manager = m_uiManager.lock();
    const Engine::Lifetime::Watcher alive = m_life.Watch();
    // Clears the flag before onEnd, so the caller sees IsFolding() as false there. The caller's
    // callback runs even if the controller has been destroyed meanwhile.
    auto finish = [this, alive, onEnd = std::move(onEnd)] {
        if (alive.Alive()) m_folding = false;
        if (onEnd) onEnd();
    };
    // Nothing covers the screen: there is nothing to uncover.
    if (!manager || !manager->TryGetPanel<FoldPanel>()) {
        finish();
        return;
    }
    auto data = std::make_shared<FoldPanelData>();
    data->inititalProgress = 1.0f;
    std::weak_ptr<Movra::UI::UIManager> weakManager = manager;
    data->OnEnd = [weakManager, finish = std::move(finish)] {
        // The panel is hidden before the caller's callback runs, so a new fold-in is not held off
        // by this call's own flag.
        if (auto m = weakManager.lock()) m->HidePanel<FoldPanel>();
        finish();
    };
    manager->UpdatePanel<FoldPanel>(std::move(data));
}

}  // namespace Game::UI::Panels::Fold
