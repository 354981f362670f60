#pragma once

// The record encoding of stored player data: indented JSON; null members left
// out; a "$type" member ("Full.Type.Name, Module") only where a member's
// actual class differs from its declared type; reactive values as
// {"HasValue": true, "Value": ...}; read-only lists and objects filled in
// place; unknown members ignored; absent members keep the record's defaults.
//
// C++ has no reflection, so each record declares its members once:
//
//   struct BonusTime {
//       float AddPercentes = 0;
//       int64_t EndTime = 0;
//       template <typename S> static void Describe(S& s) {
//           s.Member("AddPercentes", &BonusTime::AddPercentes);
//           s.Member("EndTime", &BonusTime::EndTime);
//       }
//   };
//
// and one encoder and one decoder serve every record. Polymorphic members are
// held as std::shared_ptr<Base> and their classes are registered with
// RecordTypes::Register<Concrete, Base>(fullName, moduleName).

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/OutsideText.h"
#include "engine/core/Reactive.h"

namespace Movra::Storage {

using Json = nlohmann::ordered_json;

// A record that could not be decoded: what went wrong and where ("$.Items[0].Value").
class DecodeError : public std::runtime_error {
public:
    DecodeError(const std::string& message, std::string path)
        : std::runtime_error(message), m_path(std::move(path)) {}
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// ReadOnly: a property without a setter (objects and lists filled in place,
// plain values ignored when read). WriteOnly: a mirror of another member,
// written for readers of the text but never read back, so it cannot disagree
// with what it mirrors.
enum class Access { ReadWrite, ReadOnly, WriteOnly };

template <typename R>
class RecordSchema;

template <typename T>
concept DescribedRecord = requires(RecordSchema<T>& schema) { T::Describe(schema); };

// ---- polymorphic classes -----------------------------------------------------

class RecordTypes {
public:
    struct Entry {
        std::string tag;  // "Full.Type.Name, Module"
        std::type_index type = typeid(void);
        std::type_index base = typeid(void);
        // Encodes the members of an object whose most-derived class is this one.
        std::function<void(const void*, Json&)> encode;
        // Makes a new object of this class from JSON; the pointer is to its Base part.
        std::function<std::shared_ptr<void>(const Json&, const std::string&)> createDecoded;
    };

    template <typename Concrete, typename Base>
    static void Register(std::string fullName, std::string moduleName);

    static const Entry* FindByType(std::type_index type);
    static const Entry* FindByTag(const std::string& tag);

private:
    static std::vector<Entry>& Entries();
};

// ---- value codecs --------------------------------------------------------------

template <typename T, typename Enable = void>
struct Codec;

// Encode answers false when the member is left out (null).
template <typename T>
bool EncodeValue(const T& value, Json& out);
template <typename T>
void DecodeValue(T& value, const Json& in, const std::string& path);
// Whether a read-only member of this type is filled in place (objects and
// lists) rather than ignored (plain values).
template <typename T>
constexpr bool kFilledInPlace = Codec<T>::kObjectLike;

[[noreturn]] void ThrowWrongKind(const Json& in, const char* expected, const std::string& path);

template <>
struct Codec<bool> {
    static constexpr bool kObjectLike = false;
    static bool Encode(const bool& v, Json& out) { out = v; return true; }
    static void Decode(bool& v, const Json& in, const std::string& path) {
        if (!in.is_boolean()) ThrowWrongKind(in, "a boolean", path);
        v = in.get<bool>();
    }
};

template <typename T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr bool kObjectLike = false;
    static bool Encode(const T& v, Json& out) { out = v; return true; }
    static void Decode(T& v, const Json& in, const std::string& path) {
        if (in.is_number_integer()) {
            if constexpr (std::is_signed_v<T>) {
                auto wide = in.get<int64_t>();
                if (in.is_number_unsigned() && in.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
                    ThrowWrongKind(in, "an integer in range", path);
                if (wide < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                    wide > static_cast<int64_t>(std::numeric_limits<T>::max()))
                    ThrowWrongKind(in, "an integer in range", path);
                v = static_cast<T>(wide);
            } else {
                if (!in.is_number_unsigned()) ThrowWrongKind(in, "a non-negative integer", path);
                auto wide = in.get<uint64_t>();
                if (wide > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                    ThrowWrongKind(in, "an integer in range", path);
                v = static_cast<T>(wide);
            }
            return;
        }
        ThrowWrongKind(in, "an integer", path);
    }
};

template <typename T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr bool kObjectLike = false;
    static bool Encode(const T& v, Json& out) {
        out = static_cast<double>(v);
        return true;
    }
    static void Decode(T& v, const Json& in, const std::string& path) {
        if (!in.is_number()) ThrowWrongKind(in, "a number", path);
        v = static_cast<T>(in.get<double>());
    }
};

template <>
struct Codec<std::string> {
    static constexpr bool kObjectLike = false;
    static bool Encode(const std::string& v, Json& out) { out = v; return true; }
    static void Decode(std::string& v, const Json& in, const std::string& path) {
        if (!in.is_string()) ThrowWrongKind(in, "a string", path);
        v = in.get<std::string>();
    }
};

template <typename T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static constexpr bool kObjectLike = false;
    using U = std::underlying_type_t<T>;
    static bool Encode(const T& v, Json& out) { return Codec<U>::Encode(static_cast<U>(v), out); }
    static void Decode(T& v, const Json& in, const std::string& path) {
        U raw{};
        Codec<U>::Decode(raw, in, path);
        v = static_cast<T>(raw);
    }
};

// A value that may be null: null is left out when writing.
template <typename T>
struct Codec<std::optional<T>> {
    static constexpr bool kObjectLike = false;
    static bool Encode(const std::optional<T>& v, Json& out) { return v && EncodeValue(*v, out); }
    static void Decode(std::optional<T>& v, const Json& in, const std::string& path) {
        if (in.is_null()) {
            v.reset();
            return;
        }
        T value{};
        DecodeValue(value, in, path);
        v = std::move(value);
    }
};

template <>
struct Codec<Engine::Vector3> {
    static constexpr bool kObjectLike = false;
    static bool Encode(const Engine::Vector3& v, Json& out) {
        out = Json{{"x", v.x}, {"y", v.y}, {"z", v.z}};
        return true;
    }
    static void Decode(Engine::Vector3& v, const Json& in, const std::string& path) {
        if (!in.is_object()) ThrowWrongKind(in, "an object", path);
        if (in.contains("x")) DecodeValue(v.x, in["x"], path + ".x");
        if (in.contains("y")) DecodeValue(v.y, in["y"], path + ".y");
        if (in.contains("z")) DecodeValue(v.z, in["z"], path + ".z");
    }
};

template <typename T>
struct Codec<Engine::ReactiveProperty<T>> {
    static constexpr bool kObjectLike = true;
    static bool Encode(const Engine::ReactiveProperty<T>& v, Json& out) {
        out = Json::object();
        out["HasValue"] = true;
        Json value;
        if (EncodeValue(v.Value(), value)) out["Value"] = std::move(value);
        return true;
    }
    // Sets the existing property's value, which notifies its subscribers.
    static void Decode(Engine::ReactiveProperty<T>& v, const Json& in, const std::string& path) {
        if (in.is_null()) return;
        if (!in.is_object()) ThrowWrongKind(in, "an object with a \"Value\"", path);
        auto it = in.find("Value");
        if (it == in.end()) return;
        T value{};
        DecodeValue(value, *it, path + ".Value");
        v.SetValue(value);
    }
};

template <typename T>
struct Codec<std::vector<T>> {
    static constexpr bool kObjectLike = true;
    static bool Encode(const std::vector<T>& list, Json& out) {
        out = Json::array();
        for (const auto& item : list) {
            Json element;
            if (!EncodeValue(item, element)) element = nullptr;
            out.push_back(std::move(element));
        }
        return true;
    }
    // Appends to the list it is given: callers clear it when replacing.
    static void Decode(std::vector<T>& list, const Json& in, const std::string& path) {
        if (in.is_null()) return;
        if (!in.is_array()) ThrowWrongKind(in, "a list", path);
        for (size_t i = 0; i < in.size(); ++i) {
            T item{};
            DecodeValue(item, in[i], path + "[" + std::to_string(i) + "]");
            list.push_back(std::move(item));
        }
    }
};

// A record held by pointer: polymorphic when its class is registered.
template <typename T>
struct Codec<std::shared_ptr<T>> {
    static constexpr bool kObjectLike = true;
    static bool Encode(const std::shared_ptr<T>& v, Json& out);
    static void Decode(std::shared_ptr<T>& v, const Json& in, const std::string& path);
};

// ---- records -------------------------------------------------------------------

template <typename R>
class RecordSchema {
public:
    struct MemberInfo {
        const char* name;
        std::function<bool(const R&, Json&)> encode;
        std::function<void(R&, const Json&, const std::string&)> decode;
    };

    template <typename Owner, typename M>
        requires std::is_base_of_v<Owner, R>
    void Member(const char* name, M Owner::*member, Access access = Access::ReadWrite) {
        MemberInfo info;
        info.name = name;
        info.encode = [member](const R& record, Json& out) {
            return EncodeValue(static_cast<const Owner&>(record).*member, out);
        };
        if (access == Access::WriteOnly || (access == Access::ReadOnly && !kFilledInPlace<M>)) {
            info.decode = nullptr;  // a plain read-only value is written, never read back
        } else if constexpr (std::is_copy_assignable_v<M> && std::is_default_constructible_v<M>) {
            if (access == Access::ReadOnly) {
                info.decode = [member](R& record, const Json& in, const std::string& path) {
                    DecodeValue(static_cast<Owner&>(record).*member, in, path);  // filled in place
                };
            } else {
                info.decode = [member](R& record, const Json& in, const std::string& path) {
                    M fresh{};
                    DecodeValue(fresh, in, path);
                    static_cast<Owner&>(record).*member = std::move(fresh);
                };
            }
        } else {
            // Not assignable (a reactive value): always filled in place.
            info.decode = [member](R& record, const Json& in, const std::string& path) {
                DecodeValue(static_cast<Owner&>(record).*member, in, path);
            };
        }
        m_members.push_back(std::move(info));
    }

    // A property read through a getter and written through a setter (a
    // setter with side effects, such as mirroring into a reactive value).
    template <typename Owner, typename V>
        requires std::is_base_of_v<Owner, R>
    void Property(const char* name, V (Owner::*getter)() const, void (Owner::*setter)(V)) {
        MemberInfo info;
        info.name = name;
        info.encode = [getter](const R& record, Json& out) {
            return EncodeValue((static_cast<const Owner&>(record).*getter)(), out);
        };
        info.decode = [setter](R& record, const Json& in, const std::string& path) {
            std::decay_t<V> value{};
            DecodeValue(value, in, path);
            (static_cast<Owner&>(record).*setter)(value);
        };
        m_members.push_back(std::move(info));
    }

    const std::vector<MemberInfo>& Members() const { return m_members; }

    static const RecordSchema& Get() {
        static const RecordSchema schema = [] {
            RecordSchema s;
            R::Describe(s);
            return s;
        }();
        return schema;
    }

private:
    std::vector<MemberInfo> m_members;
};

template <DescribedRecord R>
void EncodeRecord(const R& record, Json& out) {
    if (!out.is_object()) out = Json::object();
    for (const auto& member : RecordSchema<R>::Get().Members()) {
        Json value;
        if (member.encode(record, value)) out[member.name] = std::move(value);
    }
}

template <DescribedRecord R>
void DecodeRecord(R& record, const Json& in, const std::string& path) {
    if (!in.is_object()) ThrowWrongKind(in, "an object", path);
    for (const auto& member : RecordSchema<R>::Get().Members()) {
        if (!member.decode) continue;
        auto it = in.find(member.name);
        if (it == in.end()) continue;  // absent: the constructor's default stays
        member.decode(record, *it, path + "." + member.name);
    }
}

template <typename T>
struct Codec<T, std::enable_if_t<DescribedRecord<T>>> {
    static constexpr bool kObjectLike = true;
    static bool Encode(const T& v, Json& out) {
        EncodeRecord(v, out);
        return true;
    }
    static void Decode(T& v, const Json& in, const std::string& path) {
        if (in.is_null()) return;
        DecodeRecord(v, in, path);
    }
};

template <typename T>
bool EncodeValue(const T& value, Json& out) {
    return Codec<T>::Encode(value, out);
}

template <typename T>
void DecodeValue(T& value, const Json& in, const std::string& path) {
    Codec<T>::Decode(value, in, path);
}

template <typename Concrete, typename Base>
void RecordTypes::Register(std::string fullName, std::string moduleName) {
    static_assert(std::is_base_of_v<Base, Concrete>);
    if (FindByType(typeid(Concrete))) return;
    Entry entry;
    entry.tag = fullName + ", " + moduleName;
    entry.type = typeid(Concrete);
    entry.base = typeid(Base);
    entry.encode = [](const void* object, Json& out) { EncodeRecord(*static_cast<const Concrete*>(object), out); };
    entry.createDecoded = [](const Json& in, const std::string& path) {
        auto made = std::make_shared<Concrete>();
        DecodeRecord(*made, in, path);
        std::shared_ptr<Base> asBase = made;
        return std::shared_ptr<void>(asBase, static_cast<void*>(asBase.get()));
    };
    Entries().push_back(std::move(entry));
}

template <typename T>
bool Codec<std::shared_ptr<T>>::Encode(const std::shared_ptr<T>& v, Json& out) {
    if (!v) return false;
    const std::type_index actual = typeid(*v);
    if (actual == std::type_index(typeid(T))) {
        if constexpr (DescribedRecord<T>) {
            EncodeRecord(*v, out);
            return true;
        }
    }
    if constexpr (std::is_polymorphic_v<T>) {
        const RecordTypes::Entry* entry = RecordTypes::FindByType(actual);
        if (!entry) throw std::logic_error(std::string("record class not registered: ") + actual.name());
        out = Json::object();
        out["$type"] = entry->tag;  // first member
        // The concrete class's encoder works on the most-derived object.
        entry->encode(dynamic_cast<const void*>(v.get()), out);
        return true;
    } else {
        return false;
    }
}

template <typename T>
void Codec<std::shared_ptr<T>>::Decode(std::shared_ptr<T>& v, const Json& in, const std::string& path) {
    if (in.is_null()) {
        v.reset();
        return;
    }
    if (!in.is_object()) ThrowWrongKind(in, "an object", path);
    auto tag = in.find("$type");
    if (tag == in.end()) {
        if constexpr (DescribedRecord<T> && !std::is_abstract_v<T>) {
            auto made = std::make_shared<T>();
            DecodeRecord(*made, in, path);
            v = std::move(made);
            return;
        } else {
            throw DecodeError("Could not create an instance of the declared type: no \"$type\" given", path);
        }
    }
    if (!tag->is_string()) ThrowWrongKind(*tag, "a type name", path + ".$type");
    const RecordTypes::Entry* entry = RecordTypes::FindByTag(tag->get<std::string>());
    if (!entry) throw DecodeError("Could not load type '" + Engine::Excerpt(tag->get<std::string>()) + "'", path + ".$type");
    if (entry->base != std::type_index(typeid(T)))
        throw DecodeError("Type '" + entry->tag + "' does not fit this member", path + ".$type");
    v = std::static_pointer_cast<T>(entry->createDecoded(in, path));
}

}  // namespace Movra::Storage
