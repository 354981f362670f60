/*
 * Gives the data tests a container with the player data bindings over a settings store held in
 * memory, with a frame loop on a simulated clock. SetUp registers two equipable item classes under
 * type names, adds the data installer, builds the container and resolves the user last. A test can
 * then put record text into the store, load a model and read what was written back.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/di/Container.h"
#include "engine/platform/SettingsStore.h"
#include "framework/commands/IAppSubLoader.h"
#include "framework/data/DataInstaller.h"
#include "framework/data/AdditionalUserData.h"
#include "framework/data/GameDataModel.h"
#include "framework/data/User.h"

namespace TestSupport {

// An equipable item class of the game's kind, for the equip rules.
class SkinItem final : public Modules::Core::Modules::Scripts::Model::Item::Item {
public:
    // An empty id leaves m_id as the base class set it; the default argument lets the class be
    // made without one.
    explicit SkinItem(std::string id = "") { if (!id.empty()) m_id = std::move(id); }
    bool IsEquipable() const override { return true; }
    template <typename S>
    static void Describe(S& s) { DescribeItem(s); }
};

class HatItem final : public Modules::Core::Modules::Scripts::Model::Item::Item {
public:
    explicit HatItem(std::string id = "") { if (!id.empty()) m_id = std::move(id); }
    bool IsEquipable() const override { return true; }
    template <typename S>
    static void Describe(S& s) { DescribeItem(s); }
};

// The application container with the data bindings over an in-memory store.
struct DataFixture : ::testing::Test {
    // Declared before the container, so it is destroyed after it; Build is handed a pointer to
    // this loop.
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    std::shared_ptr<Engine::Platform::SettingsStore> store = Engine::Platform::CreateMemorySettingsStore();
    Engine::DI::Container container{"App"};
    std::shared_ptr<Modules::Core::Modules::Scripts::Model::User::User> user;

    void SetUp() override {
        using Movra::Storage::RecordTypes;
        using Modules::Core::Modules::Scripts::Model::Item::IItem;
        // Registered before a record is loaded, so that a stored "$type" can lead back to these
        // classes.
        RecordTypes::Register<SkinItem, IItem>("Game.Test.SkinItem", "Game");
        RecordTypes::Register<HatItem, IItem>("Game.Test.HatItem", "Game");
        // The installer has to be in the list before Build, and the user can be resolved only
        // afterwards.
        container.Installers().push_back(std::make_shared<Movra::Storage::DataInstaller>(store));
        container.Build(&loop);
        user = container.Resolve<Modules::Core::Modules::Scripts::Model::User::User>();
    }

    static constexpr const char* kUserKey = "Modules.Core.Modules.Scripts.Model.User.User";
};

}  // namespace TestSupport
