#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/RunReport.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "framework/ui/PanelAssets.h"
#include "framework/ui/PanelCommands.h"
#include "framework/ui/PanelLayer.h"
#include "framework/ui/PanelRegistry.h"
#include "framework/ui/PanelServices.h"
#include "framework/ui/UIPanel.h"
#include "framework/ui/UIPanelData.h"

namespace Engine {
class TemplateAsset;
namespace DI {
class Container;
class SignalBus;
}  // namespace DI
}  // namespace Engine

namespace Movra::UI {

// The panel manager: loads panel assets on demand, puts each shown panel in
// the layer of its order, drives show, hide, update and change through panel
// commands and destroys a panel as soon as it has hidden. Main thread only.
class UIManager final : public Engine::Component, public PanelServices {
public:
    using PanelAction = std::function<void(UIPanel*)>;

    UIManager();
    ~UIManager() override;
    std::string TypeName() const override { return "UIManager"; }

    // ---- editor data ----
    Engine::Ref<Engine::GameObject> m_uiCamera;
    std::vector<std::string> m_startPanels;
    Engine::Ref<Engine::GameObject> m_layersRoot;
    std::shared_ptr<Engine::TemplateAsset> m_layerTemplate;  // null: layers are built in code

    Engine::Event<UIPanel*> EventPanelShow;
    Engine::Event<UIPanel*> EventPanelChange;
    Engine::Event<UIPanel*> EventPanelHide;

    void Inject(Engine::DI::Container& container) override;
    // Tests and tools: the services Inject would resolve.
    void Setup(Engine::DI::Container& container, std::shared_ptr<IPanelAssetProvider> assets);

    PanelCommandPtr ShowPanel(const std::string& panelGuid, PanelDataPtr data = {},
                              Engine::DI::Container* injectContainer = nullptr, PanelAction showAction = {},
                              bool showInstance = false);
    template <typename T>
    PanelCommandPtr ShowPanel(PanelDataPtr data = {}, Engine::DI::Container* injectContainer = nullptr,
                              PanelAction showAction = {}, bool showInstance = false) {
        return ShowPanel(GetGuidByPanelType<T>(), std::move(data), injectContainer, std::move(showAction),
                         showInstance);
    }
    void HidePanel(const std::string& panelGuid, PanelAction hideAction = {}, bool hideInstance = false);
    template <typename T>
    void HidePanel(PanelAction hideAction = {}, bool hideInstance = false) {
        HidePanel(GetGuidByPanelType<T>(), std::move(hideAction), hideInstance);
    }
    template <typename T>
    void UpdatePanel(PanelDataPtr data) {
        UpdatePanelById(GetGuidByPanelType<T>(), std::move(data));
    }
    void UpdatePanelById(const std::string& panelGuid, PanelDataPtr data);
    template <typename THide, typename TShow>
    void ChangePanel(PanelDataPtr data = {}, Engine::DI::Container* injectContainer = nullptr,
                     PanelAction changeAction = {}, bool changeInstance = false) {
        ChangePanelById(GetGuidByPanelType<THide>(), GetGuidByPanelType<TShow>(), std::move(data), injectContainer,
                        std::move(changeAction), changeInstance);
    }
    void ChangePanelById(const std::string& hideGuid, const std::string& showGuid, PanelDataPtr data,
                         Engine::DI::Container* injectContainer, PanelAction changeAction, bool changeInstance);
    void LoadPanel(const std::string& panelGuid, std::function<void(bool)> onLoadAction);

    template <typename T>
    bool IsShow() {
        auto* panel = TryGetPanel<T>(GetGuidByPanelType<T>());
        return panel && panel->State == UIPanel::PanelState::Show;
    }
    UIPanel* TryGetPanel(const std::string& panelGuid) const;
    template <typename T>
    T* TryGetPanel(const std::string& panelGuid) const {
        return dynamic_cast<T*>(TryGetPanel(panelGuid));
    }
    template <typename T>
    T* TryGetPanel() const {
        for (const auto& [id, panel] : m_panels)
            if (auto* typed = dynamic_cast<T*>(panel.Get())) return typed;
        return nullptr;
    }

    PanelLayer* GetOrCreateLayer(int order) override;
    void TryDestroyLayer(PanelLayer* layer) override;
    Engine::GameObject* UiCamera() const { return m_uiCamera.Get(); }

    // The registry id of T; empty (with an error) when T is not registered.
    template <typename T>
    std::string GetGuidByPanelType() const {
        return GuidByName(PanelFullName(typeid(T)));
    }
    std::string GuidByName(const std::string& fullName) const;
    const std::unordered_map<std::string, std::string>& PanelGuids() const { return m_panelGuids; }

    // ---- used by the panel commands ----
    IPanelAssetProvider* Assets() const override { return m_assets.get(); }
    Engine::DI::Container* DefaultContainer() const override { return m_container; }
    Engine::DI::SignalBus* Signals() const { return m_signals; }
    PanelCommandsFactory& Factory() override { return *m_factory; }
    // Layer bookkeeping of an unloaded panel (UnloadPanelCommand).
    void DropPanelFromLayer(UIPanel* panel, int order) override;

    // Registered panels (completed their show, not yet their hide), in registration order.
    const std::vector<std::pair<std::string, Engine::Ref<UIPanel>>>& RegisteredPanels() const { return m_panels; }
    size_t CommandsInProgress() const { return m_commandsInProgress.size(); }
    size_t LayerCount() const { return m_layers.size(); }
    PanelLayer* FindLayer(int order) const;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Track(const PanelCommandPtr& command);
    // The show of the id in progress: its own, or the one of a change to it.
    std::shared_ptr<ShowPanelCommand> ShowInProgress(const std::string& panelGuid) const;
    // Hiding, hidden, or a hide command of the manager's is about to hide it.
    bool IsHiding(const UIPanel* panel) const;
    void HideInstance(const std::string& panelGuid, UIPanel* panel, PanelAction hideAction, bool hideInstance);
    void Register(const std::string& panelGuid, UIPanel* panel);
    // Removes the registration only while it still names `panel`.
    void Unregister(const std::string& panelGuid, UIPanel* panel);
    PanelCommandPtr FailedCommand(const std::string& panelGuid);
    PanelLayer* BuildLayer();
    void UnloadAll();

    Engine::DI::Container* m_container = nullptr;
    Engine::DI::SignalBus* m_signals = nullptr;
    std::shared_ptr<IPanelAssetProvider> m_assets;
    std::shared_ptr<PanelCommandsFactory> m_factory;
    std::shared_ptr<Engine::RunReport> m_report;  // optional: shown and hidden panels are listed in it
    std::map<int, Engine::Ref<PanelLayer>> m_layers;
    std::vector<std::pair<std::string, Engine::Ref<UIPanel>>> m_panels;
    std::vector<PanelCommandPtr> m_commandsInProgress;
    std::unordered_map<std::string, std::string> m_panelGuids;
    std::vector<Engine::Ref<UIPanel>> m_tickSnapshot;
};

}  // namespace Movra::UI
