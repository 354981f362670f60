#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {
class CanvasGroup;
}

namespace Game::UI::Widgets::Leaderboard {

namespace Data {
struct LeaderBoardInfo;
}

// One row view of the board: place, name, flag and points over a background
// that marks the player's row. Transparent until a row is put in it.
class LeaderboardItem : public Engine::Component {
public:
    std::string TypeName() const override { return "LeaderboardItem"; }

    Engine::Ref<Engine::UI::Text> nameText;
    Engine::Ref<Engine::UI::Text> placeText;
    Engine::Ref<Engine::UI::Text> pointsText;
    Engine::Ref<Engine::UI::Image> backgroundImage;
    Engine::Ref<Engine::UI::Image> flagImage;
    Engine::UI::SpriteRef playerBack;
    Engine::UI::SpriteRef botBack;
    Engine::Ref<Engine::UI::CanvasGroup> fadeGroup;
    float initAlpha = 1.0f;  // the row's resting opacity

    // Shows the row: its texts, its flag sprite (the flag id without ".png")
    // and the player's or a bot's background, at initAlpha.
    void Init(const Data::LeaderBoardInfo& row);
    void SetVisible(bool isVisible);
    float Alpha() const;

protected:
    void Awake() override;
};

}  // namespace Game::UI::Widgets::Leaderboard
