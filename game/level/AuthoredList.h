/*
 * Keeps authored reference lists in step with the scene tree. FillFromChildren rewrites a list
 * from a search below the owner, while CheckAgainstChildren repeats the same search and reports a
 * difference without touching the list.
 */
#pragma once

#include <fmt/format.h>

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace Game::Level {

// The authoring rule of the level's lists: a list names exactly the
// components of its type below its owner, in tree order.
template <typename T>
void FillFromChildren(const Engine::Component& owner, std::vector<Engine::Ref<T>>& list) {
    auto found = owner.GetGameObject()->template GetComponentsInChildren<T>(true);
    list.assign(found.begin(), found.end());
}

template <typename T>
void CheckAgainstChildren(const Engine::Component& owner, const std::vector<Engine::Ref<T>>& list,
                          const char* field, std::vector<std::string>& problems) {
    auto found = owner.GetGameObject()->template GetComponentsInChildren<T>(true);
    std::vector<T*> authored;
    for (const auto& item : list) authored.push_back(item.Get());
    // Compares length, order and pointers, so a missing, extra, repeated, reordered or empty entry
    // counts as a difference.
    if (authored == found) return;
    auto names = [](const std::vector<T*>& items) {
        // An empty reference prints as 'none', so a list with one lost coin reads 'Level/Coin1',
        // 'none'.
        std::string text;
        for (const T* item : items)
            text += (text.empty() ? "'" : ", '") + (item ? item->GetGameObject()->Path() : std::string("none")) + "'";
        return text;
    };
    problems.push_back(fmt::format("{} [{}] differs from the {} components below it [{}]", field, names(authored),
                                   found.size(), names(found)));
}

}  // namespace Game::Level
