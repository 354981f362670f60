#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Game::Flow {

// What the autoplay bot does at each level start, in order; after the last
// item it stops acting. win: play to the finish and claim the reward
// plainly; ad: play to the finish and claim it through the ad; revive: fail, revive by the
// video, then win; menu: fail and give up on the defeat screen; restart:
// restart from the in-level screen.
enum class BotPlanItem { Win, Ad, Revive, Menu, Restart };

struct BotPlan {
    std::vector<BotPlanItem> items;

    // "win,revive,menu" -> the items; an empty list, an empty item or an
    // unknown word gives nothing and `error` says why.
    static std::optional<BotPlan> Parse(std::string_view text, std::string& error);
    static const char* Name(BotPlanItem item);
    std::vector<std::string> Names() const;
};

}  // namespace Game::Flow
