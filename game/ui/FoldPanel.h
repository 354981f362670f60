#pragma once

#include "engine/core/Lifetime.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Tween.h"
#include "engine/scene/Object.h"
#include "framework/ui/UIPanel.h"

namespace Engine::UI {
class Image;
}
namespace Movra::UI {
class UIManager;
}

namespace Game::UI::Panels::Fold {

enum class FoldPanelMaterial : int { Blue = 0, Red = 1 };

// One look of the fold: the colour its cover is drawn with.
struct MetarialData {
    FoldPanelMaterial foldPanelMaterial = FoldPanelMaterial::Blue;
    Engine::Color material{0.0f, 0.0f, 0.0f, 1.0f};
};

class FoldPanelData final : public Movra::UI::UIPanelData {
public:
    FoldPanelMaterial foldPanelMaterial = FoldPanelMaterial::Blue;
    float inititalProgress = 0.0f;
    std::function<void()> OnEnd;
};

// The full-screen transition: its cover runs "_Progress" from 0 (open) to 1
// (covered), or from 1 back to 0 when shown or updated at 1 or more, over
// foldDuration (unscaled: it runs while the game is paused), then calls the
// data's OnEnd once.
class FoldPanel final : public Movra::UI::UiPanel<FoldPanelData> {
public:
    std::string TypeName() const override { return "Game.UI.Panels.Fold.FoldPanel"; }

    std::vector<MetarialData> materialDatas;
    Engine::Ref<Engine::UI::Image> background;
    float foldDuration = 0.5f;

    float Progress() const { return m_progress; }

    void Initialize(Movra::UI::PanelDataPtr data) override;
    void UpdatePanel(Movra::UI::PanelDataPtr data) override;

protected:
    void OnDestroy() override;

private:
    void StartFold();
    void SetProgress(float value);

    float m_progress = 0.0f;
    Engine::TweenHandle m_tween;
};

// The flow's way to the fold: cover, then act; uncover, then hide. A fold-in
// counts as shown from the request on (the panel registers only once its
// show has run), so a second one during the cover is ignored too.
class FoldPanelController {
public:
    explicit FoldPanelController(Engine::DI::Container& container);
    explicit FoldPanelController(std::shared_ptr<Movra::UI::UIManager> manager);

    // Ignored (onEnd never runs) while the fold panel is already shown.
    void FoldIn(FoldPanelMaterial material, std::function<void()> onEnd);
    void FoldOut(std::function<void()> onEnd);

    // Between a fold-in and the end of its fold-out.
    bool IsFolding() const { return m_folding; }

private:
    std::weak_ptr<Movra::UI::UIManager> m_uiManager;
    bool m_folding = false;
    Engine::Lifetime m_life;
};

}  // namespace Game::UI::Panels::Fold
