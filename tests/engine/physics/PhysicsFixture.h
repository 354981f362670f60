/*
 * Gives each test a small physics scene that it advances by hand, with helpers that build simple
 * objects and a component that records callbacks. A test places objects with Box, Ball or Ground,
 * then calls Steps to let the simulation act on them. An EventRecorder handed the address of
 * events appends to that list as its callbacks arrive. The time step is set on entry and the layer
 * collision matrix reset on exit, because both are static and outlive a single test.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"

namespace TestSupport {

// A frame loop on a simulated 50 Hz clock (one fixed step per frame), a World
// with one scene and its PhysicsWorld.
struct PhysicsFixture : ::testing::Test {
    std::vector<std::string> events;  // outlives the World's final callbacks
    // The world is built from loop and physics from world, so keep this member order: destruction
    // runs in reverse, and each goes before the one it was built from.
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(50.0)};
    Engine::World world{loop};
    Engine::Scene* scene = world.CreateScene("Physics", 0);
    Engine::PhysicsWorld physics{world};

    // A 50 Hz frame lasts 1 / 50 = 0.02 s, the same as this step.
    PhysicsFixture() { Engine::Time::fixedDeltaTime = 0.02f; }
    ~PhysicsFixture() override { Engine::Physics::ResetLayerCollisionMatrix(); }

    // Runs frames until `n` fixed steps have run.
    void Steps(int n) {
        int done = 0;
        while (done < n) {
            loop.RunFrame();
            // Adds what the frame really ran, as a frame need not contain exactly one fixed step.
            done += loop.LastFixedSteps();
        }
    }

    Engine::GameObject* Box(const std::string& name, const Engine::Vector3& position, const Engine::Vector3& size,
                            float mass, Engine::GameObject* parent = nullptr) {
        Engine::GameObject* go = parent ? Engine::GameObject::Create(name, parent) : Engine::GameObject::Create(name);
        // The position is in world space even when a parent is given.
        go->GetTransform()->SetPosition(position);
        go->AddComponent<Engine::BoxCollider>()->SetSize(size);
        // A mass of zero or less adds no Rigidbody, so the collider stays static or, under a
        // parent with a body, joins that body.
        if (mass > 0.0f) go->AddComponent<Engine::Rigidbody>()->SetMass(mass);
        return go;
    }

    Engine::GameObject* Ball(const std::string& name, const Engine::Vector3& position, float radius, float mass) {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        go->GetTransform()->SetPosition(position);
        go->AddComponent<Engine::SphereCollider>()->SetRadius(radius);
        if (mass > 0.0f) go->AddComponent<Engine::Rigidbody>()->SetMass(mass);
        return go;
    }

    // Centred at -0.5 and 1 thick, so the top surface lies at y = 0.
    Engine::GameObject* Ground() { return Box("Ground", {0, -0.5f, 0}, {40, 1, 40}, 0.0f); }
};

// Logs contact and trigger callbacks as "<tag>.<Event>(<other object>)";
// stays are counted, not logged.
struct EventRecorder : Engine::Component {
    // Not owned; it must be non-null and outlive this component, since Say writes through it
    // unchecked.
    std::vector<std::string>* log;
    std::string tag;
    int stays = 0;
    int triggerStays = 0;
    Engine::Vector3 lastNormal{0.0f};
    Engine::Vector3 lastRelativeVelocity{0.0f};
    int lastContactCount = 0;
    EventRecorder(std::vector<std::string>* l, std::string t) : log(l), tag(std::move(t)) {}
    void Say(const char* what, const Engine::Collider& other) {
        log->push_back(tag + "." + what + "(" + other.GetGameObject()->Name() + ")");
    }
    void OnCollisionEnter(const Engine::Collision& c) override {
        Say("Enter", *c.collider);
        lastContactCount = c.contactCount;
        // Without contacts the normal from an earlier Enter is kept, so check lastContactCount
        // before relying on it.
        if (c.contactCount > 0) lastNormal = c.GetContact(0).normal;
        lastRelativeVelocity = c.relativeVelocity;
    }
    void OnCollisionStay(const Engine::Collision&) override { ++stays; }
    void OnCollisionExit(const Engine::Collision& c) override { Say("Exit", *c.collider); }
    void OnTriggerEnter(Engine::Collider& other) override { Say("TriggerEnter", other); }
    void OnTriggerStay(Engine::Collider&) override { ++triggerStays; }
    void OnTriggerExit(Engine::Collider& other) override { Say("TriggerExit", other); }
};

}  // namespace TestSupport
