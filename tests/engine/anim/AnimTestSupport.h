#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Log.h"
#include "tests/engine/scene/SceneFixture.h"

namespace AnimTest {

using Log = std::vector<std::string>;

// Parses an in-memory controller; fails the test with the loader's text.
inline std::shared_ptr<Engine::AnimatorController> Controller(const std::string& text,
                                                              const std::string& baseDir = "") {
    std::string error;
    auto c = Engine::AnimatorController::FromJson(nlohmann::json::parse(text), "test.json", baseDir, error);
    EXPECT_TRUE(c) << error;
    return c;
}

inline std::string ControllerError(const std::string& text, const std::string& baseDir = "") {
    std::string error;
    auto c = Engine::AnimatorController::FromJson(nlohmann::json::parse(text), "broken.json", baseDir, error);
    EXPECT_FALSE(c);
    return error;
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Writes "<hook>:<state>" (with a layer prefix on layers above 0) for every
// hook it sees; optional actions run inside the hooks.
struct RecordingBehaviour : Engine::StateMachineBehaviour {
    Log* log = nullptr;
    std::function<void(Engine::Animator&)> onEnter, onUpdate, onExit;

    explicit RecordingBehaviour(Log* l) : log(l) {}
    void Say(const char* hook, const Engine::AnimatorStateInfo& s, int layer) {
        log->push_back((layer ? "L" + std::to_string(layer) + " " : std::string()) + hook + ":" +
                       std::string(s.Name()));
    }
    void OnStateEnter(Engine::Animator& a, const Engine::AnimatorStateInfo& s, int layer) override {
        Say("enter", s, layer);
        if (onEnter) onEnter(a);
    }
    void OnStateUpdate(Engine::Animator& a, const Engine::AnimatorStateInfo& s, int layer) override {
        Say("update", s, layer);
        if (onUpdate) onUpdate(a);
    }
    void OnStateExit(Engine::Animator& a, const Engine::AnimatorStateInfo& s, int layer) override {
        Say("exit", s, layer);
        if (onExit) onExit(a);
    }
};

// A scene with one animated object and a recorder on each state of layer 0
// (and of other layers when asked).
struct AnimFixture : TestSupport::SceneFixture {
    Engine::GameObject* object = Engine::GameObject::Create("hero");
    Engine::Animator* animator = object->AddComponent<Engine::Animator>();
    Log events;
    std::vector<std::shared_ptr<RecordingBehaviour>> recorders;

    // Installs the controller and one recorder per state; answers the recorders by state name order.
    void Use(std::shared_ptr<Engine::AnimatorController> controller) {
        ASSERT_TRUE(controller);
        animator->SetController(controller);
        for (size_t l = 0; l < controller->layers.size(); ++l)
            for (const auto& s : controller->layers[l].states) {
                auto r = std::make_shared<RecordingBehaviour>(&events);
                animator->AddBehaviourInstance(s.name, r, static_cast<int>(l));
                recorders.push_back(r);
            }
    }
    RecordingBehaviour& On(const std::string& state, int layer = 0) {
        const auto& c = *animator->Controller();
        size_t index = 0;
        for (size_t l = 0; l < c.layers.size(); ++l)
            for (const auto& s : c.layers[l].states) {
                if (static_cast<int>(l) == layer && s.name == state) return *recorders[index];
                ++index;
            }
        ADD_FAILURE() << "no state " << state;
        return *recorders.front();
    }
    // Events of one evaluation.
    Log Step(float dt = 0.0f) {
        events.clear();
        animator->Update(dt);
        return events;
    }
    std::string Current(int layer = 0) const {
        return std::string(animator->GetCurrentStateInfo(layer).Name());
    }
};

}  // namespace AnimTest
