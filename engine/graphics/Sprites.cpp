/*
 * Keeps one process-wide table from string keys to shared textures; lookups go to the table first
 * and then to a pluggable resolver, whose answers are stored in the same table as registered
 * entries.
 */
#include "engine/graphics/Sprites.h"

#include <map>

namespace Engine {

namespace {
struct State {
    // The transparent comparator lets find take a string_view without building a std::string for
    // each lookup.
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
    Sprites::Resolver resolver;
};
State& S() {
    static State state;
    return state;
}
}  // namespace

void Sprites::Register(std::string key, std::shared_ptr<Texture> texture) {
    if (key.empty()) return;
    S().textures[std::move(key)] = std::move(texture);
}

void Sprites::Unregister(std::string_view key) {
    auto it = S().textures.find(key);
    if (it != S().textures.end()) S().textures.erase(it);
}

void Sprites::SetResolver(Resolver resolver) { S().resolver = std::move(resolver); }

std::shared_ptr<Texture> Sprites::Find(std::string_view name, std::string_view id) {
    auto& textures = S().textures;
    if (!id.empty())
        if (auto it = textures.find(id); it != textures.end()) return it->second;
    if (!name.empty())
        if (auto it = textures.find(name); it != textures.end()) return it->second;
    // With both keys empty there is nothing to ask for, and calling an empty std::function would
    // throw.
    if ((name.empty() && id.empty()) || !S().resolver) return nullptr;
    auto found = S().resolver(name, id);
    textures[std::string(id.empty() ? name : id)] = found;  // misses too: ask the resolver once
    return found;
}

void Sprites::Clear() {
    S().textures.clear();
    S().resolver = nullptr;
}

}  // namespace Engine
