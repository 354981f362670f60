#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Game::Shop::Data {

// The shop's item categories: hero skins and the jetpack's models.
enum class CategoryType : int32_t { Character = 0, Bonus = 1 };

// "Character", "Bonus"; the number for a value outside the enumeration.
std::string CategoryName(CategoryType category);
// The category a stored or authored name stands for ("Character", or its
// number "0"); none when it names no category.
std::optional<CategoryType> ParseCategory(std::string_view name);

}  // namespace Game::Shop::Data
