#pragma once

// Reading JSON values into C++ fields: the shared machinery of template
// components and configuration assets. A type declares its fields once
// (name -> member); ReadValue converts each JSON value with the member's
// static type and reports a mismatch as an error naming file, place and field.

#include <nlohmann/json.hpp>

#include <cassert>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace Engine {

class Asset;
class Assets;
class Component;
class GameObject;
class Transform;

// Resolves references to objects and components of the template being built.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    // {"object": "<local id>"} or {"path": "A/B"} (relative to the template root; "" is the root).
    // Null with `error` set when it does not resolve.
    virtual GameObject* ResolveObject(const nlohmann::json& value, std::string& error) = 0;
    // {"component": "<local id>"}; null with `error` set when it does not resolve.
    virtual Component* ResolveComponent(const nlohmann::json& value, std::string& error) = 0;
};

// Where a value is read from, and where its problems go.
struct ReadContext {
    std::string file;   // asset path, for messages
    std::string where;  // "object 'Level/Start', component 'Spinner'" (empty for configs)
    std::string field;  // "speed", "items[2].name"
    std::vector<std::string>* errors = nullptr;
    std::vector<std::string>* warnings = nullptr;
    ReferenceResolver* references = nullptr;  // null outside templates
    Assets* assets = nullptr;                 // for asset references; may be null
    bool unknownFieldIsError = true;          // templates: error; configuration assets: warning

    std::string Describe(std::string_view what) const;
    void Error(std::string_view what);
    void Warning(std::string_view what);
    // Records "expected <expected>, got <kind of value>" and answers false.
    bool TypeError(std::string_view expected, const nlohmann::json& value);
};

// "a string", "a number", "an object", ...
std::string JsonKind(const nlohmann::json& value);

// ---- declared record types (components, configuration assets, nested structs) ----

// The numbers a field accepts, stated in its declaration:
//   .Field("mass", &Body::mass).Positive()
// It applies to every number of the value: a scalar, each component of a vector
// or colour, each item of a list or map. Non-finite numbers are refused for
// every field, ranged or not.
struct ValueRange {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool minExclusive = false;
    bool maxExclusive = false;
    bool nonZero = false;
    bool nonZeroVector = false;  // a direction: not every component 0

    bool Accepts(double value) const;
    // "must be > 0", "must be within [0, 1]", "must not be 0", ...
    std::string Describe() const;
};

struct FieldInfo {
    std::string name;
    // Reads the JSON value into the field of `object`, refusing numbers outside
    // `range`; false (and an error) when it cannot. A refused value leaves the field as it was.
    std::function<bool(void* object, const nlohmann::json& value, ReadContext& context, const ValueRange& range)> read;
    ValueRange range;
    bool takesRange = false;  // the value holds numbers
};

// A rule between fields of one record, checked once its fields are read.
struct RecordCheck {
    std::string field;    // the field the message names
    std::string message;  // "must be greater than nearClipPlane"
    std::function<bool(const void* object)> holds;
};

struct RecordInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::vector<FieldInfo> fields;
    std::vector<RecordCheck> checks;
    // The declared base type's fields are read first (a configuration type extending another).
    std::type_index baseType = typeid(void);
    void* (*toBase)(void*) = nullptr;
};

// Every declared record type, by C++ type and by name.
class Records {
public:
    // Declares (or declares again, clearing the fields) the type.
    static RecordInfo& Declare(std::type_index type, std::string name);
    static const RecordInfo* Find(std::type_index type);
    static const RecordInfo* FindByName(std::string_view name);
};

// Reads the fields of a JSON object into `object` (of the declared type `info`).
// A field missing from the JSON keeps its code default; a bad one keeps it too.
// Answers false when any error was recorded.
bool ReadRecord(void* object, const RecordInfo& info, const nlohmann::json& fields, ReadContext& context);

// ---- enumerations -----------------------------------------------------------

// Names of an enumeration's values, so JSON can say "Jetpack" instead of 1.
class EnumNames {
public:
    using Table = std::vector<std::pair<std::string, int64_t>>;
    static void Declare(std::type_index type, Table names);
    static const Table* Find(std::type_index type);
};

template <typename E>
    requires std::is_enum_v<E>
struct EnumDeclaration {
    explicit EnumDeclaration(std::initializer_list<std::pair<const char*, E>> values) {
        EnumNames::Table table;
        for (const auto& [name, value] : values) table.emplace_back(name, static_cast<int64_t>(value));
        EnumNames::Declare(typeid(E), std::move(table));
    }
};

// ---- asset references -------------------------------------------------------

// How a reference names an asset: by its 32-character id, by address, or by
// path under the assets folder.
struct AssetKey {
    enum class By { None, Id, Address, Path };
    By by = By::None;
    std::string value;

    bool IsSet() const { return by != By::None; }
    std::string Describe() const;
    // A string is an id when it is 32 lowercase hex characters, else an address;
    // {"id": ...}, {"address": ...} or {"path": ...} say which; null is no reference.
    static bool FromJson(const nlohmann::json& value, AssetKey& out, std::string& error);
    bool operator==(const AssetKey&) const = default;
};

// A reference to an asset that is not loaded yet (load it through Assets).
template <typename T>
struct AssetRef {
    AssetKey key;
    bool IsSet() const { return key.IsSet(); }
    bool operator==(const AssetRef&) const = default;
};

// ---- value conversion -------------------------------------------------------

namespace Detail {
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <typename T>
struct IsAssetRef : std::false_type {};
template <typename T>
struct IsAssetRef<AssetRef<T>> : std::true_type {};
template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using Target = T;
};
template <typename T>
struct IsStringMap : std::false_type {};
template <typename V, typename C, typename A>
struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type {};

// Whether a value of type T holds numbers a ValueRange can bound.
template <typename T>
constexpr bool TakesRange() {
    if constexpr (std::is_same_v<T, bool> || std::is_enum_v<T>) return false;
    else if constexpr (std::is_arithmetic_v<T>) return true;
    else if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4> ||
                       std::is_same_v<T, Color>)
        return true;
    else if constexpr (IsVector<T>::value) return TakesRange<typename T::value_type>();
    else if constexpr (IsStringMap<T>::value) return TakesRange<typename T::mapped_type>();
    else return false;
}

bool ReadEnum(int64_t& out, std::type_index type, const nlohmann::json& value, ReadContext& context);
bool ReadFloats(float* out, int count, const nlohmann::json& value, ReadContext& context, std::string_view what);
bool ReadColor(Color& out, const nlohmann::json& value, ReadContext& context);
GameObject* ReadObjectRef(const nlohmann::json& value, ReadContext& context, bool& ok);
// The component a reference names: {"component": id}, or the first component
// on the referenced object that `accepts` takes.
Component* ReadComponentRef(const nlohmann::json& value, ReadContext& context, bool& ok,
                            bool (*accepts)(const Component*), std::string_view typeName);
// Loads the referenced asset now (configuration assets holding other assets).
std::shared_ptr<Asset> ReadLoadedAsset(const nlohmann::json& value, ReadContext& context, bool& ok,
                                       bool (*accepts)(const Asset*));
// With an assets folder at hand, the key must name something that exists.
bool CheckAssetKey(const AssetKey& key, ReadContext& context);
bool ReadDeclared(void* out, std::type_index type, const nlohmann::json& value, ReadContext& context);
// A number the range refuses is an error naming it; answers whether it passed.
bool CheckNumber(double value, const ValueRange& range, ReadContext& context);
// Non-finite after the conversion to the field's type (1e39 is finite as a double, not as a float).
bool CheckFinite(double asRead, double asStored, ReadContext& context);

template <typename T>
bool CheckRange(const T& value, const ValueRange& range, ReadContext& context) {
    if constexpr (!TakesRange<T>()) {
        return true;
    } else if constexpr (std::is_arithmetic_v<T>) {
        return CheckNumber(static_cast<double>(value), range, context);
    } else if constexpr (std::is_same_v<T, Color>) {
        const float parts[4] = {value.r, value.g, value.b, value.a};
        bool ok = true;
        for (float p : parts) ok = CheckNumber(p, range, context) && ok;
        return ok;
    } else if constexpr (IsVector<T>::value || IsStringMap<T>::value) {
        bool ok = true;
        const std::string field = context.field;
        size_t i = 0;
        for (const auto& item : value) {
            if constexpr (IsStringMap<T>::value) {
                context.field = field + "." + item.first;
                ok = CheckRange(item.second, range, context) && ok;
            } else {
                context.field = field + "[" + std::to_string(i++) + "]";
                ok = CheckRange(item, range, context) && ok;
            }
        }
        context.field = field;
        return ok;
    } else {
        bool ok = true;
        bool allZero = true;
        for (int i = 0; i < T::length(); ++i) {
            ok = CheckNumber(value[i], range, context) && ok;
            allZero = allZero && value[i] == 0.0f;
        }
        if (range.nonZeroVector && allZero) {
            context.Error("must not be a zero vector");
            ok = false;
        }
        return ok;
    }
}
}  // namespace Detail

template <typename T>
bool ReadValue(T& out, const nlohmann::json& value, ReadContext& context) {
    using nlohmann::json;
    if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) return context.TypeError("a boolean", value);
        out = value.get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        int64_t raw = 0;
        if (!Detail::ReadEnum(raw, typeid(T), value, context)) return false;
        out = static_cast<T>(raw);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        long double v = 0;
        if (value.is_number_unsigned()) v = static_cast<long double>(value.get<uint64_t>());
        else if (value.is_number_integer()) v = static_cast<long double>(value.get<int64_t>());
        else if (value.is_number_float() && std::trunc(value.get<double>()) == value.get<double>())
            v = static_cast<long double>(value.get<double>());
        else return context.TypeError("an integer", value);
        if (v < static_cast<long double>(std::numeric_limits<T>::min()) ||
            v > static_cast<long double>(std::numeric_limits<T>::max())) {
            context.Error("value " + value.dump() + " is out of range");
            return false;
        }
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!value.is_number()) return context.TypeError("a number", value);
        const double read = value.get<double>();
        if (!Detail::CheckFinite(read, static_cast<double>(static_cast<T>(read)), context)) return false;
        out = static_cast<T>(read);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string()) return context.TypeError("a string", value);
        out = value.get<std::string>();
        return true;
    } else if constexpr (std::is_same_v<T, Vector2>) {
        return Detail::ReadFloats(&out.x, 2, value, context, "a list of 2 numbers");
    } else if constexpr (std::is_same_v<T, Vector3>) {
        return Detail::ReadFloats(&out.x, 3, value, context, "a list of 3 numbers");
    } else if constexpr (std::is_same_v<T, Vector4>) {
        return Detail::ReadFloats(&out.x, 4, value, context, "a list of 4 numbers");
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        Vector3 degrees(0.0f);  // written as Euler degrees
        if (!Detail::ReadFloats(&degrees.x, 3, value, context, "a list of 3 angles in degrees")) return false;
        out = Euler(degrees);
        return true;
    } else if constexpr (std::is_same_v<T, Color>) {
        return Detail::ReadColor(out, value, context);
    } else if constexpr (Detail::IsVector<T>::value) {
        if (!value.is_array()) return context.TypeError("a list", value);
        T items;
        items.reserve(value.size());
        bool ok = true;
        const std::string field = context.field;
        for (size_t i = 0; i < value.size(); ++i) {
            context.field = field + "[" + std::to_string(i) + "]";
            typename T::value_type item{};
            if (ReadValue(item, value[i], context)) items.push_back(std::move(item));
            else ok = false;
        }
        context.field = field;
        if (ok) out = std::move(items);
        return ok;
    } else if constexpr (Detail::IsStringMap<T>::value) {
        if (!value.is_object()) return context.TypeError("an object of named values", value);
        T items;
        bool ok = true;
        const std::string field = context.field;
        for (const auto& [name, item] : value.items()) {
            context.field = field + "." + name;
            typename T::mapped_type read{};
            if (ReadValue(read, item, context)) items.emplace(name, std::move(read));
            else ok = false;
        }
        context.field = field;
        if (ok) out = std::move(items);
        return ok;
    } else if constexpr (Detail::IsRef<T>::value) {
        using Target = typename Detail::IsRef<T>::Target;
        bool ok = true;
        if constexpr (std::is_same_v<Target, GameObject>) {
            GameObject* object = Detail::ReadObjectRef(value, context, ok);
            if (ok) out = Ref<GameObject>(object);
        } else {
            static_assert(std::is_base_of_v<Component, Target>, "references name objects or components");
            Component* found = Detail::ReadComponentRef(
                value, context, ok, [](const Component* c) { return dynamic_cast<const Target*>(c) != nullptr; },
                "the referenced component type");
            if (ok) out = Ref<Target>(dynamic_cast<Target*>(found));
        }
        return ok;
    } else if constexpr (Detail::IsAssetRef<T>::value) {
        std::string error;
        AssetKey key;
        if (!AssetKey::FromJson(value, key, error)) {
            context.Error(error);
            return false;
        }
        if (!Detail::CheckAssetKey(key, context)) return false;
        out.key = std::move(key);
        return true;
    } else if constexpr (Detail::IsSharedPtr<T>::value) {
        using Target = typename Detail::IsSharedPtr<T>::Target;
        static_assert(std::is_base_of_v<Asset, Target>, "shared_ptr fields hold loaded assets");
        bool ok = true;
        auto asset = Detail::ReadLoadedAsset(
            value, context, ok, [](const Asset* a) { return dynamic_cast<const Target*>(a) != nullptr; });
        if (ok) out = std::dynamic_pointer_cast<Target>(asset);
        return ok;
    } else {
        static_assert(std::is_class_v<T>, "no JSON conversion for this field type");
        return Detail::ReadDeclared(&out, typeid(T), value, context);
    }
}

// Declares the fields of a type:
//   static const auto decl = Engine::RecordDeclaration<LevelInfoEntry>("LevelInfo")
//       .Field("Name", &LevelInfoEntry::Name).Field("NeedInstantiate", &LevelInfoEntry::NeedInstantiate);
// A field is a public member, or a property set through the type's own setter
// (which keeps its invariants). A range after a field bounds its numbers:
//   .Property("mass", &Rigidbody::Mass, &Rigidbody::SetMass).Positive()
// `Self` is the derived declaration the calls chain on (components, configurations).
template <typename T, typename Self = void>
class RecordDeclaration {
    using Chain = std::conditional_t<std::is_void_v<Self>, RecordDeclaration, Self>;

public:
    explicit RecordDeclaration(std::string name) : m_info(&Records::Declare(typeid(T), std::move(name))) {}

    template <typename M, typename C>
        requires std::is_base_of_v<C, T>
    Chain& Field(std::string name, M C::*member) {
        return Add<M>(std::move(name), [member](void* object, const nlohmann::json& value, ReadContext& context,
                                                const ValueRange& range) {
            M& field = static_cast<T*>(object)->*member;
            if constexpr (Detail::TakesRange<M>()) {
                M read = field;
                if (!ReadValue(read, value, context) || !Detail::CheckRange(read, range, context)) return false;
                field = std::move(read);
                return true;
            } else {
                return ReadValue(field, value, context);
            }
        });
    }

    // A value of type V read through `get` (the starting value, so a partly
    // written record keeps the rest) and stored with `set`; both take the object.
    template <typename V, typename Get, typename Set>
    Chain& Property(std::string name, Get get, Set set) {
        return Add<V>(std::move(name), [get, set](void* object, const nlohmann::json& value, ReadContext& context,
                                                  const ValueRange& range) {
            T& self = *static_cast<T*>(object);
            V read = std::invoke(get, std::as_const(self));
            if (!ReadValue(read, value, context) || !Detail::CheckRange(read, range, context)) return false;
            std::invoke(set, self, std::move(read));
            return true;
        });
    }
    // Write-only: the value starts from V's default.
    template <typename V, typename Set>
    Chain& Property(std::string name, Set set) {
        return Property<V>(std::move(name), [](const T&) { return V{}; }, std::move(set));
    }
    // A getter/setter pair of member functions: V is the setter's argument.
    template <typename R, typename C, typename RS, typename CS, typename A>
        requires std::is_base_of_v<C, T> && std::is_base_of_v<CS, T>
    Chain& Property(std::string name, R (C::*get)() const, RS (CS::*set)(A)) {
        using V = std::remove_cvref_t<A>;
        return Property<V>(
            std::move(name), [get](const T& self) -> V { return (self.*get)(); },
            [set](T& self, V value) { (self.*set)(std::move(value)); });
    }

    // Ranges of the field declared last.
    Chain& Positive() { return InRange({.min = 0.0, .minExclusive = true}); }
    Chain& NonNegative() { return InRange({.min = 0.0}); }
    Chain& NonZero() { return InRange({.nonZero = true}); }
    Chain& NonZeroVector() { return InRange({.nonZeroVector = true}); }
    Chain& AtLeast(double min) { return InRange({.min = min}); }
    Chain& Above(double min) { return InRange({.min = min, .minExclusive = true}); }
    Chain& Between(double min, double max) { return InRange({.min = min, .max = max}); }
    Chain& InRange(const ValueRange& range) {
        assert(!m_info->fields.empty() && m_info->fields.back().takesRange && "a range follows a field holding numbers");
        if (!m_info->fields.empty()) m_info->fields.back().range = range;
        return Self_();
    }

    // A rule between fields: `holds(object)` false reports `message` on `field`.
    template <typename Pred>
    Chain& Check(std::string field, std::string message, Pred holds) {
        m_info->checks.push_back(RecordCheck{std::move(field), std::move(message), [holds](const void* object) {
                                                 return static_cast<bool>(holds(*static_cast<const T*>(object)));
                                             }});
        return Self_();
    }

    // The fields declared for `B` are read too (before this type's).
    template <typename B>
        requires std::is_base_of_v<B, T>
    Chain& Base() {
        m_info->baseType = typeid(B);
        m_info->toBase = [](void* object) -> void* { return static_cast<B*>(static_cast<T*>(object)); };
        return Self_();
    }

    const RecordInfo& Info() const { return *m_info; }

protected:
    RecordInfo* m_info;

private:
    Chain& Self_() { return static_cast<Chain&>(*this); }
    template <typename V, typename Read>
    Chain& Add(std::string name, Read read) {
        m_info->fields.push_back(FieldInfo{std::move(name), std::move(read), ValueRange{}, Detail::TakesRange<V>()});
        return Self_();
    }
};

}  // namespace Engine

#define RAGFLIP_CONCAT_INNER(a, b) a##b
#define RAGFLIP_CONCAT(a, b) RAGFLIP_CONCAT_INNER(a, b)

// Names of an enumeration's values: RAGFLIP_ENUM(EAbilityType, {"None", EAbilityType::None}, ...);
#define RAGFLIP_ENUM(Type, ...) \
    static const ::Engine::EnumDeclaration<Type> RAGFLIP_CONCAT(ragflipEnum_, __LINE__){__VA_ARGS__}

// Fields of a plain struct used inside components or configuration assets:
// RAGFLIP_RECORD(LevelInfo, "LevelInfo").Field("Name", &LevelInfo::Name);
#define RAGFLIP_RECORD(Type, Name) \
    static const auto RAGFLIP_CONCAT(ragflipRecord_, __LINE__) = ::Engine::RecordDeclaration<Type>(Name)
