#pragma once

#include <nlohmann/json.hpp>

#include <any>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <fmt/format.h>

#include "engine/scene/ConfigAsset.h"
#include "framework/analytics/RemoteField.h"

namespace Movra::Core::Analytics {

class RemoteConfig;

// One marked field of a configuration class: its marker, how a parsed value
// is stored, and how the current value is written as JSON.
struct RemoteFieldBinding {
    std::shared_ptr<const RemoteField> marker;
    std::function<void(RemoteConfig& config, const std::any& value)> store;
    std::function<nlohmann::json(const RemoteConfig& config)> toJson;
};

// The marked fields of every declared configuration class (with its declared
// base, whose fields come first).
class RemoteFields {
public:
    struct Table {
        std::vector<RemoteFieldBinding> fields;
        std::type_index baseType = typeid(void);
    };
    static Table& Declare(std::type_index type);
    static const Table* Find(std::type_index type);
    // The fields of `type` and its declared bases, base fields first.
    static std::vector<const RemoteFieldBinding*> Walk(std::type_index type);
};

// Base of configuration assets whose marked fields can be replaced by remote
// text values under their keys.
class RemoteConfig : public Engine::ConfigAsset {
public:
    // Parses `value` with every marked field whose key equals `fieldName`
    // (exact comparison) and stores what parses; a field whose text does not
    // parse keeps its value (a warning says why). Answers whether any field
    // took the value.
    bool SetJsonToConfig(std::string_view fieldName, std::string_view value);
    // "key - <JSON of the current value> \n" for every marked field, in
    // declaration order (debugging and the run report).
    std::string GetConfigJson() const;
    // The same pairs as a JSON object.
    nlohmann::json GetConfigObject() const;
};

namespace Detail {

template <typename M>
nlohmann::json RemoteValueToJson(const M& value) {
    if constexpr (std::is_floating_point_v<M>) {
        // The shortest text that reads back the same float (0.1, not 0.100000001).
        if (!std::isfinite(value)) return nullptr;
        return nlohmann::json::parse(fmt::format("{}", value));
    } else {
        return nlohmann::json(value);  // records supply to_json
    }
}

}  // namespace Detail

// Declares a configuration class once, for the asset reader and the remote
// fields together:
//   RemoteConfigDeclaration<GameCoreAnalyticsConfig>("Movra.GameCore.Main.GameCoreAnalyticsConfig")
//       .Field("SendEventGameStart", &GameCoreAnalyticsConfig::SendEventGameStart,
//              RemoteBoolField("send_event_game_start"));
// A marker's parsed type must fit the field: booleans take the boolean or the
// integer marker (0 is false, any other integer true), integers the integer
// marker, floats the float marker; the JSON marker reads into the field's type.
template <typename T>
    requires std::is_base_of_v<RemoteConfig, T>
class RemoteConfigDeclaration : public Engine::ConfigDeclaration<T> {
public:
    explicit RemoteConfigDeclaration(std::string name) : Engine::ConfigDeclaration<T>(std::move(name)) {
        m_table = &RemoteFields::Declare(typeid(T));
    }

    template <typename M, typename C>
    RemoteConfigDeclaration& Field(std::string name, M C::*member) {
        Engine::ConfigDeclaration<T>::Field(std::move(name), member);
        return *this;
    }
    template <typename M, typename C, typename Marker>
        requires std::is_base_of_v<RemoteField, Marker>
    RemoteConfigDeclaration& Field(std::string name, M C::*member, Marker marker) {
        Engine::ConfigDeclaration<T>::Field(std::move(name), member);
        return Remote(member, std::move(marker));
    }
    // A marked field the asset file does not carry.
    template <typename M, typename C, typename Marker>
        requires std::is_base_of_v<RemoteField, Marker>
    RemoteConfigDeclaration& Remote(M C::*member, Marker marker) {
        static_assert(std::is_base_of_v<C, T>);
        RemoteFieldBinding binding;
        if constexpr (std::is_same_v<Marker, RemoteJSONField>) marker.template SetObjectType<M>();
        binding.marker = std::make_shared<Marker>(std::move(marker));
        binding.store = [member](RemoteConfig& config, const std::any& value) {
            M& field = dynamic_cast<T&>(config).*member;
            if constexpr (std::is_same_v<Marker, RemoteBoolField>) {
                static_assert(std::is_same_v<M, bool>, "the boolean marker needs a bool field");
                field = std::any_cast<bool>(value);
            } else if constexpr (std::is_same_v<Marker, RemoteIntField>) {
                static_assert(std::is_same_v<M, bool> || std::is_same_v<M, int32_t>,
                              "the integer marker needs an int32_t or bool field");
                if constexpr (std::is_same_v<M, bool>) field = std::any_cast<int32_t>(value) != 0;
                else field = std::any_cast<int32_t>(value);
            } else if constexpr (std::is_same_v<Marker, RemoteFloatField>) {
                static_assert(std::is_floating_point_v<M>, "the float marker needs a floating-point field");
                field = static_cast<M>(std::any_cast<float>(value));
            } else {
                field = std::any_cast<const M&>(value);
            }
        };
        binding.toJson = [member](const RemoteConfig& config) {
            return Detail::RemoteValueToJson(dynamic_cast<const T&>(config).*member);
        };
        m_table->fields.push_back(std::move(binding));
        return *this;
    }
    template <typename B>
    RemoteConfigDeclaration& Base() {
        Engine::ConfigDeclaration<T>::template Base<B>();
        m_table->baseType = typeid(B);
        return *this;
    }

private:
    RemoteFields::Table* m_table;
};

}  // namespace Movra::Core::Analytics
