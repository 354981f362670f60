#pragma once

#include <memory>

#include "engine/core/Event.h"

namespace Engine::DI {
class Container;
}
namespace Modules::Core::Modules::Scripts::Model::User {
class User;
}
namespace Movra::GameCore::Gameplay {
class SessionArgs;
}

namespace Movra::ResultScreen {

class LevelMultipliersConfig;
class ResultScreenData;

// Writes the title, level and money records into each finished session
// (subscribed to the session signal while it lives).
class ResultScreenSessionFiller {
public:
    ResultScreenSessionFiller(Engine::DI::Container& container,
                              std::shared_ptr<::Modules::Core::Modules::Scripts::Model::User::User> user,
                              std::shared_ptr<ResultScreenData> resultScreenData,
                              std::shared_ptr<LevelMultipliersConfig> multipliers);

    void Fill(GameCore::Gameplay::SessionArgs& args);

private:
    std::shared_ptr<::Modules::Core::Modules::Scripts::Model::User::User> m_user;
    std::shared_ptr<ResultScreenData> m_resultScreenData;
    std::shared_ptr<LevelMultipliersConfig> m_multipliers;
    Engine::Connection m_session;
};

}  // namespace Movra::ResultScreen
