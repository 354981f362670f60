#pragma once

#include <string>

namespace Modules::Core::Modules::Scripts::Model::User {
class User;
}
namespace Movra::GameCore::Main {
class GameCoreConfig;
}

namespace Movra::GameCore::Levels::UserExtension {

// The level id of the sub-level to play now: the user's CurrentSubLevel of the
// catalogue entry for CurrentLevelIndex. A sub-level index past the entry's
// list is logged and the first sub-level is played. Empty when there is no
// catalogue or the entry has no sub-level.
std::string GetTargetLevelId(const ::Modules::Core::Modules::Scripts::Model::User::User& user,
                             const Main::GameCoreConfig& gameConfig);

}  // namespace Movra::GameCore::Levels::UserExtension
