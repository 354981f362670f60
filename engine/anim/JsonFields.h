/*
 * Reads JSON asset files and checks their fields, stopping at the first problem. ReadAssetJson
 * turns a file into a JSON value and reports failure through its return value, while the field
 * helpers work on that value and report failure by throwing AssetError from Fail. Code that uses
 * the field helpers therefore needs a handler for AssetError. The path of the enclosing object
 * travels down as `field`, and Join and Index extend it so that the error names the exact place.
 */
#pragma once

// Private to engine/anim: small helpers that turn a bad field of an asset into
// one error text "<file>: <field>: <problem>".

#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace Engine::AnimDetail {

// Does not derive from std::exception, so a handler for that type lets it pass.
struct AssetError {
    std::string text;
};

[[noreturn]] inline void Fail(const std::string& source, const std::string& field, const std::string& problem) {
    throw AssetError{source + ": " + field + ": " + problem};
}

inline const char* KindOf(const nlohmann::json& j) { return j.type_name(); }

// Rejects fields outside `allowed`, so a misspelt key is an error, not a silent default.
inline void OnlyFields(const nlohmann::json& obj, const std::string& source, const std::string& field,
                       std::initializer_list<std::string_view> allowed) {
    // `obj` must be an object: key() throws a library exception on an array's iterator, so
    // RequireObject belongs before this.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool known = false;
        for (auto name : allowed) known = known || it.key() == name;
        if (!known) Fail(source, field.empty() ? it.key() : field + "." + it.key(), "unknown field");
    }
}

inline const nlohmann::json& RequireObject(const nlohmann::json& j, const std::string& source,
                                           const std::string& field) {
    if (!j.is_object()) Fail(source, field, std::string("expected an object, found ") + KindOf(j));
    return j;
}

// An empty parent stands for the root and adds no dot: "layers[0]" and "name" give
// "layers[0].name", but "" and "name" give "name".
inline std::string Join(const std::string& parent, const std::string& child) {
    return parent.empty() ? child : parent + "." + child;
}

inline std::string Index(const std::string& parent, size_t i) { return parent + "[" + std::to_string(i) + "]"; }

inline std::string GetString(const nlohmann::json& obj, const char* key, const std::string& source,
                             const std::string& field, bool required, std::string fallback = {}) {
    auto it = obj.find(key);
    // Only an absent key takes the fallback; an explicit null counts as present and fails the type
    // check.
    if (it == obj.end()) {
        if (required) Fail(source, Join(field, key), "missing");
        return fallback;
    }
    if (!it->is_string()) Fail(source, Join(field, key), std::string("expected a string, found ") + KindOf(*it));
    return it->get<std::string>();
}

inline float GetNumber(const nlohmann::json& obj, const char* key, const std::string& source,
                       const std::string& field, bool required, float fallback = 0.0f) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        if (required) Fail(source, Join(field, key), "missing");
        return fallback;
    }
    // Integers pass too, so 1 and 1.0 both read as 1.0f.
    if (!it->is_number()) Fail(source, Join(field, key), std::string("expected a number, found ") + KindOf(*it));
    return it->get<float>();
}

inline bool GetBool(const nlohmann::json& obj, const char* key, const std::string& source, const std::string& field,
                    bool fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_boolean()) Fail(source, Join(field, key), std::string("expected true or false, found ") + KindOf(*it));
    return it->get<bool>();
}

// Reads an animation asset file; false with the reason in `error`
// ("<path>: cannot open the file", "<path>: not valid JSON").
inline bool ReadAssetJson(const std::string& path, nlohmann::json& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open the file";
        return false;
    }
    // The false turns off parse exceptions, so bad syntax comes back as a discarded value, which
    // has by then replaced `out`.
    out = nlohmann::json::parse(in, nullptr, false);
    if (out.is_discarded()) {
        error = path + ": not valid JSON";
        return false;
    }
    return true;
}

}  // namespace Engine::AnimDetail
