#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/HumanBodyBones.h"
#include "engine/anim/PropertyBinder.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace Engine {

class Transform;

// A snapshot of one layer's state, handed to behaviours and answered by
// Animator::GetCurrentStateInfo.
struct AnimatorStateInfo {
    int layer = 0;
    int stateIndex = -1;                     // -1: no state (no controller, or not evaluated yet)
    const AnimatorState* state = nullptr;    // owned by the controller
    float normalizedTime = 0.0f;             // 0 at entry, 1 at the end of one pass; grows past 1
    float length = 0.0f;                     // seconds of one pass at speed 1
    float speed = 1.0f;                      // the state's own speed
    bool loop = false;

    bool IsName(std::string_view name) const { return state && state->name == name; }
    int NameHash() const { return state ? state->nameHash : 0; }
    std::string_view Name() const { return state ? std::string_view(state->name) : std::string_view{}; }
};

enum class AnimatorUpdateMode : uint8_t { Normal, UnscaledTime };

// Runs an AnimatorController on a GameObject: parameters, per-layer current
// state, transitions, state behaviours, and clips applied to the object's
// hierarchy. Evaluated once per frame in the Update phase (or by Update(dt)).
//
// The rules the game relies on:
// - a trigger stays set until a transition that tests it fires (which resets
//   it) or it is reset;
// - a trigger set during an evaluation (from a hook) counts from the next one;
// - hooks never nest: Update() from inside a hook is ignored, Play() and
//   SetController() from inside a hook wait for the end of the evaluation;
// - when a transition fires, the left state's OnStateExit runs before the
//   entered state's OnStateEnter, and the entered state is current from then
//   on (a crossfade only blends poses);
// - at most one state change per layer per evaluation.
// The first evaluation enters each layer's default state; Update(0) does so at once.
class Animator final : public Component {
public:
    Animator();
    explicit Animator(std::shared_ptr<const AnimatorController> controller);
    ~Animator() override;
    std::string TypeName() const override { return "Animator"; }

    static int StringToHash(std::string_view name) { return AnimatorStringToHash(name); }

    // Starts over with the controller's defaults: parameters reset, layers
    // enter their default states at the next evaluation. Behaviours named by
    // the controller are created from StateMachineBehaviourRegistry::Global().
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& Controller() const { return m_controller; }

    // Set by templates (field "controller"); applied before injection and the
    // first evaluation, as SetController would.
    std::shared_ptr<AnimatorController> controllerAsset;

    float speed = 1.0f;  // multiplies the time of every layer; 0 freezes clips and exit times
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    // Parameters, by name or by StringToHash(name). An unknown name or a
    // mismatched type logs a warning once and changes nothing.
    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);
    // Clears every trigger still set.
    void ResetTriggers();
    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    bool GetBool(std::string_view name) const;  // also answers whether a trigger is set
    bool GetBool(int id) const;
    void SetInteger(std::string_view name, int value);
    void SetInteger(int id, int value);
    int GetInteger(std::string_view name) const;
    int GetInteger(int id) const;
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;
    bool HasParameter(std::string_view name) const;

    // Switches the layer to `state` at the next evaluation (exit and enter hooks run then).
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
    // One evaluation advancing `deltaTime` seconds (times speed).
    void Update(float deltaTime);

    int LayerCount() const { return static_cast<int>(m_layers.size()); }
    AnimatorStateInfo GetCurrentStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    // Humanoid bones through the controller's avatar, or a per-animator override.
    Transform* GetBoneTransform(HumanBodyBones bone) const;
    void SetBonePath(HumanBodyBones bone, std::string path);

    // Adds a behaviour to a state, in addition to those the controller names.
    // Kept across SetController (re-attached by state name). False (and a
    // warning) when the current controller has no such state.
    bool AddBehaviourInstance(std::string_view state, std::shared_ptr<StateMachineBehaviour> behaviour,
                              int layer = 0);
    template <typename T>
    std::vector<T*> GetBehaviours() const {
        std::vector<T*> out;
        for (const auto& layer : m_layers)
            for (const auto& list : layer.behaviours)
                for (const auto& b : list)
                    if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
        return out;
    }
    template <typename T>
    T* GetBehaviour() const {
        for (const auto& layer : m_layers)
            for (const auto& list : layer.behaviours)
                for (const auto& b : list)
                    if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    // Every behaviour, each once, in layer/state order.
    std::vector<std::shared_ptr<StateMachineBehaviour>> AllBehaviours() const;

    // Resolves clip curves to objects and properties again (after the
    // hierarchy or the property binders changed).
    void Rebind();

    void Inject(DI::Container& container) override;

protected:
    void Awake() override;
    void Update() override;

private:
    struct ParamValue {
        float f = 0.0f;
        int i = 0;
        bool b = false;
        uint8_t trigger = 0;  // 0 clear, 1 set, 2 set during the running evaluation
    };
    struct Binding {
        CurveProperty property = CurveProperty::Float;
        std::string path;
        std::string componentType;
        std::string propertyName;
        Ref<Transform> transform;
        Ref<Component> component;
        std::shared_ptr<const FloatPropertyBinder> binder;
        Vector4 start{0.0f}, src{0.0f};
        bool hasStart = false;
        uint32_t srcStamp = 0;
    };
    struct Layer {
        bool started = false;
        int current = -1;
        float time = 0.0f;  // normalized time of the current state
        int source = -1;    // crossfade source state, -1 when not fading
        float sourceTime = 0.0f;
        float fadeElapsed = 0.0f;
        float fadeDuration = 0.0f;
        int pendingPlay = -1;
        float pendingPlayTime = 0.0f;
        std::vector<std::vector<std::shared_ptr<StateMachineBehaviour>>> behaviours;  // per state
        std::vector<std::vector<int>> curveBindings;  // per state, per curve: binding index or -1
    };
    struct Injected {
        int layer;
        std::string state;
        std::shared_ptr<StateMachineBehaviour> behaviour;
    };
    enum class Hook : uint8_t { Enter, Update, Exit };

    void Reset();
    int Param(std::string_view name, AnimatorParameterType type, const char* op) const;
    int Param(int id, AnimatorParameterType type, const char* op) const;
    int CheckType(int index, std::string_view label, AnimatorParameterType type, const char* op) const;
    void WarnOnce(const std::string& message) const;
    void DoSetTrigger(int index);
    bool ConditionsHold(const AnimatorTransition& t) const;
    const AnimatorTransition* FindTransition(const Layer& layer, int layerIndex) const;
    void RunHooks(Hook hook, int layerIndex, int state);
    AnimatorStateInfo Info(int layerIndex, int state, float time) const;
    float StateLength(int layerIndex, int state) const;
    void EnsureBound();
    int BindCurve(const ClipCurve& curve, const AnimationClip& clip);
    Vector4 ReadBinding(const Binding& b, bool& ok) const;
    void WriteBinding(Binding& b, const Vector4& value);
    void CaptureStart(int layerIndex, int state);
    void ApplyPose(int layerIndex);
    void AttachInjected(const Injected& injected, bool warn);
    void SyncControllerField();

    std::shared_ptr<const AnimatorController> m_controller;
    std::shared_ptr<const AnimatorController> m_pendingController;
    bool m_hasPendingController = false;
    std::vector<ParamValue> m_params;
    std::vector<Layer> m_layers;
    std::vector<Binding> m_bindings;
    std::vector<Injected> m_injected;
    std::array<std::string, static_cast<size_t>(HumanBodyBones::LastBone)> m_bonePaths{};
    mutable std::vector<std::string> m_warned;
    const AnimatorController* m_appliedField = nullptr;
    bool m_bound = false;
    bool m_evaluating = false;
    uint32_t m_stamp = 0;
};

}  // namespace Engine
