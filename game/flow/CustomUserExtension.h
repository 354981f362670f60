#pragma once

#include <string>

namespace Modules::Core::Modules::Scripts::Model::User {
class User;
}
namespace Movra::GameCore::Main {
class GameCoreConfig;
}

namespace Game::Flow::CustomUserExtension {

// The level id the game plays for the current level: the first sub-level of
// the catalogue entry for the user's CurrentLevelIndex (empty when there is none).
std::string CustomGetTargetLevelId(const ::Modules::Core::Modules::Scripts::Model::User::User& user,
                                   const Movra::GameCore::Main::GameCoreConfig& gameConfig);

}  // namespace Game::Flow::CustomUserExtension
