/*
 * Builds an animator controller from JSON: parameters, a humanoid bone map, and layers of states,
 * clips and transitions. The loader reads the file into JSON and hands it to FromJson, which runs
 * the section parsers in dependency order, since states must exist before transitions can name
 * them and parameters before conditions can test them. Names are turned into vector indices along
 * the way, so the finished controller depends on the order of its vectors. Bad input in a parser
 * goes through Fail, whose exception FromJson turns into an error text and a null result. The
 * lookup functions scan linearly and answer -1 when nothing matches.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/anim/JsonFields.h"

namespace Engine {

using namespace AnimDetail;

// 32-bit FNV-1a: XOR each byte in, then multiply by the prime. The final cast only reinterprets
// the bits, so ids can be negative: "a" hashes to 0xE40C292C, which is -468965076 as an int.
// Parameter and state hashes both come from here, so changing it changes every id a caller has
// stored.
int AnimatorStringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        // Without the cast, a char above 127 would sign-extend where char is signed and flip the
        // upper 24 bits too, giving platform-dependent hashes for non-ASCII names.
        h ^= static_cast<uint8_t>(c);
        // Relies on unsigned wraparound modulo 2^32; the same product in a signed int would be
        // undefined on overflow.
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// The index returned is the same one conditions store in their parameter field. Also used during
// parsing, where it sees only the parameters added so far.
int AnimatorController::FindParameter(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

// Compares stored hashes, not text, and the earliest declared match wins. It depends on nameHash
// having been filled in with AnimatorStringToHash, as ParseParameters does.
int AnimatorController::FindParameter(int nameHash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].nameHash == nameHash) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(int layer, std::string_view n) const {
    // The range check comes before the cast to size_t, because a negative layer would otherwise
    // turn into a huge index.
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[static_cast<size_t>(layer)].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

namespace {

const char* TypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

// Matching is exact and case-sensitive, so "Float" is rejected. There is no return after Fail
// because it leaves by throwing.
AnimatorParameterType ParseType(const std::string& s, const std::string& source, const std::string& field) {
    if (s == "float") return AnimatorParameterType::Float;
    if (s == "int") return AnimatorParameterType::Int;
    if (s == "bool") return AnimatorParameterType::Bool;
    if (s == "trigger") return AnimatorParameterType::Trigger;
    Fail(source, field, "unknown parameter type '" + s + "' (float, int, bool, trigger)");
}

AnimatorConditionMode ParseMode(const std::string& s, const std::string& source, const std::string& field) {
    // Built once, on the first call, and shared by all later ones.
    static const std::map<std::string, AnimatorConditionMode> kModes = {
        {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
        {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
        {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual}};
    auto it = kModes.find(s);
    if (it == kModes.end())
        Fail(source, field, "unknown condition mode '" + s + "' (If, IfNot, Greater, Less, Equals, NotEqual)");
    return it->second;
}

// Decides at load time which tests make sense for a parameter type. Equality is limited to int: a
// float can be tested with Greater or Less, but Equals on it is refused.
bool ModeFits(AnimatorConditionMode mode, AnimatorParameterType type) {
    switch (mode) {
        case AnimatorConditionMode::If:
        case AnimatorConditionMode::IfNot:
            return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        case AnimatorConditionMode::Greater:
        case AnimatorConditionMode::Less:
            return type == AnimatorParameterType::Int || type == AnimatorParameterType::Float;
        case AnimatorConditionMode::Equals:
        case AnimatorConditionMode::NotEqual:
            return type == AnimatorParameterType::Int;
    }
    return false;
}

// Declaration order becomes the parameter index, so entries must be appended in file order. A
// missing section is fine and leaves the list empty, in which case any condition in a transition
// fails as unknown.
void ParseParameters(const nlohmann::json& json, AnimatorController& c, const std::string& source) {
    auto it = json.find("parameters");
    if (it == json.end()) return;
    if (!it->is_array()) Fail(source, "parameters", "expected an array");
    for (size_t i = 0; i < it->size(); ++i) {
        const std::string field = Index("parameters", i);
        const auto& p = RequireObject((*it)[i], source, field);
        OnlyFields(p, source, field, {"name", "type", "default"});
        AnimatorParameter param;
        param.name = GetString(p, "name", source, field, true);
        if (param.name.empty()) Fail(source, field + ".name", "must not be empty");
        // Runs before the push_back below, so the new name is compared only with earlier entries
        // and never with itself.
        if (c.FindParameter(param.name) >= 0) Fail(source, field + ".name", "duplicate parameter '" + param.name + "'");
        param.nameHash = AnimatorStringToHash(param.name);
        param.type = ParseType(GetString(p, "type", source, field, true), source, field + ".type");
        // The default must suit the type just parsed, which is why "type" is read first. An absent
        // default keeps the value AnimatorParameter starts with.
        if (auto d = p.find("default"); d != p.end()) {
            const std::string df = field + ".default";
            switch (param.type) {
                case AnimatorParameterType::Float:
                    // Any JSON number will do here, so 3 is accepted and stored as 3.0f.
                    if (!d->is_number()) Fail(source, df, "expected a number");
                    param.defaultFloat = d->get<float>();
                    break;
                case AnimatorParameterType::Int:
                    // The JSON library keeps integers and floats apart, so 3 passes but 3.0 is
                    // rejected.
                    if (!d->is_number_integer()) Fail(source, df, "expected an integer");
                    param.defaultInt = d->get<int>();
                    break;
                case AnimatorParameterType::Bool:
                    if (!d->is_boolean()) Fail(source, df, "expected true or false");
                    param.defaultBool = d->get<bool>();
                    break;
                case AnimatorParameterType::Trigger:
                    Fail(source, df, "a trigger has no default");
            }
        }
        c.parameters.push_back(std::move(param));
    }
}

// Stores one path per bone, indexed by the enum value. Bones left out keep their initial entry,
// and the paths are not checked against any hierarchy here.
void ParseAvatar(const nlohmann::json& json, AnimatorController& c, const std::string& source) {
    auto it = json.find("avatar");
    if (it == json.end()) return;
    if (!it->is_object()) Fail(source, "avatar", "expected an object of bone name -> path");
    for (auto b = it->begin(); b != it->end(); ++b) {
        auto bone = HumanBodyBonesFromName(b.key());
        if (!bone) Fail(source, "avatar." + b.key(), "unknown humanoid bone");
        if (!b->is_string()) Fail(source, "avatar." + b.key(), "expected a path");
        c.avatar[static_cast<size_t>(*bone)] = b->get<std::string>();
    }
}

using ClipCache = std::map<std::string, std::shared_ptr<const AnimationClip>>;

// Position in the array becomes the state index used by transitions and the default state. At
// least one state is required, which lets FromJson call states.front() without a check.
void ParseStates(const nlohmann::json& lj, AnimatorLayer& layer, const std::string& source,
                 const std::string& lf, const std::string& baseDir, ClipCache& clips) {
    auto it = lj.find("states");
    if (it == lj.end()) Fail(source, lf + ".states", "missing");
    if (!it->is_array() || it->empty()) Fail(source, lf + ".states", "expected a non-empty array");
    for (size_t i = 0; i < it->size(); ++i) {
        const std::string field = Index(lf + ".states", i);
        const auto& s = RequireObject((*it)[i], source, field);
        OnlyFields(s, source, field, {"name", "clip", "speed", "behaviours"});
        AnimatorState state;
        state.name = GetString(s, "name", source, field, true);
        if (state.name.empty()) Fail(source, field + ".name", "must not be empty");
        // Transitions and the layer default refer to states by name, so a repeated name within a
        // layer would be ambiguous. Other layers may reuse it.
        for (const auto& other : layer.states)
            if (other.name == state.name) Fail(source, field + ".name", "duplicate state '" + state.name + "'");
        state.nameHash = AnimatorStringToHash(state.name);
        state.speed = GetNumber(s, "speed", source, field, false, 1.0f);
        // Only infinities and NaN are refused; zero and negative speeds are accepted.
        if (!std::isfinite(state.speed)) Fail(source, field + ".speed", "must be a finite number");
        state.clipPath = GetString(s, "clip", source, field, false);
        if (!state.clipPath.empty()) {
            std::filesystem::path p = std::filesystem::path(baseDir) / state.clipPath;
            // Normalizing gives one cache key to different spellings of a path: with base
            // "anim/hero", both "../shared/run.clip" and "../shared/./run.clip" become
            // "anim/shared/run.clip". It works on the text alone, so symbolic links are not
            // resolved. An absolute clip path replaces the base directory.
            std::string key = p.lexically_normal().string();
            auto cached = clips.find(key);
            if (cached != clips.end()) {
                state.clip = cached->second;
            } else {
                ClipLoadResult loaded = LoadAnimationClip(key);
                // One clip that cannot be loaded fails the whole controller. Only successful loads
                // reach the cache.
                if (!loaded.Ok()) Fail(source, field + ".clip", loaded.error);
                state.clip = loaded.clip;
                clips.emplace(key, loaded.clip);
            }
        }
        // Names are checked only for being non-empty strings, and are kept in order, repeats
        // included. Whether a behaviour of that name exists is not tested here.
        if (auto b = s.find("behaviours"); b != s.end()) {
            if (!b->is_array()) Fail(source, field + ".behaviours", "expected an array of names");
            for (size_t k = 0; k < b->size(); ++k) {
                if (!(*b)[k].is_string() || (*b)[k].get<std::string>().empty())
                    Fail(source, Index(field + ".behaviours", k), "expected a behaviour name");
                state.behaviours.push_back((*b)[k].get<std::string>());
            }
        }
        layer.states.push_back(std::move(state));
    }
}

// Works on the layer directly because it is still being built and is not yet in the controller's
// list, where FindState would look.
int StateIndex(const AnimatorLayer& layer, const std::string& name) {
    for (size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Needs the layer's states and the controller's parameters to be complete, since both are resolved
// to indices here. Transitions are gathered in two lists, AnyState and ordinary, and joined at the
// end.
void ParseTransitions(const nlohmann::json& lj, AnimatorLayer& layer, const AnimatorController& c,
                      const std::string& source, const std::string& lf) {
    auto it = lj.find("transitions");
    if (it == lj.end()) return;
    if (!it->is_array()) Fail(source, lf + ".transitions", "expected an array");
    std::vector<AnimatorTransition> any, normal;
    for (size_t i = 0; i < it->size(); ++i) {
        const std::string field = Index(lf + ".transitions", i);
        const auto& t = RequireObject((*it)[i], source, field);
        OnlyFields(t, source, field,
                   {"from", "to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"});
        AnimatorTransition tr;
        std::string from = GetString(t, "from", source, field, true);
        std::string to = GetString(t, "to", source, field, true);
        // Tested before the state names, so as a source this word always means any state. As a
        // target it gets no special treatment and must match a real state.
        if (from == "AnyState") {
            tr.from = AnimatorTransition::kAnyState;
        } else {
            tr.from = StateIndex(layer, from);
            if (tr.from < 0) Fail(source, field + ".from", "unknown state '" + from + "'");
        }
        tr.to = StateIndex(layer, to);
        if (tr.to < 0) Fail(source, field + ".to", "unknown state '" + to + "'");
        if (auto e = t.find("exitTime"); e != t.end()) {
            // Presence is recorded separately because an exit time of 0 is valid and differs from
            // having none. There is no upper limit, so 2.5 is accepted.
            tr.hasExitTime = true;
            tr.exitTime = GetNumber(t, "exitTime", source, field, true);
            if (!std::isfinite(tr.exitTime) || tr.exitTime < 0.0f) Fail(source, field + ".exitTime", "must be 0 or more");
        }
        tr.duration = GetNumber(t, "duration", source, field, false, 0.0f);
        if (!std::isfinite(tr.duration) || tr.duration < 0.0f) Fail(source, field + ".duration", "must be 0 or more");
        tr.offset = GetNumber(t, "offset", source, field, false, 0.0f);
        if (!std::isfinite(tr.offset) || tr.offset < 0.0f) Fail(source, field + ".offset", "must be 0 or more");
        tr.canTransitionToSelf = GetBool(t, "canTransitionToSelf", source, field, false);
        if (auto cs = t.find("conditions"); cs != t.end()) {
            if (!cs->is_array()) Fail(source, field + ".conditions", "expected an array");
            for (size_t k = 0; k < cs->size(); ++k) {
                const std::string cf = Index(field + ".conditions", k);
                const auto& cj = RequireObject((*cs)[k], source, cf);
                OnlyFields(cj, source, cf, {"parameter", "mode", "threshold"});
                AnimatorCondition cond;
                std::string pname = GetString(cj, "parameter", source, cf, true);
                cond.parameter = c.FindParameter(pname);
                if (cond.parameter < 0) Fail(source, cf + ".parameter", "unknown parameter '" + pname + "'");
                cond.mode = ParseMode(GetString(cj, "mode", source, cf, true), source, cf + ".mode");
                const auto& param = c.parameters[static_cast<size_t>(cond.parameter)];
                // Checked once the parameter is known, because the same mode may suit one type and
                // not another: Greater is fine for an int but fails for a bool.
                if (!ModeFits(cond.mode, param.type))
                    Fail(source, cf + ".mode",
                         "'" + cj["mode"].get<std::string>() + "' cannot test " + TypeName(param.type) +
                             " parameter '" + pname + "'");
                // If and IfNot only look at whether a value is set. The other four modes compare
                // with a number, so for them the threshold is mandatory.
                bool compares = cond.mode != AnimatorConditionMode::If && cond.mode != AnimatorConditionMode::IfNot;
                if (compares) {
                    cond.threshold = GetNumber(cj, "threshold", source, cf, true);
                    // The threshold has already been read as a number, so this looks at the raw
                    // JSON again to refuse fractional notation: 2 passes, 2.0 does not.
                    if (param.type == AnimatorParameterType::Int && !cj["threshold"].is_number_integer())
                        Fail(source, cf + ".threshold", "expected an integer for int parameter '" + pname + "'");
                } else if (cj.contains("threshold")) {
                    Fail(source, cf + ".threshold", "'If' and 'IfNot' take no threshold");
                }
                tr.conditions.push_back(cond);
            }
        }
        // With neither, nothing would say when the transition should happen. An exit time of 0
        // with no conditions is enough to pass.
        if (tr.conditions.empty() && !tr.hasExitTime)
            Fail(source, field, "a transition needs a condition or an exit time");
        (tr.from == AnimatorTransition::kAnyState ? any : normal).push_back(std::move(tr));
    }
    // AnyState transitions go first, then the rest by source index. If A (from state 2), B (from
    // 0), C (AnyState), D (from 2) and E (from 0) are listed in that order, the result is C, B, E,
    // A, D.
    layer.transitions = std::move(any);
    // Stable grouping by source keeps authored order within each source.
    std::stable_sort(normal.begin(), normal.end(),
                     [](const AnimatorTransition& a, const AnimatorTransition& b) { return a.from < b.from; });
    for (auto& t : normal) layer.transitions.push_back(std::move(t));
}

}  // namespace

// Returns null with error filled in on failure, and leaves error untouched on success. Only asset
// and JSON exceptions are caught; others, such as running out of memory, reach the caller.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& json, const std::string& source,
                                                                 const std::string& baseDir, std::string& error) {
    try {
        RequireObject(json, source, "(root)");
        OnlyFields(json, source, "", {"name", "parameters", "layers", "avatar"});
        auto c = std::make_shared<AnimatorController>();
        c->source = source;
        c->name = GetString(json, "name", source, "", false);
        ParseParameters(json, *c, source);
        ParseAvatar(json, *c, source);
        auto layers = json.find("layers");
        if (layers == json.end()) Fail(source, "layers", "missing");
        if (!layers->is_array() || layers->empty()) Fail(source, "layers", "expected a non-empty array");
        // Lives for this one call and spans all layers, so states in different layers that name
        // the same clip share a single loaded object.
        ClipCache clips;
        for (size_t i = 0; i < layers->size(); ++i) {
            const std::string lf = Index("layers", i);
            const auto& lj = RequireObject((*layers)[i], source, lf);
            OnlyFields(lj, source, lf, {"name", "default", "states", "transitions"});
            AnimatorLayer layer;
            // A layer without a name gets one from its position, so the first becomes "Layer0".
            layer.name = GetString(lj, "name", source, lf, false, "Layer" + std::to_string(i));
            ParseStates(lj, layer, source, lf, baseDir, clips);
            // Without an explicit default the first listed state is used. This has to follow
            // ParseStates, which fills the list and guarantees it is not empty.
            std::string def = GetString(lj, "default", source, lf, false, layer.states.front().name);
            layer.defaultState = StateIndex(layer, def);
            if (layer.defaultState < 0) Fail(source, lf + ".default", "unknown state '" + def + "'");
            ParseTransitions(lj, layer, *c, source, lf);
            c->layers.push_back(std::move(layer));
        }
        return c;
    } catch (const AssetError& e) {
        error = e.text;
    } catch (const nlohmann::json::exception& e) {
        // The library's message does not know which asset was being parsed, so the source is put
        // in front.
        error = source + ": " + e.what();
    }
    return nullptr;
}

ControllerLoadResult LoadAnimatorController(const std::string& path) {
    ControllerLoadResult result;
    nlohmann::json json;
    if (!AnimDetail::ReadAssetJson(path, json, result.error)) return result;
    // Clip paths are taken relative to the controller's own directory. For a path with no
    // directory part they resolve against the working directory.
    std::string baseDir = std::filesystem::path(path).parent_path().string();
    result.controller = AnimatorController::FromJson(json, path, baseDir, result.error);
    return result;
}

}  // namespace Engine
