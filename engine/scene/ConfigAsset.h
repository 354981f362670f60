#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Event.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Fields.h"

namespace Engine {

// Base of configuration assets: JSON documents {"config": "<type name>",
// "fields": {...}} mapped onto a C++ type. A field the document leaves out
// keeps its code default; an unknown field is a warning; a field of the wrong
// type is an error naming file and field, and keeps its default.
class ConfigAsset : public Asset {
public:
    // The declared type name ("Movra.GameCore.GameCoreConfig").
    const std::string& ConfigType() const { return m_configType; }
    void SetConfigType(std::string type) { m_configType = std::move(type); }

private:
    std::string m_configType;
};

// Configuration types by name.
class ConfigRegistry {
public:
    struct Entry {
        std::string name;
        std::function<std::shared_ptr<ConfigAsset>()> create;
        const RecordInfo* fields = nullptr;
    };
    static const Entry* Find(std::string_view name);
    static void Register(Entry entry);
    // Raised for every configuration asset read from a file, after its fields
    // and before anyone receives it (remote values go in here).
    static Event<const std::shared_ptr<ConfigAsset>&>& Loaded();
};

template <typename T>
    requires std::is_base_of_v<ConfigAsset, T> && std::is_default_constructible_v<T>
class ConfigDeclaration : public RecordDeclaration<T, ConfigDeclaration<T>> {
public:
    explicit ConfigDeclaration(std::string name) : RecordDeclaration<T, ConfigDeclaration<T>>(name) {
        ConfigRegistry::Register(ConfigRegistry::Entry{
            std::move(name), [] { return std::shared_ptr<ConfigAsset>(std::make_shared<T>()); }, this->m_info});
    }
};

}  // namespace Engine

// RAGFLIP_CONFIG(GameCoreConfig, "Movra.GameCore.GameCoreConfig").Field("m_winReward", &GameCoreConfig::m_winReward);
#define RAGFLIP_CONFIG(Type, Name) \
    static const auto RAGFLIP_CONCAT(ragflipConfig_, __LINE__) = ::Engine::ConfigDeclaration<Type>(Name)
