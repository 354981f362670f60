#pragma once

#include "engine/core/Lifetime.h"

namespace Engine::DI {
class Container;
}

namespace Movra::UI {

class IPanelAssetProvider;
class PanelCommandsFactory;
class PanelLayer;
class UIPanel;

// What panel commands use from the manager that runs them, and nothing more:
// the panel assets, the layers panels sit on, the container panels are made
// with and the factory of follow-up commands. A command may outlive its
// manager; it sees the services through Watch() and fails once they are gone.
class PanelServices {
public:
    virtual IPanelAssetProvider* Assets() const = 0;
    virtual PanelLayer* GetOrCreateLayer(int order) = 0;
    virtual void TryDestroyLayer(PanelLayer* layer) = 0;
    virtual void DropPanelFromLayer(UIPanel* panel, int order) = 0;
    virtual Engine::DI::Container* DefaultContainer() const = 0;
    virtual PanelCommandsFactory& Factory() = 0;

    Engine::Lifetime::Watcher Watch() const { return m_life.Watch(); }

protected:
    PanelServices() = default;
    ~PanelServices() = default;
    // The owner ends the services first thing in its destructor.
    void EndServices() { m_life.End(); }

private:
    Engine::Lifetime m_life;
};

}  // namespace Movra::UI
