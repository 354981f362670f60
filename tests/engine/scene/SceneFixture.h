#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "tests/support/FrameSteps.h"

namespace TestSupport {

// A frame loop on a simulated clock with a World and one active scene.
struct SceneFixture : ::testing::Test, TestSupport::FrameSteps {
    std::vector<std::string> log;  // declared first: outlives the World's final hooks
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::World world{loop};
    Engine::Scene* scene = world.CreateScene("Test", 0);

};

// Records every hook it receives, as "<name>.<hook>", into a shared log.
struct Recorder : Engine::Component {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    Recorder(std::vector<std::string>* l, std::string t) : log(l), tag(std::move(t)) {}
    void Say(const char* hook) { log->push_back(tag + "." + hook); }
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void Start() override { Say("Start"); }
    void Update() override { Say("Update"); }
    void LateUpdate() override { Say("LateUpdate"); }
    void OnDisable() override { Say("OnDisable"); }
    void OnDestroy() override { Say("OnDestroy"); }
};

}  // namespace TestSupport
