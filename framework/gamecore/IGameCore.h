#pragma once

#include <memory>

namespace Movra::GameCore::Gameplay {
class SessionArgs;
}

namespace Movra::GameCore::Main {

// Opens the result screen for a finished session.
class IGameCore {
public:
    virtual ~IGameCore() = default;
    virtual void ShowResult(const std::shared_ptr<Gameplay::SessionArgs>& args) = 0;
};

}  // namespace Movra::GameCore::Main
