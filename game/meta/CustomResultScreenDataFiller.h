#pragma once

#include "engine/core/Event.h"

namespace Engine::DI {
class Container;
}
namespace Movra::GameCore::Gameplay {
class SessionArgs;
}

namespace Game::Meta {

// Adds the leaderboard's record to each finished session, so the result
// panel's leaderboard widget shows (subscribed while it lives).
class CustomResultScreenDataFiller {
public:
    explicit CustomResultScreenDataFiller(Engine::DI::Container& container);
    static void Fill(Movra::GameCore::Gameplay::SessionArgs& args);

private:
    Engine::Connection m_session;
};

}  // namespace Game::Meta
