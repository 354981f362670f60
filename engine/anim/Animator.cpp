/*
 * Runs an animator controller on a game object: it keeps parameter values, steps one state machine
 * per layer and writes the sampled clips to transforms and component properties. Setting a
 * controller rebuilds the runtime state through Reset, and the next Update resolves curve targets
 * through EnsureBound before it visits the layers in order. For a layer, Update handles a
 * requested Play, the first start, or time and transitions, calls the state hooks, and finishes
 * with ApplyPose. Hooks may call back into the Animator, so while m_evaluating is set, controller
 * changes and newly set triggers are held back until the layers are done.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Engine {

namespace {

// Uses the same x, y, z, w layout as the clip keys, so a rotation read from a Transform can be
// mixed directly with a sampled one.
Quaternion ToQuat(const Vector4& v) { return Quaternion(v.w, v.x, v.y, v.z); }
Vector4 FromQuat(const Quaternion& q) { return Vector4(q.x, q.y, q.z, q.w); }

// A weight of 0 gives a and 1 gives b. Callers pass the outgoing value as a and the target state's
// value as b.
Vector4 Mix(CurveProperty property, const Vector4& a, const Vector4& b, float w) {
    if (property == CurveProperty::LocalRotation) return FromQuat(glm::slerp(ToQuat(a), ToQuat(b), w));
    return a + (b - a) * w;
}

const char* TypeText(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

// Indexed with the Hook value cast to int, so the names must stay in the order of that enum, and
// the argument must be 0 to 2.
const char* HookText(int hook) {
    static const char* kNames[] = {"OnStateEnter", "OnStateUpdate", "OnStateExit"};
    return kNames[hook];
}

std::string ObjectLabel(const Animator& a) { return a.GetGameObject() ? a.GetGameObject()->Name() : a.Name(); }

}  // namespace

// Templates name the component "Animator"; the asset catalogue loads kinds
// "controller" and "clip". Both register here, where Animator is linked.
RAGFLIP_COMPONENT(Animator, "Animator").Field("controller", &Animator::controllerAsset).Field("speed", &Animator::speed);

namespace {
// Registration happens as a side effect of initialising this constant, before any code has to ask
// for it. The lambda returns a value just so that there is something to initialise.
[[maybe_unused]] const bool kLoadersRegistered = [] {
    AssetLoaders::Register("controller", [](const AssetLoadRequest& request, std::string& error) {
        ControllerLoadResult r = LoadAnimatorController(request.file.string());
        error = r.error;
        return std::shared_ptr<Asset>(r.controller);
    });
    AssetLoaders::Register("clip", [](const AssetLoadRequest& request, std::string& error) {
        ClipLoadResult r = LoadAnimationClip(request.file.string());
        error = r.error;
        return std::shared_ptr<Asset>(r.clip);
    });
    return true;
}();
}  // namespace

Animator::Animator() = default;

// Goes through SetController so that parameters and layers are ready at once, before the component
// is attached to an object.
Animator::Animator(std::shared_ptr<const AnimatorController> controller) { SetController(std::move(controller)); }

Animator::~Animator() = default;

// Repeats are detected by the full message text, which keeps a bad call made each frame from
// flooding the log. Rebind empties the list, after which the same message can appear again.
void Animator::WarnOnce(const std::string& message) const {
    if (std::find(m_warned.begin(), m_warned.end(), message) != m_warned.end()) return;
    m_warned.push_back(message);
    Log::Warning(message);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    // Reset clears the layers, and Update and the hook loop hold references into them. During an
    // evaluation the request is therefore stored and applied at the end of Update; if several
    // arrive, the last one wins.
    if (m_evaluating) {
        m_pendingController = std::move(controller);
        m_hasPendingController = true;
        return;
    }
    m_controller = std::move(controller);
    Reset();
}

// Rebuilds everything derived from the controller, so parameter values return to their defaults
// and the layers start afresh on the next Update. Without a controller all of it is left empty.
// m_params gets one entry per controller parameter in the same order, which is why one index
// serves both lists.
void Animator::Reset() {
    m_params.clear();
    m_layers.clear();
    m_bindings.clear();
    m_bound = false;
    if (!m_controller) return;
    for (const auto& p : m_controller->parameters) {
        ParamValue v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        m_params.push_back(v);
    }
    auto& registry = StateMachineBehaviourRegistry::Global();
    m_layers.resize(m_controller->layers.size());
    for (size_t l = 0; l < m_layers.size(); ++l) {
        const auto& layer = m_controller->layers[l];
        auto& rt = m_layers[l];
        rt.behaviours.resize(layer.states.size());
        for (size_t s = 0; s < layer.states.size(); ++s) {
            for (const auto& name : layer.states[s].behaviours) {
                auto b = registry.Create(name);
                // An unregistered name costs that one behaviour; the state and its other
                // behaviours still work.
                if (!b) {
                    Log::Error("Animator '{}': no state behaviour is registered as '{}' (state '{}' of {})",
                               ObjectLabel(*this), name, layer.states[s].name, m_controller->source);
                    continue;
                }
                rt.behaviours[s].push_back(std::move(b));
            }
        }
    }
    // Instances added from code are kept outside the layers, so they survive a change of
    // controller. They are attached after the registered ones and run after them, and the layers
    // must already be sized at this point.
    for (const auto& inj : m_injected) AttachInjected(inj, true);
}

// The indexing at the end has no range check of its own and relies on FindState giving a negative
// result for an unknown layer or state.
void Animator::AttachInjected(const Injected& inj, bool warn) {
    int state = m_controller ? m_controller->FindState(inj.layer, inj.state) : -1;
    if (state < 0) {
        if (warn && m_controller)
            Log::Warning("Animator '{}': behaviour for unknown state '{}' on layer {} of {}", ObjectLabel(*this),
                         inj.state, inj.layer, m_controller->source);
        return;
    }
    m_layers[static_cast<size_t>(inj.layer)].behaviours[static_cast<size_t>(state)].push_back(inj.behaviour);
}

// Returns false for a null behaviour or when the present controller lacks the state. In the second
// case the instance is still remembered and is tried again with the next controller. Without a
// controller the state cannot be checked yet, and the result is true.
bool Animator::AddBehaviourInstance(std::string_view state, std::shared_ptr<StateMachineBehaviour> behaviour,
                                    int layer) {
    if (!behaviour) return false;
    Injected inj{layer, std::string(state), std::move(behaviour)};
    bool known = !m_controller || m_controller->FindState(layer, state) >= 0;
    if (m_controller) AttachInjected(inj, true);
    // Moved into the list last, because the attach step above still reads it.
    m_injected.push_back(std::move(inj));
    return known;
}

// One instance may be attached to several states, so duplicates are dropped; Inject then reaches
// it once. The order follows layers, then states, then attachment.
std::vector<std::shared_ptr<StateMachineBehaviour>> Animator::AllBehaviours() const {
    std::vector<std::shared_ptr<StateMachineBehaviour>> out;
    for (const auto& layer : m_layers)
        for (const auto& list : layer.behaviours)
            for (const auto& b : list)
                if (std::find(out.begin(), out.end(), b) == out.end()) out.push_back(b);
    return out;
}

// Compares pointers to notice a newly assigned controller field. A controller set directly through
// SetController thus stays in place until the field itself changes. Clearing the field is recorded
// but leaves the running controller as it is.
void Animator::SyncControllerField() {
    if (controllerAsset.get() == m_appliedField) return;
    m_appliedField = controllerAsset.get();
    if (controllerAsset) SetController(controllerAsset);
}

void Animator::Awake() { SyncControllerField(); }

void Animator::Inject(DI::Container& container) {
    // Comes first because the behaviours to be injected are created when the controller is
    // applied, which may not have happened yet.
    SyncControllerField();
    for (const auto& b : AllBehaviours()) b->Inject(container);
}

// ---- parameters ----

int Animator::CheckType(int index, std::string_view label, AnimatorParameterType type, const char* op) const {
    // Gives back the index when the parameter exists with the wanted type, otherwise warns once
    // and gives -1, which callers treat as "do nothing" or "return the default".
    if (index < 0) {
        WarnOnce(fmt::format("Animator '{}': {}: parameter '{}' does not exist", ObjectLabel(*this), op, label));
        return -1;
    }
    const auto& p = m_controller->parameters[static_cast<size_t>(index)];
    // A trigger may be read as a bool but not written as one. The exception depends on the text of
    // op, so the "GetBool" literal must match the one passed by the getters.
    bool ok = p.type == type || (type == AnimatorParameterType::Bool && p.type == AnimatorParameterType::Trigger &&
                                 std::string_view(op) == "GetBool");
    if (!ok) {
        WarnOnce(fmt::format("Animator '{}': {}: parameter '{}' is a {}, not a {}", ObjectLabel(*this), op, p.name,
                             TypeText(p.type), TypeText(type)));
        return -1;
    }
    return index;
}

int Animator::Param(std::string_view name, AnimatorParameterType type, const char* op) const {
    if (!m_controller) {
        WarnOnce(fmt::format("Animator '{}': {}: no controller", ObjectLabel(*this), op));
        return -1;
    }
    return CheckType(m_controller->FindParameter(name), name, type, op);
}

// The id is looked up through the controller and is not itself an index into the parameters.
int Animator::Param(int id, AnimatorParameterType type, const char* op) const {
    if (!m_controller) {
        WarnOnce(fmt::format("Animator '{}': {}: no controller", ObjectLabel(*this), op));
        return -1;
    }
    return CheckType(m_controller->FindParameter(id), std::to_string(id), type, op);
}

bool Animator::HasParameter(std::string_view name) const {
    return m_controller && m_controller->FindParameter(name) >= 0;
}

// The trigger field has three values: 0 is unset, 1 is set and visible to transitions, and 2 was
// set during an evaluation and becomes 1 at its end. A trigger that is already 1 stays 1, so
// setting it again does not delay it.
void Animator::DoSetTrigger(int i) {
    if (i < 0) return;
    auto& p = m_params[static_cast<size_t>(i)];
    // A trigger set during an evaluation must not be consumed by that same evaluation.
    if (p.trigger == 0) p.trigger = m_evaluating ? 2 : 1;
}

void Animator::SetTrigger(std::string_view name) { DoSetTrigger(Param(name, AnimatorParameterType::Trigger, "SetTrigger")); }
void Animator::SetTrigger(int id) { DoSetTrigger(Param(id, AnimatorParameterType::Trigger, "SetTrigger")); }
void Animator::ResetTrigger(std::string_view name) {
    int i = Param(name, AnimatorParameterType::Trigger, "ResetTrigger");
    if (i >= 0) m_params[static_cast<size_t>(i)].trigger = 0;
}
void Animator::ResetTrigger(int id) {
    int i = Param(id, AnimatorParameterType::Trigger, "ResetTrigger");
    if (i >= 0) m_params[static_cast<size_t>(i)].trigger = 0;
}
// This also drops triggers that are still waiting at 2.
void Animator::ResetTriggers() {
    for (auto& p : m_params) p.trigger = 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    int i = Param(name, AnimatorParameterType::Bool, "SetBool");
    if (i >= 0) m_params[static_cast<size_t>(i)].b = value;
}
void Animator::SetBool(int id, bool value) {
    int i = Param(id, AnimatorParameterType::Bool, "SetBool");
    if (i >= 0) m_params[static_cast<size_t>(i)].b = value;
}
bool Animator::GetBool(std::string_view name) const {
    int i = Param(name, AnimatorParameterType::Bool, "GetBool");
    if (i < 0) return false;
    const auto& p = m_params[static_cast<size_t>(i)];
    // A waiting trigger with value 2 already reads as true here, although transitions do not react
    // to it until the evaluation ends.
    return m_controller->parameters[static_cast<size_t>(i)].type == AnimatorParameterType::Trigger ? p.trigger != 0
                                                                                                     : p.b;
}
bool Animator::GetBool(int id) const {
    int i = Param(id, AnimatorParameterType::Bool, "GetBool");
    if (i < 0) return false;
    const auto& p = m_params[static_cast<size_t>(i)];
    return m_controller->parameters[static_cast<size_t>(i)].type == AnimatorParameterType::Trigger ? p.trigger != 0
                                                                                                     : p.b;
}
void Animator::SetInteger(std::string_view name, int value) {
    int i = Param(name, AnimatorParameterType::Int, "SetInteger");
    if (i >= 0) m_params[static_cast<size_t>(i)].i = value;
}
void Animator::SetInteger(int id, int value) {
    int i = Param(id, AnimatorParameterType::Int, "SetInteger");
    if (i >= 0) m_params[static_cast<size_t>(i)].i = value;
}
// There is no conversion between number types: reading a float parameter this way warns and
// returns 0.
int Animator::GetInteger(std::string_view name) const {
    int i = Param(name, AnimatorParameterType::Int, "GetInteger");
    return i < 0 ? 0 : m_params[static_cast<size_t>(i)].i;
}
int Animator::GetInteger(int id) const {
    int i = Param(id, AnimatorParameterType::Int, "GetInteger");
    return i < 0 ? 0 : m_params[static_cast<size_t>(i)].i;
}
void Animator::SetFloat(std::string_view name, float value) {
    int i = Param(name, AnimatorParameterType::Float, "SetFloat");
    if (i >= 0) m_params[static_cast<size_t>(i)].f = value;
}
void Animator::SetFloat(int id, float value) {
    int i = Param(id, AnimatorParameterType::Float, "SetFloat");
    if (i >= 0) m_params[static_cast<size_t>(i)].f = value;
}
float Animator::GetFloat(std::string_view name) const {
    int i = Param(name, AnimatorParameterType::Float, "GetFloat");
    return i < 0 ? 0.0f : m_params[static_cast<size_t>(i)].f;
}
float Animator::GetFloat(int id) const {
    int i = Param(id, AnimatorParameterType::Float, "GetFloat");
    return i < 0 ? 0.0f : m_params[static_cast<size_t>(i)].f;
}

// ---- states ----

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    // This just records a request, which replaces an earlier one; the switch happens when Update
    // next reaches the layer. A hook running on layer 0 can thus start a state on layer 1 within
    // the same Update, while a request for its own layer waits for the next one.
    if (!m_controller || layer < 0 || layer >= LayerCount()) {
        Log::Warning("Animator '{}': Play: no layer {}", ObjectLabel(*this), layer);
        return;
    }
    int index = m_controller->FindState(layer, state);
    if (index < 0) {
        Log::Warning("Animator '{}': Play: state '{}' does not exist on layer {}", ObjectLabel(*this), state, layer);
        return;
    }
    auto& rt = m_layers[static_cast<size_t>(layer)];
    rt.pendingPlay = index;
    // Negative times become 0, but values above 1 are kept. For a looping clip 1.5 starts halfway
    // through the second round.
    rt.pendingPlayTime = std::max(0.0f, normalizedTime);
}

// A state without a clip counts as one second long, so at speed 1 its normalized time equals
// elapsed seconds and an exit time of 2 means two seconds.
float Animator::StateLength(int layerIndex, int state) const {
    const auto& s = m_controller->layers[static_cast<size_t>(layerIndex)].states[static_cast<size_t>(state)];
    return s.clip ? s.clip->length : 1.0f;
}

// For a negative state or a missing controller, the result has just the layer filled in. The state
// pointer refers into the controller and is valid no longer than the controller is.
AnimatorStateInfo Animator::Info(int layerIndex, int state, float time) const {
    AnimatorStateInfo info;
    info.layer = layerIndex;
    if (!m_controller || state < 0) return info;
    const auto& s = m_controller->layers[static_cast<size_t>(layerIndex)].states[static_cast<size_t>(state)];
    info.stateIndex = state;
    info.state = &s;
    info.normalizedTime = time;
    info.length = StateLength(layerIndex, state);
    info.speed = s.speed;
    info.loop = s.clip && s.clip->loop;
    return info;
}

// During a crossfade this describes the target state, since the current state changes as soon as
// the transition starts.
AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return AnimatorStateInfo{};
    const auto& rt = m_layers[static_cast<size_t>(layer)];
    return Info(layer, rt.current, rt.time);
}

// A non-negative source marks a running crossfade. Transitions without a duration leave it at -1
// and are not reported here.
bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < LayerCount() && m_layers[static_cast<size_t>(layer)].source >= 0;
}

// Every behaviour in one dispatch gets the same snapshot, which takes its time from the layer.
// Update must therefore call the exit hooks before it overwrites that time.
void Animator::RunHooks(Hook hook, int layerIndex, int state) {
    auto& list = m_layers[static_cast<size_t>(layerIndex)].behaviours[static_cast<size_t>(state)];
    const AnimatorStateInfo info = Info(layerIndex, state, m_layers[static_cast<size_t>(layerIndex)].time);
    // Behaviours added by a hook join from the next dispatch; the list may grow meanwhile.
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        // The copy keeps the behaviour alive during the call and does not depend on the list's
        // storage, which may move when a hook adds another behaviour.
        std::shared_ptr<StateMachineBehaviour> b = list[i];
        // An exception that escaped would skip the rest of Update and leave m_evaluating set, and
        // later updates would then be ignored. Catching it here also lets the remaining behaviours
        // run.
        try {
            switch (hook) {
                case Hook::Enter: b->OnStateEnter(*this, info, layerIndex); break;
                case Hook::Update: b->OnStateUpdate(*this, info, layerIndex); break;
                case Hook::Exit: b->OnStateExit(*this, info, layerIndex); break;
            }
        } catch (const std::exception& e) {
            Log::Error("Animator '{}': {} of state '{}' failed: {}", ObjectLabel(*this),
                       HookText(static_cast<int>(hook)), info.Name(), e.what());
        } catch (...) {
            Log::Error("Animator '{}': {} of state '{}' failed", ObjectLabel(*this),
                       HookText(static_cast<int>(hook)), info.Name());
        }
    }
}

// All conditions must hold, and an empty list counts as holding, so a transition can depend on its
// exit time alone.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const auto& c : t.conditions) {
        const auto& def = m_controller->parameters[static_cast<size_t>(c.parameter)];
        const auto& v = m_params[static_cast<size_t>(c.parameter)];
        // Integers are compared as floats for Greater and Less, so a value of 3 passes "greater
        // than 2.5". Equals and NotEqual cut the threshold to an integer instead, so 2.7 is
        // treated as 2.
        float number = def.type == AnimatorParameterType::Float ? v.f : static_cast<float>(v.i);
        // Just the value 1 counts; a trigger set by a hook in this evaluation holds 2 and is not
        // seen yet.
        bool flag = def.type == AnimatorParameterType::Trigger ? v.trigger == 1 : v.b;
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: holds = flag; break;
            case AnimatorConditionMode::IfNot: holds = !flag; break;
            case AnimatorConditionMode::Greater: holds = number > c.threshold; break;
            case AnimatorConditionMode::Less: holds = number < c.threshold; break;
            case AnimatorConditionMode::Equals: holds = v.i == static_cast<int>(c.threshold); break;
            case AnimatorConditionMode::NotEqual: holds = v.i != static_cast<int>(c.threshold); break;
        }
        if (!holds) return false;
    }
    return true;
}

// Transitions are tested in list order and the first match wins, so their order in the controller
// is their priority.
const AnimatorTransition* Animator::FindTransition(const Layer& rt, int layerIndex) const {
    for (const auto& t : m_controller->layers[static_cast<size_t>(layerIndex)].transitions) {
        if (t.from == AnimatorTransition::kAnyState) {
            // Without this, an any-state transition whose conditions stay true would restart its
            // own target on every update.
            if (t.to == rt.current && !t.canTransitionToSelf) continue;
        } else if (t.from != rt.current) {
            continue;
        }
        // Layer time is not wrapped for looping clips. An exit time of 0.9 is reached once in the
        // first round and stays reached: at 1.2 the test still passes.
        if (t.hasExitTime && rt.time < t.exitTime) continue;
        if (ConditionsHold(t)) return &t;
    }
    return nullptr;
}

void Animator::Update() { Update(updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime); }

// A layer takes at most one transition per call. Calls from inside a hook are refused, because the
// outer call is still working on the same layers.
void Animator::Update(float deltaTime) {
    if (m_evaluating) {
        WarnOnce(fmt::format("Animator '{}': Update called from inside a state hook; ignored", ObjectLabel(*this)));
        return;
    }
    // Must precede the binding step, since applying a new controller throws the old bindings away.
    SyncControllerField();
    if (!m_controller) return;
    EnsureBound();
    m_evaluating = true;
    // Negative values are raised to 0, so neither the frame time nor the overall speed can run the
    // machine backwards. A delta of 0.02 at speed 2 gives a step of 0.04 seconds.
    const float step = std::max(0.0f, deltaTime) * std::max(0.0f, speed);
    for (int l = 0; l < LayerCount(); ++l) {
        Layer& rt = m_layers[static_cast<size_t>(l)];
        if (rt.pendingPlay >= 0) {
            int target = rt.pendingPlay;
            // Cleared before the hooks run, so that a Play call made by one of them is not wiped
            // out.
            rt.pendingPlay = -1;
            // A layer that has not started has no state to leave. A Play before the first update
            // thus enters its target directly, and the default state is skipped.
            if (rt.started) RunHooks(Hook::Exit, l, rt.current);
            rt.started = true;
            rt.current = target;
            rt.time = rt.pendingPlayTime;
            // Ends a running crossfade, so Play is a hard cut.
            rt.source = -1;
            RunHooks(Hook::Enter, l, rt.current);
            ApplyPose(l);
            continue;
        }
        // The first visit enters the default state and shows its opening pose; the step is not
        // added to the time, and transitions wait until the next update.
        if (!rt.started) {
            rt.started = true;
            rt.current = m_controller->layers[static_cast<size_t>(l)].defaultState;
            rt.time = 0.0f;
            RunHooks(Hook::Enter, l, rt.current);
            ApplyPose(l);
            continue;
        }
        const auto& states = m_controller->layers[static_cast<size_t>(l)].states;
        // Seconds are divided by the state's length to give normalized time: a step of 0.02 at
        // speed 1 in a clip of 0.5 seconds adds 0.04. A state's speed may be negative, hence the
        // lower limit on the next line.
        rt.time += step * states[static_cast<size_t>(rt.current)].speed / StateLength(l, rt.current);
        rt.time = std::max(0.0f, rt.time);
        if (rt.source >= 0) {
            // The outgoing state keeps playing while it fades. The fade itself is measured in the
            // scaled step, so the Animator's speed shortens or stretches it but the states' own
            // speeds do not.
            rt.sourceTime += step * states[static_cast<size_t>(rt.source)].speed / StateLength(l, rt.source);
            rt.fadeElapsed += step;
            if (rt.fadeElapsed >= rt.fadeDuration) rt.source = -1;
        }
        if (const AnimatorTransition* t = FindTransition(rt, l)) {
            // Triggers are used up by the chosen transition alone, and later layers in this update
            // no longer see them. They are cleared before the hooks run, so a hook can set the
            // same trigger again for the next update.
            for (const auto& c : t->conditions)
                if (m_controller->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
                    m_params[static_cast<size_t>(c.parameter)].trigger = 0;
            if (t->duration > 0.0f) {
                // The live values are read before anything of the new state is written; ApplyPose
                // blends from them where the outgoing clip has no matching curve.
                CaptureStart(l, t->to);
                // If a fade was still running, its older source is dropped here and the new fade
                // starts from the state that was current.
                rt.source = rt.current;
                rt.sourceTime = rt.time;
                rt.fadeElapsed = 0.0f;
                rt.fadeDuration = t->duration;
            } else {
                rt.source = -1;
            }
            // Runs while the layer still holds the old state and its final time, so the exit hooks
            // are told about the state being left.
            RunHooks(Hook::Exit, l, rt.current);
            rt.current = t->to;
            rt.time = t->offset;
            RunHooks(Hook::Enter, l, rt.current);
        } else {
            // Update hooks run in updates without a change of state, so a state entered in this
            // call gets its first one in the next call at the earliest.
            RunHooks(Hook::Update, l, rt.current);
        }
        // The pose is written after the hooks, so curves win over values a hook has set on the
        // same properties.
        ApplyPose(l);
    }
    m_evaluating = false;
    // Triggers set by hooks become visible once all layers are done, and transitions can use them
    // from the next update.
    for (auto& p : m_params)
        if (p.trigger == 2) p.trigger = 1;
    // No reference into the layers is in use any more, so the held-back controller can be applied.
    // Its default states are entered on the next update.
    if (m_hasPendingController) {
        m_hasPendingController = false;
        m_controller = std::move(m_pendingController);
        Reset();
    }
}

// ---- bones ----

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
    // The path set on this component comes first and the controller's avatar second. The last
    // branch just yields the empty string again, so that the expression stays a reference. An
    // empty path means the bone is not mapped and gives null, not the object itself. The path is
    // looked up on each call, so changes in the hierarchy take effect at once.
    auto i = static_cast<size_t>(bone);
    if (i >= m_bonePaths.size() || !GetGameObject()) return nullptr;
    const std::string& path = !m_bonePaths[i].empty() ? m_bonePaths[i]
                              : m_controller         ? m_controller->avatar[i]
                                                     : m_bonePaths[i];
    if (path.empty()) return nullptr;
    return GetGameObject()->GetTransform()->Find(path);
}

// An index out of range is ignored, and an empty path brings back the avatar's entry.
void Animator::SetBonePath(HumanBodyBones bone, std::string path) {
    auto i = static_cast<size_t>(bone);
    if (i < m_bonePaths.size()) m_bonePaths[i] = std::move(path);
}

// ---- clips ----

void Animator::Rebind() {
    // Makes the next update look up the curve targets again. This is needed after objects or
    // components are added, because a target that was missing at binding time is not searched for
    // a second time. Clearing the warnings lets targets that are still missing be reported again.
    m_bindings.clear();
    m_bound = false;
    m_warned.clear();
}

// Curves that drive the same property of the same target share one binding, even across states.
// ApplyPose relies on this to find the outgoing value that belongs to an incoming one.
int Animator::BindCurve(const ClipCurve& curve, const AnimationClip& clip) {
    for (size_t i = 0; i < m_bindings.size(); ++i) {
        const auto& b = m_bindings[i];
        if (b.property == curve.property && b.path == curve.path && b.componentType == curve.componentType &&
            b.propertyName == curve.propertyName)
            return static_cast<int>(i);
    }
    Binding b;
    b.property = curve.property;
    b.path = curve.path;
    b.componentType = curve.componentType;
    b.propertyName = curve.propertyName;
    Transform* target = curve.path.empty() ? GetTransform() : GetTransform()->Find(curve.path);
    std::string missing;
    if (!target) {
        missing = "no object at that path";
    } else if (curve.property != CurveProperty::Float) {
        b.transform = target;
    } else {
        // The first component with a matching type name is taken, and those already marked for
        // destruction are passed over.
        for (const auto& c : target->GetGameObject()->Components())
            if (!c->IsDestroyRequested() && c->TypeName() == curve.componentType) {
                b.component = c.get();
                break;
            }
        b.binder = PropertyBinderRegistry::Global().Find(curve.componentType, curve.propertyName);
        if (!b.component) missing = "no " + curve.componentType + " component there";
        else if (!b.binder) missing = "no property binder registered for it";
    }
    if (!missing.empty())
        WarnOnce(fmt::format("Animator '{}': clip '{}' drives '{}' {}.{}: {}", ObjectLabel(*this), clip.name,
                             curve.path, curve.componentType, curve.propertyName, missing));
    // A binding is stored even when its target is missing. This keeps the index lists in step with
    // the clips' curves, and reads and writes through it do nothing.
    m_bindings.push_back(std::move(b));
    return static_cast<int>(m_bindings.size() - 1);
}

void Animator::EnsureBound() {
    // Without an object m_bound stays false, so binding is tried again on a later update.
    if (m_bound || !m_controller || !GetGameObject()) return;
    m_bound = true;
    m_bindings.clear();
    for (size_t l = 0; l < m_layers.size(); ++l) {
        const auto& states = m_controller->layers[l].states;
        auto& rt = m_layers[l];
        rt.curveBindings.assign(states.size(), {});
        for (size_t s = 0; s < states.size(); ++s) {
            if (!states[s].clip) continue;
            // Entry k of a state's list belongs to curve k of its clip. ApplyPose uses one
            // position for both, so no curve may be left out here.
            for (const auto& curve : states[s].clip->curves)
                rt.curveBindings[s].push_back(BindCurve(curve, *states[s].clip));
        }
    }
}

// Reports through ok whether there was something to read. Without a target or a getter the result
// is zero, and callers must not use it as a pose.
Vector4 Animator::ReadBinding(const Binding& b, bool& ok) const {
    ok = true;
    switch (b.property) {
        case CurveProperty::LocalPosition:
            if (Transform* t = b.transform.Get()) return Vector4(t->LocalPosition(), 0.0f);
            break;
        case CurveProperty::LocalScale:
            if (Transform* t = b.transform.Get()) return Vector4(t->LocalScale(), 0.0f);
            break;
        case CurveProperty::LocalRotation:
            if (Transform* t = b.transform.Get()) return FromQuat(t->LocalRotation());
            break;
        case CurveProperty::Float:
            if (Component* c = b.component.Get(); c && b.binder && b.binder->get)
                return Vector4(b.binder->get(*c), 0, 0, 0);
            break;
    }
    ok = false;
    return Vector4(0.0f);
}

// Quietly skips a target that is gone or has no setter, so an object destroyed during playback
// does not stop the rest of the pose.
void Animator::WriteBinding(Binding& b, const Vector4& v) {
    switch (b.property) {
        case CurveProperty::LocalPosition:
            if (Transform* t = b.transform.Get()) t->SetLocalPosition(Vector3(v));
            break;
        case CurveProperty::LocalScale:
            if (Transform* t = b.transform.Get()) t->SetLocalScale(Vector3(v));
            break;
        case CurveProperty::LocalRotation:
            if (Transform* t = b.transform.Get()) t->SetLocalRotation(ToQuat(v));
            break;
        case CurveProperty::Float:
            if (Component* c = b.component.Get(); c && b.binder && b.binder->set) b.binder->set(*c, v.x);
            break;
    }
}

// Takes the target state's index and stores what its properties hold right now. In the middle of
// another fade that is the blended pose last shown, so properties the outgoing clip does not drive
// start from where they are.
void Animator::CaptureStart(int layerIndex, int state) {
    const auto& rt = m_layers[static_cast<size_t>(layerIndex)];
    if (rt.curveBindings.empty()) return;
    for (int index : rt.curveBindings[static_cast<size_t>(state)]) {
        auto& b = m_bindings[static_cast<size_t>(index)];
        b.start = ReadBinding(b, b.hasStart);
    }
}

// Layers are applied in ascending order and write full values, so on a shared property the last
// layer wins.
void Animator::ApplyPose(int layerIndex) {
    const auto& rt = m_layers[static_cast<size_t>(layerIndex)];
    if (rt.curveBindings.empty()) return;  // not bound (no object)
    const auto& states = m_controller->layers[static_cast<size_t>(layerIndex)].states;
    const auto& dst = states[static_cast<size_t>(rt.current)];
    // A state without a clip writes nothing, and its properties keep the last values, even during
    // a fade.
    if (!dst.clip) return;
    const bool fading = rt.source >= 0 && rt.fadeDuration > 0.0f;
    // For a fade of 0.2 seconds, 0.05 elapsed gives a weight of 0.25. On the update that starts
    // the transition the elapsed time is 0, so the new state does not show yet and there is no
    // jump.
    const float w = fading ? std::clamp(rt.fadeElapsed / rt.fadeDuration, 0.0f, 1.0f) : 1.0f;
    // A new stamp marks all outgoing samples of earlier calls as stale without a pass over the
    // bindings to clear them.
    ++m_stamp;
    if (fading) {
        const auto& src = states[static_cast<size_t>(rt.source)];
        if (src.clip) {
            const float t = src.clip->TimeAt(rt.sourceTime);
            const auto& indices = rt.curveBindings[static_cast<size_t>(rt.source)];
            for (size_t i = 0; i < indices.size(); ++i) {
                auto& b = m_bindings[static_cast<size_t>(indices[i])];
                b.src = src.clip->curves[i].Sample(t);
                b.srcStamp = m_stamp;
            }
        }
    }
    const float t = dst.clip->TimeAt(rt.time);
    const auto& indices = rt.curveBindings[static_cast<size_t>(rt.current)];
    for (size_t i = 0; i < indices.size(); ++i) {
        auto& b = m_bindings[static_cast<size_t>(indices[i])];
        Vector4 value = dst.clip->curves[i].Sample(t);
        if (fading) {
            // A property driven by both clips blends between their samples, and one driven by the
            // target alone blends from its captured value. If neither is available the target's
            // value applies at once. Properties driven just by the outgoing clip are not written
            // and keep their last value.
            if (b.srcStamp == m_stamp) value = Mix(b.property, b.src, value, w);
            else if (b.hasStart) value = Mix(b.property, b.start, value, w);
        }
        WriteBinding(b, value);
    }
}

}  // namespace Engine
