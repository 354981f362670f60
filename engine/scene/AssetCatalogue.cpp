/*
 * Reads a JSON list of assets into an index that can be searched by id, address, path or label.
 * LoadFile and LoadText both parse into a document and hand it to LoadJson, which checks the shape
 * of each entry and passes it to Add. Add checks the values and is the one place where entries and
 * lookup maps grow, so they stay in step. Refusals become lines in m_problems, which gathers over
 * all loads.
 */
#include "engine/scene/AssetCatalogue.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/core/OutsideText.h"
#include "engine/scene/Asset.h"
#include "engine/scene/JsonFile.h"

namespace Engine {

// Upper case is refused, so an id has one spelling and plain string comparison finds duplicates.
bool IsValidAssetId(std::string_view id) {
    if (id.size() != 32) return false;
    return std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Judges the text alone, so the file need not exist. `reason` is written only when the answer is
// false.
bool IsSafeAssetPath(std::string_view path, std::string& reason) {
    if (path.empty()) {
        reason = "the path is empty";
        return false;
    }
    // A colon is refused anywhere in the path, which also covers drive prefixes such as "C:".
    if (path.front() == '/' || path.find(':') != std::string_view::npos) {
        reason = fmt::format("the path '{}' is absolute", Excerpt(path));
        return false;
    }
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
        reason = fmt::format("the path '{}' has a forbidden character", Excerpt(path));
        return false;
    }
    size_t start = 0;
    // The `<=` lets a trailing slash count as an empty last segment: for "a/" start becomes 2,
    // equal to the size, and the path is refused. "a//b" and "a/../b" fail at their second
    // segment.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view segment = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (segment.empty() || segment == "." || segment == "..") {
            reason = fmt::format("the path '{}' leaves the assets folder or has an empty segment", Excerpt(path));
            return false;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

bool AssetLocation::HasLabel(std::string_view label) const {
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

bool AssetCatalogue::LoadFile(const std::filesystem::path& file, std::string_view displayName) {
    nlohmann::json doc;
    std::string error;
    if (!ReadJsonFile(file, doc, error)) {
        m_problems.push_back(fmt::format("{}: {}", displayName, error));
        return false;
    }
    return LoadJson(doc, displayName);
}

bool AssetCatalogue::LoadText(std::string_view text, std::string_view displayName) {
    nlohmann::json doc;
    std::string error;
    if (!ParseJsonText(text, doc, error)) {
        m_problems.push_back(fmt::format("{}: {}", displayName, error));
        return false;
    }
    return LoadJson(doc, displayName);
}

// False means that the document or at least one entry was refused; the good entries are still
// added. Unknown keys are reported without changing the result.
bool AssetCatalogue::LoadJson(const nlohmann::json& doc, std::string_view displayName) {
    if (!doc.is_object() || !doc.contains("assets") || !doc["assets"].is_array()) {
        m_problems.push_back(fmt::format("{}: expected an object with an \"assets\" list", displayName));
        return false;
    }
    for (const auto& [key, value] : doc.items()) {
        (void)value;
        if (key != "assets" && key != "comment")
            m_problems.push_back(fmt::format("{}: unknown key '{}'", displayName, Excerpt(key)));
    }
    const auto& list = doc["assets"];
    bool ok = true;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& e = list[i];
        std::string where = fmt::format("{}: entry {}", displayName, i);
        if (!e.is_object()) {
            m_problems.push_back(where + ": expected an object");
            ok = false;
            continue;
        }
        AssetLocation location;
        bool entryOk = true;
        // Clears entryOk instead of returning, so one load reports every missing or mistyped field
        // of an entry.
        auto text = [&](const char* key, std::string& out) {
            if (!e.contains(key)) {
                m_problems.push_back(fmt::format("{}: missing \"{}\"", where, key));
                entryOk = false;
            } else if (!e[key].is_string()) {
                m_problems.push_back(fmt::format("{}: \"{}\" must be a string", where, key));
                entryOk = false;
            } else {
                out = e[key].get<std::string>();
            }
        };
        text("id", location.id);
        text("address", location.address);
        text("kind", location.kind);
        text("path", location.path);
        // Labels are optional and an empty list is accepted, but one element that is not a string
        // refuses the whole entry.
        if (e.contains("labels")) {
            const auto& labels = e["labels"];
            if (!labels.is_array() || !std::all_of(labels.begin(), labels.end(), [](const auto& l) { return l.is_string(); })) {
                m_problems.push_back(where + ": \"labels\" must be a list of strings");
                entryOk = false;
            } else {
                for (const auto& l : labels) location.labels.push_back(l.get<std::string>());
            }
        }
        for (const auto& [key, value] : e.items()) {
            (void)value;
            if (key != "id" && key != "address" && key != "kind" && key != "path" && key != "labels" && key != "comment")
                m_problems.push_back(fmt::format("{}: unknown key '{}'", where, Excerpt(key)));
        }
        if (!entryOk) {
            ok = false;
            continue;
        }
        if (!Add(std::move(location), displayName)) ok = false;
    }
    return ok;
}

// Nothing is stored until every check has passed, so a refused entry leaves no trace in the maps.
// On a duplicate id or address the earlier entry stays.
bool AssetCatalogue::Add(AssetLocation location, std::string_view displayName) {
    std::string where = fmt::format("{}: asset '{}'", displayName, location.address);
    std::string reason;
    if (!IsValidAssetId(location.id)) {
        m_problems.push_back(fmt::format("{}: id '{}' is not 32 lowercase hexadecimal characters", where, Excerpt(location.id)));
        return false;
    }
    if (location.address.empty()) {
        m_problems.push_back(fmt::format("{}: empty address", where));
        return false;
    }
    if (location.kind.empty()) {
        m_problems.push_back(fmt::format("{}: empty kind", where));
        return false;
    }
    if (!IsSafeAssetPath(location.path, reason)) {
        m_problems.push_back(fmt::format("{}: {}", where, reason));
        return false;
    }
    if (FindById(location.id)) {
        m_problems.push_back(fmt::format("{}: duplicate id '{}'", where, location.id));
        return false;
    }
    if (FindByAddress(location.address)) {
        m_problems.push_back(fmt::format("{}: duplicate address", where));
        return false;
    }
    // The maps hold positions rather than pointers, because push_back may move the entries. For
    // the same reason, pointers handed out by the Find methods are good only until the next
    // successful Add.
    size_t index = m_entries.size();
    m_byId[location.id] = index;
    m_byAddress[location.address] = index;
    // Paths may repeat, unlike ids and addresses. emplace leaves an existing key alone, so
    // FindByPath answers the first entry with that path.
    m_byPath.emplace(location.path, index);
    // Moved last, since the maps above still copy their keys from `location`.
    m_entries.push_back(std::move(location));
    return true;
}

namespace {
// The maps are keyed by std::string without view lookup, so the key is copied for each search. An
// unknown key gives null.
template <typename Map>
const AssetLocation* Lookup(const Map& map, const std::vector<AssetLocation>& entries, std::string_view key) {
    auto it = map.find(std::string(key));
    return it == map.end() ? nullptr : &entries[it->second];
}
}  // namespace

const AssetLocation* AssetCatalogue::FindById(std::string_view id) const { return Lookup(m_byId, m_entries, id); }
const AssetLocation* AssetCatalogue::FindByAddress(std::string_view address) const {
    return Lookup(m_byAddress, m_entries, address);
}
const AssetLocation* AssetCatalogue::FindByPath(std::string_view path) const { return Lookup(m_byPath, m_entries, path); }

// Scans all entries, as labels have no map of their own. The pointers lead into m_entries and
// follow the same lifetime rule as those of the other Find methods.
std::vector<const AssetLocation*> AssetCatalogue::FindByLabel(std::string_view label) const {
    std::vector<const AssetLocation*> out;
    for (const auto& e : m_entries)
        if (e.HasLabel(label)) out.push_back(&e);
    return out;
}

}  // namespace Engine
