/*
 * Builds a clip, a controller and a set of bone hierarchies in code, without reading files, and
 * drives them through a frame loop on a simulated 60 Hz clock. One controller and one counting
 * behaviour are shared by the rigs, so the counter holds totals for the crowd as a whole. A caller
 * constructs AnimatedCrowd with a rig count and then calls Frame() repeatedly. Each call first
 * sets triggers on the rigs whose turn it is and then runs one frame of the loop. The bone paths,
 * the state indexes and the parameter indexes are plain literals that must stay in step with the
 * code that builds the things they refer to.
 */
#pragma once

// A crowd of small rigs, each running the same hero-like controller: looping
// idle, a sit pose reached by a crossfade on a trigger, a rotate pass left by
// exit time, and an any-state return to idle. Shared by the allocation test
// and the benchmark.

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace AnimTest {

// Paths are relative to the object that carries the Animator. They must match the hierarchy the
// AnimatedCrowd constructor creates, or the curves would find no object to drive.
inline const char* kCrowdBones[] = {"Hips", "Hips/Spine", "Hips/Spine/Head", "Hips/LeftLeg", "Hips/RightLeg",
                                    "Hips/Spine/LeftArm", "Hips/Spine/RightArm"};

// Gives each bone a rotation curve of five evenly spaced keys, plus one position curve. The angle
// is bend times k % 3, so a bend of 10 yields 0, 10, 20, 0, 10 and the pose keeps changing between
// keys.
inline std::shared_ptr<Engine::AnimationClip> CrowdClip(const std::string& name, float length, bool loop,
                                                        float bend) {
    auto clip = std::make_shared<Engine::AnimationClip>();
    clip->name = name;
    clip->length = length;
    clip->loop = loop;
    for (const char* path : kCrowdBones) {
        Engine::ClipCurve c;
        c.path = path;
        c.componentType = "Transform";
        c.propertyName = "localRotation";
        c.property = Engine::CurveProperty::LocalRotation;
        for (int k = 0; k <= 4; ++k) {
            Engine::Quaternion q = Engine::QuaternionFromEuler(Engine::Vector3(bend * static_cast<float>(k % 3), 0, 0));
            // Key times rise from 0 to exactly length, which keeps them in ascending order. For
            // the 0.4 s rotate clip they are 0, 0.1, 0.2, 0.3 and 0.4.
            c.keys.push_back({length * static_cast<float>(k) / 4.0f, Engine::Vector4(q.x, q.y, q.z, q.w)});
        }
        clip->curves.push_back(std::move(c));
    }
    // The path stays empty, so this curve moves the animated root itself and not a bone. The sit
    // clip, with bend 40, raises it from 0 to 0.4.
    Engine::ClipCurve pos;
    pos.componentType = "Transform";
    pos.propertyName = "localPosition";
    pos.property = Engine::CurveProperty::LocalPosition;
    pos.keys = {{0.0f, Engine::Vector4(0.0f)}, {length, Engine::Vector4(0, bend * 0.01f, 0, 0)}};
    clip->curves.push_back(std::move(pos));
    return clip;
}

inline std::shared_ptr<Engine::AnimatorController> CrowdController() {
    using namespace Engine;
    auto c = std::make_shared<AnimatorController>();
    c->source = "crowd";
    // The order here fixes the parameter indexes the transitions use below: sit is 0 and idle is
    // 1.
    for (const char* name : {"sit", "idle"}) {
        AnimatorParameter p;
        p.name = name;
        p.nameHash = AnimatorStringToHash(name);
        p.type = AnimatorParameterType::Trigger;
        c->parameters.push_back(p);
    }
    AnimatorLayer layer;
    // Appends to the layer, so a state's index is its position in the calls that follow: idle 0,
    // sit 1, rotate 2.
    auto state = [&](const char* name, std::shared_ptr<AnimationClip> clip) {
        AnimatorState s;
        s.name = name;
        s.nameHash = AnimatorStringToHash(name);
        s.clip = std::move(clip);
        layer.states.push_back(std::move(s));
    };
    state("idle", CrowdClip("idle", 1.0f, true, 10.0f));
    state("sit", CrowdClip("sit", 0.5f, false, 40.0f));
    state("rotate", CrowdClip("rotate", 0.4f, false, 80.0f));
    // A negative trigger means no condition, and a negative exitTime means the transition does not
    // wait for one. Each call must supply at least one of the two, because the JSON loader also
    // refuses a transition that has neither.
    auto transition = [&](int from, int to, int trigger, float exitTime, float duration) {
        AnimatorTransition t;
        t.from = from;
        t.to = to;
        if (trigger >= 0) t.conditions.push_back({trigger, AnimatorConditionMode::If, 0.0f});
        t.hasExitTime = exitTime >= 0.0f;
        t.exitTime = exitTime;
        t.duration = duration;
        layer.transitions.push_back(t);
    };
    transition(AnimatorTransition::kAnyState, 0, 1, -1.0f, 0.1f);
    transition(0, 1, 0, -1.0f, 0.1f);
    // Exit time 1.0 is the end of the clip, so sit is left after 0.5 s, which is 30 frames at 60
    // per second.
    transition(1, 2, -1, 1.0f, 0.1f);
    transition(2, 0, -1, 1.0f, 0.2f);
    c->layers.push_back(std::move(layer));
    return c;
}

struct CountingBehaviour : Engine::StateMachineBehaviour {
    long calls = 0, enters = 0;
    void OnStateEnter(Engine::Animator&, const Engine::AnimatorStateInfo&, int) override {
        ++calls;
        ++enters;
    }
    void OnStateUpdate(Engine::Animator&, const Engine::AnimatorStateInfo&, int) override { ++calls; }
    void OnStateExit(Engine::Animator&, const Engine::AnimatorStateInfo&, int) override { ++calls; }
};

struct AnimatedCrowd {
    // Must be declared before world, which is built from a reference to it. Members are destroyed
    // in reverse order, so the loop also outlives the world.
    std::unique_ptr<Engine::FrameLoop> loop = std::make_unique<Engine::FrameLoop>(std::make_unique<Engine::SimulatedClock>(60.0));
    std::unique_ptr<Engine::World> world = std::make_unique<Engine::World>(*loop);
    std::vector<Engine::Animator*> animators;
    std::shared_ptr<CountingBehaviour> counter = std::make_shared<CountingBehaviour>();
    int sitHash = Engine::Animator::StringToHash("sit");
    int idleHash = Engine::Animator::StringToHash("idle");
    long frame = 0;

    explicit AnimatedCrowd(int count) {
        world->CreateScene("Crowd", 0);
        auto controller = CrowdController();
        for (int i = 0; i < count; ++i) {
            auto* root = Engine::GameObject::Create("rig" + std::to_string(i));
            auto* hips = Engine::GameObject::Create("Hips", root);
            auto* spine = Engine::GameObject::Create("Spine", hips);
            Engine::GameObject::Create("Head", spine);
            Engine::GameObject::Create("LeftArm", spine);
            Engine::GameObject::Create("RightArm", spine);
            Engine::GameObject::Create("LeftLeg", hips);
            Engine::GameObject::Create("RightLeg", hips);
            auto* a = root->AddComponent<Engine::Animator>(controller);
            for (const char* s : {"idle", "sit", "rotate"}) a->AddBehaviourInstance(s, counter);
            animators.push_back(a);
        }
    }
    // Game code pokes a few rigs each frame the way the hero's animation
    // module does (reset every trigger, set one), then the frame loop
    // evaluates them all. Each rig: sit (30 frames), rotate, cut short back to
    // idle by the any-state transition, once every 90 frames.
    void Poke(Engine::Animator& a, int trigger) {
        // Both triggers are cleared first so that one still pending from an earlier poke cannot
        // start a transition of its own next to the new one.
        a.ResetTrigger(sitHash);
        a.ResetTrigger(idleHash);
        a.SetTrigger(trigger);
    }
    void Frame() {
        ++frame;
        for (size_t i = 0; i < animators.size(); ++i) {
            // Neighbouring rigs are 7 frames apart, which spreads the transitions over time. Rig 0
            // gets its sit trigger on frame 90 and rig 1 on frame 83. As 7 and 90 share no factor,
            // up to 90 rigs each have a phase of their own.
            long phase = (frame + static_cast<long>(i) * 7) % 90;
            if (phase == 0) Poke(*animators[i], sitHash);
            if (phase == 40) Poke(*animators[i], idleHash);
        }
        // Runs after the pokes, so triggers set above are already in place when the animators are
        // evaluated in this frame.
        loop->RunFrame();
    }
};

}  // namespace AnimTest
