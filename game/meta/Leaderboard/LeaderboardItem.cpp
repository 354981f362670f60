/*
 * Fills one board row from a data record and controls how opaque it is. Awake sets the fade
 * group's alpha to 0; Init copies the record into whichever references are set and, as its last
 * step, raises the alpha to initAlpha. SetVisible and Alpha work on that same fade group, so the
 * group's alpha is the only visibility state kept here.
 */
#include "game/meta/Leaderboard/LeaderboardItem.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Canvas.h"
#include "game/meta/Leaderboard/LeaderBoardData.h"

namespace Game::UI::Widgets::Leaderboard {

namespace {
[[maybe_unused]] const auto item = Engine::ComponentDeclaration<LeaderboardItem>("Game.UI.Widgets.Leaderboard.LeaderboardItem")
                                       .Field("nameText", &LeaderboardItem::nameText)
                                       .Field("placeText", &LeaderboardItem::placeText)
                                       .Field("pointsText", &LeaderboardItem::pointsText)
                                       .Field("backgroundImage", &LeaderboardItem::backgroundImage)
                                       .Field("flagImage", &LeaderboardItem::flagImage)
                                       .Field("playerBack", &LeaderboardItem::playerBack)
                                       .Field("botBack", &LeaderboardItem::botBack)
                                       .Field("fadeGroup", &LeaderboardItem::fadeGroup)
                                       .Field("initAlpha", &LeaderboardItem::initAlpha).Between(0.0, 1.0);
}  // namespace

void LeaderboardItem::Awake() { SetVisible(false); }

void LeaderboardItem::Init(const Data::LeaderBoardInfo& row) {
    if (auto* text = nameText.Get()) text->text = row.username;
    if (auto* text = placeText.Get()) text->text = std::to_string(row.place);
    if (auto* text = pointsText.Get()) text->text = std::to_string(row.points);
    if (auto* image = flagImage.Get()) {
        std::string flag = row.flagId;
        constexpr std::string_view png = ".png";
        // The size test comes first because the subtraction is unsigned and would wrap for a
        // shorter id. "us.png" has 6 characters, the 4 from index 2 match, and it is cut to "us";
        // a plain "us" fails the size test and stays whole.
        if (flag.size() >= png.size() && flag.compare(flag.size() - png.size(), png.size(), png) == 0)
            flag.resize(flag.size() - png.size());
        image->sprite = Engine::UI::SpriteRef{flag, {}, {}};
    }
    if (auto* image = backgroundImage.Get()) image->sprite = row.isPlayer ? playerBack : botBack;
    if (auto* group = fadeGroup.Get()) group->alpha = initAlpha;
}

void LeaderboardItem::SetVisible(bool isVisible) {
    // Showing sets alpha 1 whatever initAlpha holds; only Init applies initAlpha.
    if (auto* group = fadeGroup.Get()) group->alpha = isVisible ? 1.0f : 0.0f;
}

// Without a fade group nothing here can dim the row, so it counts as fully opaque.
float LeaderboardItem::Alpha() const { return fadeGroup ? fadeGroup->alpha : 1.0f; }

}  // namespace Game::UI::Widgets::Leaderboard
