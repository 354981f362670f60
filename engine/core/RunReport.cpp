/*
 * Reads and writes values in one JSON tree by slash-separated path. Set, Append and Section go
 * through At, which builds the path as it walks, while Find walks it and changes nothing.
 */
#include "engine/core/RunReport.h"

namespace Engine {

nlohmann::json& RunReport::At(std::string_view path) {
    nlohmann::json* node = &m_root;
    while (true) {
        if (!node->is_object()) *node = nlohmann::json::object();
        const size_t slash = path.find('/');
        // Indexing a missing key adds a null value, which the next pass turns into an object or
        // the caller fills.
        nlohmann::json& child = (*node)[std::string(path.substr(0, slash))];
        if (slash == std::string_view::npos) return child;
        node = &child;
        path.remove_prefix(slash + 1);
    }
}

void RunReport::Set(std::string_view path, nlohmann::json value) { At(path) = std::move(value); }

void RunReport::Append(std::string_view path, nlohmann::json value) {
    nlohmann::json& list = At(path);
    if (!list.is_array()) list = nlohmann::json::array();
    list.push_back(std::move(value));
}

nlohmann::json& RunReport::Section(std::string_view path) {
    nlohmann::json& section = At(path);
    if (!section.is_object()) section = nlohmann::json::object();
    return section;
}

const nlohmann::json* RunReport::Find(std::string_view path) const {
    const nlohmann::json* node = &m_root;
    while (true) {
        // A plain value in the middle of the path ends the search, just like a missing key.
        if (!node->is_object()) return nullptr;
        const size_t slash = path.find('/');
        auto it = node->find(std::string(path.substr(0, slash)));
        if (it == node->end()) return nullptr;
        if (slash == std::string_view::npos) return &*it;
        node = &*it;
        path.remove_prefix(slash + 1);
    }
}

}  // namespace Engine
