/*
 * Keeps a table of marked fields for each configuration type and uses it to read and write those
 * fields by remote key. Declarations fill the tables; RemoteConfig's methods then pass their
 * dynamic type to Walk, so a derived object's own fields are found through the base class.
 */
#include "framework/analytics/RemoteConfig.h"

#include <map>

#include "engine/core/Log.h"

namespace Movra::Core::Analytics {

namespace {
std::map<std::type_index, RemoteFields::Table>& Tables() {
    // Built on first use, so declarations made during static initialization can use it. Map nodes
    // do not move, so a Table pointer held by a declaration survives later insertions.
    static std::map<std::type_index, RemoteFields::Table> tables;
    return tables;
}
}  // namespace

// Resets the table in place, which invalidates field pointers that Walk returned for this type
// earlier.
RemoteFields::Table& RemoteFields::Declare(std::type_index type) {
    Table& table = Tables()[type];
    table = Table{};  // declaring again starts over (tests declare inside cases)
    return table;
}

const RemoteFields::Table* RemoteFields::Find(std::type_index type) {
    auto it = Tables().find(type);
    return it == Tables().end() ? nullptr : &it->second;
}

std::vector<const RemoteFieldBinding*> RemoteFields::Walk(std::type_index type) {
    std::vector<const Table*> chain;
    // Goes from the derived type upwards and stops at the first undeclared type; the default
    // baseType, void, ends it in the usual case.
    for (const Table* table = Find(type); table; table = Find(table->baseType)) {
        chain.push_back(table);
        if (chain.size() > 32) break;  // a declaration naming itself as base
    }
    std::vector<const RemoteFieldBinding*> out;
    // Reversed to put base fields first: a chain of Derived, Base yields Base's fields, then
    // Derived's.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& field : (*it)->fields) out.push_back(&field);
    return out;
}

bool RemoteConfig::SetJsonToConfig(std::string_view fieldName, std::string_view value) {
    bool changed = false;
    for (const RemoteFieldBinding* field : RemoteFields::Walk(typeid(*this))) {
        if (field->marker->Name() != fieldName) continue;
        std::any parsed;
        if (!field->marker->TryParse(value, parsed)) {
            std::string reason;
            if (auto* json = dynamic_cast<const RemoteJSONField*>(field->marker.get())) reason = ": " + json->LastError();
            Engine::Log::Warning("Remote value '{}' of {} does not parse{}; the field keeps its value", fieldName,
                                 DisplayName().empty() ? ConfigType() : DisplayName(), reason);
            // Goes on rather than returning, since several fields may share a key and another
            // marker may still parse the text.
            continue;
        }
        field->store(*this, parsed);
        // Means a value was stored, even if it equals the old one.
        changed = true;
    }
    return changed;
}

std::string RemoteConfig::GetConfigJson() const {
    std::string out;
    for (const RemoteFieldBinding* field : RemoteFields::Walk(typeid(*this)))
        out += field->marker->Name() + " - " + field->toJson(*this).dump() + " \n";
    return out;
}

nlohmann::json RemoteConfig::GetConfigObject() const {
    nlohmann::json out = nlohmann::json::object();
    for (const RemoteFieldBinding* field : RemoteFields::Walk(typeid(*this)))
        out[field->marker->Name()] = field->toJson(*this);
    return out;
}

}  // namespace Movra::Core::Analytics
