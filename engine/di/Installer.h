#pragma once

#include <string>

namespace Engine::DI {

class Container;

// Registers a group of bindings. Plain installers run in the order they were
// added; installer assets and template installers run sorted by
// InstallationOrder (lowest first, stable).
class Installer {
public:
    virtual ~Installer() = default;
    virtual void InstallBindings(Container& container) = 0;
    virtual int InstallationOrder() const { return 0; }
};

}  // namespace Engine::DI
