/*
 * Converts a bot plan between its comma-separated text and its items, with one word table serving
 * both directions.
 */
#include "game/flow/BotPlan.h"

#include <array>
#include <utility>

namespace Game::Flow {

namespace {
// A new item needs a row here and a larger array size, and its word has to be added by hand to the
// two error texts in Parse().
constexpr std::array<std::pair<const char*, BotPlanItem>, 5> kItems = {{{"win", BotPlanItem::Win},
                                                                        {"ad", BotPlanItem::Ad},
                                                                        {"revive", BotPlanItem::Revive},
                                                                        {"menu", BotPlanItem::Menu},
                                                                        {"restart", BotPlanItem::Restart}}};
}  // namespace

const char* BotPlan::Name(BotPlanItem item) {
    for (const auto& [name, value] : kItems)
        if (value == item) return name;
    return "?";
}

std::vector<std::string> BotPlan::Names() const {
    std::vector<std::string> names;
    for (BotPlanItem item : items) names.emplace_back(Name(item));
    return names;
}

// Words must match exactly: case counts and spaces are not trimmed, so "win, ad" fails on " ad".
// Repeated words are kept, each as an item of its own.
std::optional<BotPlan> BotPlan::Parse(std::string_view text, std::string& error) {
    BotPlan plan;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string_view word = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        bool known = false;
        for (const auto& [name, value] : kItems)
            if (word == name) {
                plan.items.push_back(value);
                known = true;
            }
        if (!known) {
            error = word.empty() ? std::string("an item is empty (items: win, ad, revive, menu, restart)")
                                 : "'" + std::string(word) + "' is not a plan item (win, ad, revive, menu, restart)";
            return std::nullopt;
        }
        if (comma == std::string_view::npos) break;
        // For "win,menu" the comma is at 3, so the next word starts at 4 and runs to the end. For
        // "win," the start equals the length, which substr allows; the word is empty and the plan
        // is refused.
        start = comma + 1;
    }
    return plan;
}

}  // namespace Game::Flow
