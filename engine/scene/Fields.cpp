/*
 * Converts JSON into C++ objects through tables of declared fields, collecting problems instead of
 * stopping at the first. ReadRecord matches each JSON key to a field, in the type or its declared
 * base, and calls that field's reader; the reader goes through the ReadValue template to the
 * converters under Detail, and a nested struct comes back through ReadDeclared into ReadRecord.
 * One ReadContext travels along the whole path: it carries the file, place and current field name
 * for messages, and the lists that receive them. The record and enumeration tables are
 * process-wide and must be filled before a type is read.
 */
#include "engine/scene/Fields.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <unordered_map>

#include "engine/scene/Asset.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Engine {

std::string JsonKind(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "a boolean";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::array: return "a list";
        case nlohmann::json::value_t::object: return "an object";
        case nlohmann::json::value_t::number_float: return "a number";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return "an integer";
        default: return "an unsupported value";
    }
}

// With file "a.json", where "object 'Door'" and field "speed", the prefix is "a.json: object
// 'Door', field 'speed': ". With `where` empty it is "a.json: field 'speed': ".
std::string ReadContext::Describe(std::string_view what) const {
    std::string out = file;
    if (!where.empty()) out += ": " + where;
    if (!field.empty()) out += (where.empty() ? ": field '" : ", field '") + field + "'";
    out += ": ";
    out += what;
    return out;
}

void ReadContext::Error(std::string_view what) {
    // With no list attached the message is dropped, so a caller that needs to know about failures
    // must supply one.
    if (errors) errors->push_back(Describe(what));
}

void ReadContext::Warning(std::string_view what) {
    if (warnings) warnings->push_back(Describe(what));
}

bool ReadContext::TypeError(std::string_view expected, const nlohmann::json& value) {
    Error(fmt::format("expected {}, got {}", expected, JsonKind(value)));
    return false;
}

// ---- records ------------------------------------------------------------------

namespace {
struct RecordTable {
    // References to map elements stay valid as other types are added, which matters because
    // declarations and registry entries keep pointers to their RecordInfo.
    std::map<std::type_index, RecordInfo> byType;
    std::unordered_map<std::string, std::type_index> byName;
};
RecordTable& Table() {
    static RecordTable table;
    return table;
}
}  // namespace

RecordInfo& Records::Declare(std::type_index type, std::string name) {
    auto& table = Table();
    RecordInfo& info = table.byType[type];
    info.type = type;
    info.fields.clear();
    info.checks.clear();
    info.name = name;
    table.byName.insert_or_assign(std::move(name), type);
    return info;
}

const RecordInfo* Records::Find(std::type_index type) {
    auto& table = Table();
    auto it = table.byType.find(type);
    return it == table.byType.end() ? nullptr : &it->second;
}

const RecordInfo* Records::FindByName(std::string_view name) {
    auto& table = Table();
    auto it = table.byName.find(std::string(name));
    return it == table.byName.end() ? nullptr : Find(it->second);
}

namespace {

// Searches the type's own fields before its base, so a derived field hides a base field of the
// same name. `object` goes in as the derived object and is changed only when the match lies in a
// base, where the field's reader needs the base subobject's address.
const FieldInfo* FindField(const RecordInfo& info, std::string_view name, void*& object) {
    for (const auto& f : info.fields)
        if (f.name == name) return &f;
    if (info.toBase) {
        if (const RecordInfo* base = Records::Find(info.baseType)) {
            void* baseObject = info.toBase(object);
            if (const FieldInfo* found = FindField(*base, name, baseObject)) {
                object = baseObject;
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace

// Tests one number against the bounds. With min 0 exclusive, 0 is refused and 0.5 passes. Unset
// bounds are infinite and would let infinity through, so CheckFinite has to refuse that earlier;
// nonZeroVector concerns a whole vector and is tested in CheckRange.
bool ValueRange::Accepts(double value) const {
    if (std::isnan(value)) return false;
    if (nonZero && value == 0.0) return false;
    if (minExclusive ? !(value > min) : !(value >= min)) return false;
    if (maxExclusive ? !(value < max) : !(value <= max)) return false;
    return true;
}

// Bounds 0 and 1, both inclusive, give "must be within [0, 1]"; min 0 exclusive alone gives "must
// be > 0"; min -1 with nonZero gives "must be >= -1 and not 0".
std::string ValueRange::Describe() const {
    const bool hasMin = std::isfinite(min), hasMax = std::isfinite(max);
    std::string out;
    if (hasMin && hasMax)
        out = fmt::format("must be within {}{}, {}{}", minExclusive ? "(" : "[", min, max, maxExclusive ? ")" : "]");
    else if (hasMin) out = fmt::format("must be {} {}", minExclusive ? ">" : ">=", min);
    else if (hasMax) out = fmt::format("must be {} {}", maxExclusive ? "<" : "<=", max);
    if (nonZero) out += out.empty() ? "must not be 0" : " and not 0";
    return out;
}

namespace {

// Runs the base type's checks before the type's own, each against the matching subobject. A check
// also runs when some field was refused, and then sees the value that field kept.
void RunChecks(const void* object, const RecordInfo& info, ReadContext& context, const std::string& outer) {
    if (info.toBase) {
        // toBase takes a mutable pointer, hence the const_cast; the result is only handed on as
        // const again.
        if (const RecordInfo* base = Records::Find(info.baseType))
            RunChecks(info.toBase(const_cast<void*>(object)), *base, context, outer);
    }
    for (const auto& check : info.checks) {
        if (check.holds(object)) continue;
        context.field = outer.empty() ? check.field : outer + "." + check.field;
        context.Error(check.message);
    }
    // Restores the caller's field name, so later messages are not attributed to the last failed
    // check.
    context.field = outer;
}

}  // namespace

bool ReadRecord(void* object, const RecordInfo& info, const nlohmann::json& fields, ReadContext& context) {
    if (!fields.is_object()) return context.TypeError("an object of fields", fields);
    // The error list may already hold problems from earlier records or the enclosing one, so
    // success is judged by growth: 3 errors before and 3 after is a success. With no list, refused
    // fields cannot be counted and the answer is true.
    const size_t errorsBefore = context.errors ? context.errors->size() : 0;
    const std::string outer = context.field;
    for (const auto& [name, value] : fields.items()) {
        // Builds the full path for messages: inside "items[2]", the key "name" becomes
        // "items[2].name".
        context.field = outer.empty() ? name : outer + "." + name;
        // Starts again from the derived object for each key, since FindField may have moved the
        // previous target to a base.
        void* target = object;
        const FieldInfo* field = FindField(info, name, target);
        if (!field) {
            std::string what = fmt::format("unknown field for {}", info.name);
            if (context.unknownFieldIsError) context.Error(what);
            else context.Warning(what);
            continue;
        }
        // The result is not needed here: a refusal has already added its error, and the remaining
        // fields are still read so that one pass reports them all.
        field->read(target, value, context, field->range);
    }
    context.field = outer;
    // Checks wait until the loop is done because they compare fields with one another, and would
    // otherwise depend on the order of the keys.
    RunChecks(object, info, context, outer);
    return !context.errors || context.errors->size() == errorsBefore;
}

// ---- enumerations ---------------------------------------------------------------

namespace {
std::map<std::type_index, EnumNames::Table>& EnumTable() {
    static std::map<std::type_index, EnumNames::Table> table;
    return table;
}
}  // namespace

void EnumNames::Declare(std::type_index type, Table names) { EnumTable()[type] = std::move(names); }

const EnumNames::Table* EnumNames::Find(std::type_index type) {
    auto it = EnumTable().find(type);
    return it == EnumTable().end() ? nullptr : &it->second;
}

// ---- asset keys -----------------------------------------------------------------

std::string AssetKey::Describe() const {
    switch (by) {
        case By::Id: return "id " + value;
        case By::Address: return "address " + value;
        case By::Path: return "path " + value;
        default: return "none";
    }
}

// Only the form of the reference is judged here, not whether the asset exists. On failure `out` is
// left as it was and `error` says why.
bool AssetKey::FromJson(const nlohmann::json& value, AssetKey& out, std::string& error) {
    if (value.is_null()) {
        out = AssetKey{};
        return true;
    }
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        if (text.empty()) {
            error = "an empty asset reference (use null for none)";
            return false;
        }
        // Braced initialisers are evaluated left to right, so the text is tested before it is
        // moved from.
        out = AssetKey{IsValidAssetId(text) ? By::Id : By::Address, std::move(text)};
        return true;
    }
    // Exactly one key is allowed, so an object giving both "id" and "path" falls through to the
    // general error at the end, as does one with an unknown key.
    if (value.is_object() && value.size() == 1) {
        auto first = value.begin();
        const std::string key = first.key();
        const nlohmann::json& inner = first.value();
        if (!inner.is_string()) {
            error = fmt::format("expected a string for \"{}\", got {}", key, JsonKind(inner));
            return false;
        }
        std::string text = inner.get<std::string>();
        if (key == "id") {
            if (!IsValidAssetId(text)) {
                error = fmt::format("'{}' is not a valid asset id (32 lowercase hexadecimal characters)", text);
                return false;
            }
            out = AssetKey{By::Id, std::move(text)};
            return true;
        }
        if (key == "address") {
            out = AssetKey{By::Address, std::move(text)};
            return true;
        }
        if (key == "path") {
            std::string reason;
            // The path is later joined to the assets root, so one that fails this test is refused
            // before it becomes a key.
            if (!IsSafeAssetPath(text, reason)) {
                error = reason;
                return false;
            }
            out = AssetKey{By::Path, std::move(text)};
            return true;
        }
    }
    error = fmt::format("expected an asset reference (an id, an address, or {{\"id\"|\"address\"|\"path\": ...}}), got {}",
                        JsonKind(value));
    return false;
}

// ---- value readers ----------------------------------------------------------------

namespace Detail {

// Names must match exactly, including case. An integer must equal a declared value, so a
// combination of flags without a name of its own is refused; if no names are declared, any integer
// is accepted.
bool ReadEnum(int64_t& out, std::type_index type, const nlohmann::json& value, ReadContext& context) {
    const EnumNames::Table* names = EnumNames::Find(type);
    if (value.is_string()) {
        if (!names) {
            context.Error("this enumeration takes integers (its names are not declared)");
            return false;
        }
        std::string text = value.get<std::string>();
        for (const auto& [name, v] : *names) {
            if (name == text) {
                out = v;
                return true;
            }
        }
        std::string known;
        for (const auto& [name, v] : *names) known += (known.empty() ? "" : ", ") + name;
        context.Error(fmt::format("'{}' is not one of {}", text, known));
        return false;
    }
    if (value.is_number_integer()) {
        int64_t v = value.get<int64_t>();
        if (names && std::none_of(names->begin(), names->end(), [&](const auto& n) { return n.second == v; })) {
            context.Error(fmt::format("{} is not a value of this enumeration", v));
            return false;
        }
        out = v;
        return true;
    }
    return context.TypeError("a name or an integer", value);
}

bool CheckFinite(double asRead, double asStored, ReadContext& context);

// Fills `count` consecutive floats starting at `out`, at most 4 because of the local buffer. The
// caller's floats are written only once every number has passed, so a bad component never leaves a
// half-changed vector.
bool ReadFloats(float* out, int count, const nlohmann::json& value, ReadContext& context, std::string_view what) {
    if (!value.is_array() || value.size() != static_cast<size_t>(count) ||
        !std::all_of(value.begin(), value.end(), [](const auto& v) { return v.is_number(); }))
        return context.TypeError(what, value);
    float read[4] = {0, 0, 0, 0};
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        const double number = value[static_cast<size_t>(i)].get<double>();
        read[i] = static_cast<float>(number);
        // The call stands before `&& ok` so that it runs even after a failure: two oversized
        // components give two errors.
        ok = CheckFinite(number, read[i], context) && ok;
    }
    if (!ok) return false;
    std::copy(read, read + count, out);
    return true;
}

// Comparing both values tells the causes apart: 1e39 is finite as read but infinite as a float, so
// it is reported as too large.
bool CheckFinite(double asRead, double asStored, ReadContext& context) {
    if (std::isfinite(asStored)) return true;
    if (std::isfinite(asRead)) context.Error(fmt::format("{} is too large for this field", asRead));
    else context.Error("expected a finite number");
    return false;
}

bool CheckNumber(double value, const ValueRange& range, ReadContext& context) {
    if (range.Accepts(value)) return true;
    context.Error(fmt::format("{}, got {}", range.Describe(), value));
    return false;
}

bool ReadColor(Color& out, const nlohmann::json& value, ReadContext& context) {
    if (value.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        std::string text = value.get<std::string>();
        // The length is tested before text[0] is touched, and the digit test guarantees that the
        // std::stoi calls below get valid hexadecimal.
        bool hex = (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                   std::all_of(text.begin() + 1, text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        if (!hex) {
            context.Error(fmt::format("'{}' is not a colour (\"#rrggbb\", \"#rrggbbaa\" or a list of 3 or 4 numbers)", text));
            return false;
        }
        // "#ff8000" gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha 1 because there is
        // no fourth pair.
        auto byte = [&](size_t at) { return static_cast<float>(std::stoi(text.substr(at, 2), nullptr, 16)) / 255.0f; };
        out = Color(byte(1), byte(3), byte(5), text.size() == 9 ? byte(7) : 1.0f);
        return true;
    }
    if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        // Alpha starts at 1 and keeps that value for a list of three. List numbers are passed on
        // unscaled, unlike the hexadecimal form, which is divided by 255.
        float c[4] = {1, 1, 1, 1};
        if (!ReadFloats(c, static_cast<int>(value.size()), value, context, "a list of 3 or 4 numbers")) return false;
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    return context.TypeError("a colour (\"#rrggbb\" or a list of 3 or 4 numbers)", value);
}

// A null result has two meanings, which `ok` separates: true for a JSON null, which clears the
// reference, and false for one that failed to resolve.
GameObject* ReadObjectRef(const nlohmann::json& value, ReadContext& context, bool& ok) {
    ok = true;
    if (value.is_null()) return nullptr;
    if (!context.references) {
        context.Error("object references are only allowed inside templates");
        ok = false;
        return nullptr;
    }
    std::string error;
    GameObject* object = context.references->ResolveObject(value, error);
    if (!object) {
        context.Error(error);
        ok = false;
    }
    return object;
}

Component* ReadComponentRef(const nlohmann::json& value, ReadContext& context, bool& ok,
                            bool (*accepts)(const Component*), std::string_view typeName) {
    (void)typeName;
    ok = true;
    if (value.is_null()) return nullptr;
    if (!context.references) {
        context.Error("component references are only allowed inside templates");
        ok = false;
        return nullptr;
    }
    std::string error;
    // An object with a "component" key names one exact component; any other form names a
    // GameObject, whose components are then searched.
    if (value.is_object() && value.contains("component")) {
        Component* component = context.references->ResolveComponent(value, error);
        if (!component) {
            context.Error(error);
            ok = false;
            return nullptr;
        }
        // The caller casts the result to the field's type, so a mismatch is caught here, where it
        // can be reported, and not turned into a silent null.
        if (!accepts(component)) {
            context.Error(fmt::format("the referenced component is a {}, not of the field's type", component->TypeName()));
            ok = false;
            return nullptr;
        }
        return component;
    }
    GameObject* object = context.references->ResolveObject(value, error);
    if (!object) {
        context.Error(error);
        ok = false;
        return nullptr;
    }
    // The first match in component order wins, so an object with two components of the same type
    // needs the "component" form to reach the second.
    for (const auto& c : object->Components())
        if (accepts(c.get())) return c.get();
    context.Error(fmt::format("object '{}' has no component of the field's type", object->Name()));
    ok = false;
    return nullptr;
}

// As with object references, a null asset is a success only while `ok` is true. The key's form,
// its loading and the asset's type are checked in that order, and the first failure ends the read.
std::shared_ptr<Asset> ReadLoadedAsset(const nlohmann::json& value, ReadContext& context, bool& ok,
                                       bool (*accepts)(const Asset*)) {
    ok = true;
    if (value.is_null()) return nullptr;
    AssetKey key;
    std::string error;
    if (!AssetKey::FromJson(value, key, error)) {
        context.Error(error);
        ok = false;
        return nullptr;
    }
    if (!context.assets) {
        context.Error("no assets folder to load the referenced asset from");
        ok = false;
        return nullptr;
    }
    auto asset = context.assets->LoadNow(key, error);
    if (!asset) {
        context.Error(error);
        ok = false;
        return nullptr;
    }
    if (!accepts(asset.get())) {
        context.Error(fmt::format("asset '{}' is a {} asset, not of the field's type", asset->DisplayName(), asset->Kind()));
        ok = false;
        return nullptr;
    }
    return asset;
}

// Checks an AssetRef without loading it. An unset key passes, and so does any key when there is no
// assets folder to check against.
bool CheckAssetKey(const AssetKey& key, ReadContext& context) {
    if (!context.assets || !key.IsSet()) return true;
    AssetLocation location;
    std::string error;
    bool ok = context.assets->Resolve(key, location, error);
    std::error_code ec;
    // A key can resolve to a location whose file is gone, so the file itself is looked up too. The
    // error_code overload makes a filesystem failure count as a missing file instead of throwing.
    if (ok && !std::filesystem::is_regular_file(context.assets->Root() / location.path, ec)) {
        ok = false;
        error = fmt::format("no file '{}'", location.path);
    }
    if (!ok) context.Error("dangling asset reference: " + error);
    return ok;
}

// Reads a nested struct by its declared record. Fields are stored straight into `out`, so after a
// failure its good fields may already be set; a list or map reads into temporaries and discards
// them all if one item fails.
bool ReadDeclared(void* out, std::type_index type, const nlohmann::json& value, ReadContext& context) {
    const RecordInfo* info = Records::Find(type);
    if (!info) {
        context.Error("this field's type has no declared fields");
        return false;
    }
    return ReadRecord(out, *info, value, context);
}

}  // namespace Detail

}  // namespace Engine
