#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Lifetime.h"
#include "engine/scene/Object.h"
#include "framework/commands/AbstractCommand.h"
#include "framework/ui/PanelAssets.h"
#include "framework/ui/PanelServices.h"
#include "framework/ui/UIPanelData.h"

namespace Engine {
class GameObject;
namespace DI {
class Container;
}
}  // namespace Engine

namespace Movra::UI {

class UIPanel;

// A panel operation that runs over several frames. Execute() defers the start
// to the next frame's update; a command cancelled or already started by then
// does not start. Completion is reported once.
class PanelCommand : public Movra::Core::Commands::AbstractCommand {
public:
    ~PanelCommand() override;

    Engine::Ref<UIPanel> Panel;
    std::string PanelId;
    bool Canceled = false;

    void Execute() override;
    // Marks the command cancelled and completes it with failure.
    void Cancel();
    // Starts now instead of next frame (teardown, where no next frame comes).
    void StartNow();
    bool Started() const { return m_started; }

protected:
    PanelCommand(PanelServices& services, std::string panelId);
    virtual void Start() = 0;
    // Called every frame between BeginPolling and StopPolling (or completion).
    virtual void Poll() {}
    void BeginPolling();
    void StopPolling();
    // Reports the result once; later calls do nothing.
    void Complete(bool result);
    // Null once the manager that made the command has gone.
    PanelServices* Services() const { return m_servicesLife.Alive() ? m_services : nullptr; }

private:
    void RemoveHook(Engine::HookHandle& handle);
    PanelServices* m_services;
    Engine::Lifetime::Watcher m_servicesLife;
    Engine::FrameLoop* m_loop = nullptr;
    Engine::HookHandle m_startHook, m_pollHook;
    int64_t m_executeFrame = 0;
    bool m_started = false;
};
using PanelCommandPtr = std::shared_ptr<PanelCommand>;

// Loads the panel asset without showing it.
class LoadPanelCommand final : public PanelCommand {
public:
    LoadPanelCommand(PanelServices& services, std::string panelId) : PanelCommand(services, std::move(panelId)) {}

protected:
    void Start() override;

private:
    std::shared_ptr<PanelLoad> m_load;
};

// Loads, instantiates, initialises and shows a panel.
class ShowPanelCommand final : public PanelCommand {
public:
    ShowPanelCommand(PanelServices& services, std::string panelId, Engine::GameObject* camera, PanelDataPtr data,
                     Engine::DI::Container* container, bool showInstance);

    bool PanelLoaded = false;
    Engine::Event<> PanelLoadedEvent;

protected:
    void Start() override;
    void Poll() override;

private:
    void OnLoaded();
    void DestroyInstance();
    Engine::Ref<Engine::GameObject> m_camera;
    PanelDataPtr m_data;
    Engine::DI::Container* m_container;
    bool m_showInstance;
    std::shared_ptr<PanelLoad> m_load;
};

// De-initialises and destroys the panel, drops an empty layer.
class UnloadPanelCommand final : public PanelCommand {
public:
    UnloadPanelCommand(PanelServices& services, UIPanel* panel);

protected:
    void Start() override;
};

// Hides the panel and then unloads it.
class HidePanelCommand final : public PanelCommand {
public:
    HidePanelCommand(PanelServices& services, UIPanel* panel, bool hideInstance);

protected:
    void Start() override;
    void Poll() override;

private:
    bool m_hideInstance;
    std::shared_ptr<UnloadPanelCommand> m_unload;
};

// Passes new data to a shown panel.
class UpdatePanelCommand final : public PanelCommand {
public:
    UpdatePanelCommand(PanelServices& services, UIPanel* panel, PanelDataPtr data);

protected:
    void Start() override;

private:
    PanelDataPtr m_data;
};

// Shows the new panel and hides the old one as soon as the new asset has loaded.
class ChangePanelCommand final : public PanelCommand {
public:
    ChangePanelCommand(PanelServices& services, UIPanel* panelToHide, std::string showId, Engine::GameObject* camera,
                       PanelDataPtr data, Engine::DI::Container* container, bool changeInstance);

    UIPanel* HiddenPanel() const { return m_hide.Get(); }
    // True once the old panel's hide has been started by this change.
    bool HideStarted() const { return m_hideCommand != nullptr; }
    const std::shared_ptr<ShowPanelCommand>& ShowCommand() const { return m_show; }

protected:
    void Start() override;

private:
    Engine::Ref<UIPanel> m_hide;
    bool m_changeInstance;
    std::shared_ptr<ShowPanelCommand> m_show;
    std::shared_ptr<HidePanelCommand> m_hideCommand;
};

// Makes the six panel commands; the manager resolves a derived one when bound.
class PanelCommandsFactory {
public:
    virtual ~PanelCommandsFactory() = default;
    virtual std::shared_ptr<LoadPanelCommand> CreateLoad(PanelServices& m, std::string id) {
        return std::make_shared<LoadPanelCommand>(m, std::move(id));
    }
    virtual std::shared_ptr<ShowPanelCommand> CreateShow(PanelServices& m, std::string id, Engine::GameObject* camera,
                                                         PanelDataPtr data, Engine::DI::Container* container,
                                                         bool instant) {
        return std::make_shared<ShowPanelCommand>(m, std::move(id), camera, std::move(data), container, instant);
    }
    virtual std::shared_ptr<HidePanelCommand> CreateHide(PanelServices& m, UIPanel* panel, bool instant) {
        return std::make_shared<HidePanelCommand>(m, panel, instant);
    }
    virtual std::shared_ptr<UnloadPanelCommand> CreateUnload(PanelServices& m, UIPanel* panel) {
        return std::make_shared<UnloadPanelCommand>(m, panel);
    }
    virtual std::shared_ptr<UpdatePanelCommand> CreateUpdate(PanelServices& m, UIPanel* panel, PanelDataPtr data) {
        return std::make_shared<UpdatePanelCommand>(m, panel, std::move(data));
    }
    virtual std::shared_ptr<ChangePanelCommand> CreateChange(PanelServices& m, UIPanel* hide, std::string showId,
                                                             Engine::GameObject* camera, PanelDataPtr data,
                                                             Engine::DI::Container* container, bool instant) {
        return std::make_shared<ChangePanelCommand>(m, hide, std::move(showId), camera, std::move(data), container,
                                                    instant);
    }
};

}  // namespace Movra::UI
