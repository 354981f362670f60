#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace Movra::Core::Commands {

// Keeps its object (its hierarchy's root) across scene changes from the
// moment it starts.
class DontDestroyOnLoad : public Engine::Component {
public:
    std::string TypeName() const override { return "DontDestroyOnLoad"; }

protected:
    void Start() override;
};

}  // namespace Movra::Core::Commands
