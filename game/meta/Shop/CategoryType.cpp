/*
 * Converts shop categories to text and back, for authored fields and stored keys.
 */
#include "game/meta/Shop/CategoryType.h"

#include "engine/scene/Fields.h"

namespace Game::Shop::Data {

RAGFLIP_ENUM(CategoryType, {"Character", CategoryType::Character}, {"Bonus", CategoryType::Bonus});

std::string CategoryName(CategoryType category) {
    switch (category) {
        case CategoryType::Character: return "Character";
        case CategoryType::Bonus: return "Bonus";
    }
    // Reached only for a value outside the enumeration: 7 becomes "7", which ParseCategory does
    // not accept.
    return std::to_string(static_cast<int32_t>(category));
}

std::optional<CategoryType> ParseCategory(std::string_view name) {
    // The match is exact, including case: "character" names no category.
    if (name == "Character" || name == "0") return CategoryType::Character;
    if (name == "Bonus" || name == "1") return CategoryType::Bonus;
    return std::nullopt;
}

}  // namespace Game::Shop::Data
