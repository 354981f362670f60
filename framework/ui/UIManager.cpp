/*
 * Turns requests to show, hide, update and change panels into commands and keeps the books on
 * their results. m_commandsInProgress holds the tracked commands that still run, and m_panels
 * names the one current instance of each id. A request attaches its completion handler, tracks the
 * command and only then executes it; the handler updates m_panels and raises the events. Inject
 * has to run before any request, because the command factory comes from there. Destroying the
 * manager cancels the tracked commands and unloads the registered panels.
 */
#include "framework/ui/UIManager.h"

#include <algorithm>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/PanelSignals.h"

namespace Movra::UI {

using Movra::Core::Commands::ICommand;

UIManager::UIManager() = default;

UIManager::~UIManager() { EndServices(); }  // commands that outlive the manager stop using it

// The command factory and the asset provider get defaults when the container has none, so later
// code uses them without a null check. The run report has no default and is tested before each
// use.
void UIManager::Inject(Engine::DI::Container& container) {
    m_container = &container;
    m_signals = &container.Signals();
    m_factory = container.TryResolve<PanelCommandsFactory>();
    if (!m_factory) m_factory = std::make_shared<PanelCommandsFactory>();
    m_assets = container.TryResolve<IPanelAssetProvider>();
    if (!m_assets) m_assets = MakeTemplatePanelAssets(nullptr);
    m_panelGuids = BuildPanelRegistry();
    m_report = container.TryResolve<Engine::RunReport>();
}

void UIManager::Setup(Engine::DI::Container& container, std::shared_ptr<IPanelAssetProvider> assets) {
    Inject(container);
    // Replaced after Inject, which would otherwise overwrite the given provider. Null keeps the
    // one Inject chose.
    if (assets) m_assets = std::move(assets);
}

// An unknown name gives an empty id, which ShowPanel turns into a cancelled command.
std::string UIManager::GuidByName(const std::string& fullName) const {
    auto it = m_panelGuids.find(fullName);
    if (it == m_panelGuids.end()) {
        Engine::Log::Error("Panel {} is not in the panel registry", fullName);
        return {};
    }
    return it->second;
}

// Null means either that the id is not registered or that its panel object no longer exists.
UIPanel* UIManager::TryGetPanel(const std::string& panelGuid) const {
    for (const auto& [id, panel] : m_panels)
        if (id == panelGuid) return panel.Get();
    return nullptr;
}

// Call this before Execute: a command may finish inside Execute, and its removal handler must
// already be attached by then. The list shares ownership, so a command stays alive while it runs
// even if the caller drops the returned pointer.
void UIManager::Track(const PanelCommandPtr& command) {
    m_commandsInProgress.push_back(command);
    // The handler captures a raw pointer because a shared one, stored in the command's own event,
    // would keep the command alive through itself.
    ICommand* raw = command.get();
    // Bound to this manager: a command that outlives it no longer calls in.
    command->Completed.Add(this, [this, raw](ICommand&, bool) {
        m_commandsInProgress.erase(std::remove_if(m_commandsInProgress.begin(), m_commandsInProgress.end(),
                                                  [raw](const PanelCommandPtr& c) { return c.get() == raw; }),
                                   m_commandsInProgress.end());
    }).Release();
}

void UIManager::Register(const std::string& panelGuid, UIPanel* panel) {
    for (auto& [id, registered] : m_panels) {
        if (id != panelGuid) continue;
        UIPanel* displaced = registered.Get();
        // The entry is switched before the older instance is hidden. Say the id names A and B is
        // registered: the entry becomes B, and when the hide of A completes, Unregister compares B
        // with A, finds no match and leaves B in place. In the other order that hide could remove
        // the entry before B is in it.
        registered = Engine::Ref<UIPanel>(panel);
        // Two instances shown under one id: the registry can only name one, so
        // the other is hidden now instead of staying on screen out of reach.
        if (displaced && displaced != panel && !IsHiding(displaced)) {
            Engine::Log::Warning("Panel {} was shown twice; the older instance is hidden", panelGuid);
            HideInstance(panelGuid, displaced, nullptr, true);
        }
        return;
    }
    m_panels.emplace_back(panelGuid, Engine::Ref<UIPanel>(panel));
}

// `panel` is only compared, never dereferenced, so it may be null or point to a destroyed object.
// Entries of the id whose panel is gone are removed as well.
void UIManager::Unregister(const std::string& panelGuid, UIPanel* panel) {
    m_panels.erase(std::remove_if(m_panels.begin(), m_panels.end(),
                                  [&](const auto& entry) {
                                      // A newer instance shown under the same id keeps its registration.
                                      return entry.first == panelGuid &&
                                             (entry.second.Get() == panel || !entry.second.Get());
                                  }),
                   m_panels.end());
}

// Gives the caller a command that is already cancelled instead of null. It is neither tracked nor
// executed.
PanelCommandPtr UIManager::FailedCommand(const std::string& panelGuid) {
    auto command = m_factory->CreateShow(*this, panelGuid, nullptr, nullptr, nullptr, false);
    command->Cancel();
    return command;
}

// There are three outcomes for a valid id: a panel that is fully shown gets an update, a show
// still running is returned as it is, and otherwise a new show starts. `showAction` and
// EventPanelShow belong to the third outcome only. A panel that is on its way out is not in the
// Show state, so it leads to a new show.
PanelCommandPtr UIManager::ShowPanel(const std::string& panelGuid, PanelDataPtr data,
                                     Engine::DI::Container* injectContainer, PanelAction showAction,
                                     bool showInstance) {
    if (panelGuid.empty()) {
        Engine::Log::Error("ShowPanel was given no panel id");
        return FailedCommand(panelGuid);
    }
    UIPanel* registered = TryGetPanel(panelGuid);
    if (registered && registered->State == UIPanel::PanelState::Show) {
        PanelCommandPtr update = m_factory->CreateUpdate(*this, registered, std::move(data));
        Track(update);
        update->Execute();
        return update;
    }
    // Two quick calls for one id share a single command, which keeps the data of the first call.
    if (auto inProgress = ShowInProgress(panelGuid)) return inProgress;

    auto show = m_factory->CreateShow(*this, panelGuid, m_uiCamera.Get(), std::move(data),
                                      injectContainer ? injectContainer : m_container, showInstance);
    ShowPanelCommand* raw = show.get();
    show->Completed.Add(this, [this, raw, panelGuid, showAction](ICommand&, bool result) {
        // A failed or cancelled show registers nothing and raises no event.
        if (!result) return;
        UIPanel* panel = raw->Panel.Get();
        if (!panel) return;
        // Registered first, so that `showAction` and the event listeners can already find the
        // panel by its id.
        Register(panelGuid, panel);
        if (showAction) showAction(panel);
        if (m_report) m_report->Append("panel_events", "shown " + panel->TypeName());
        EventPanelShow.Invoke(panel);
    }).Release();
    Track(show);
    show->Execute();
    return show;
}

void UIManager::HidePanel(const std::string& panelGuid, PanelAction hideAction, bool hideInstance) {
    // A show still in progress goes first, also while an older instance of the
    // id is hiding: a reshow during a hide must not survive the next hide call.
    if (auto show = ShowInProgress(panelGuid)) show->Cancel();
    UIPanel* panel = TryGetPanel(panelGuid);
    // `hideAction` is not called when there is nothing to hide or the panel is already hiding.
    if (!panel || IsHiding(panel)) return;
    HideInstance(panelGuid, panel, std::move(hideAction), hideInstance);
}

void UIManager::HideInstance(const std::string& panelGuid, UIPanel* panel, PanelAction hideAction,
                             bool hideInstance) {
    auto hide = m_factory->CreateHide(*this, panel, hideInstance);
    UIPanel* hiddenRaw = panel;
    // The handler calls TypeName on the raw pointer, so the panel object must still exist when the
    // hide command reports success.
    hide->Completed.Add(this, [this, hiddenRaw, panelGuid, hideAction](ICommand&, bool result) {
        if (!result) return;
        Unregister(panelGuid, hiddenRaw);
        if (hideAction) hideAction(hiddenRaw);
        if (m_report) m_report->Append("panel_events", "hidden " + hiddenRaw->TypeName());
        EventPanelHide.Invoke(hiddenRaw);
    }).Release();
    Track(hide);
    hide->Execute();
    if (m_signals) {
        // Carries the command along with the panel, so a listener can follow the hide to its end.
        StartHidePanelSignal signal{panel, hide};
        m_signals->Fire(signal);
    }
}

std::shared_ptr<ShowPanelCommand> UIManager::ShowInProgress(const std::string& panelGuid) const {
    for (const auto& command : m_commandsInProgress) {
        // A finished command can still be listed until its removal handler has run, hence the
        // completion check. Hide and update commands of the same id pass this line but match
        // neither cast below.
        if (command->PanelId != panelGuid || command->IsCompleted()) continue;
        if (auto show = std::dynamic_pointer_cast<ShowPanelCommand>(command)) return show;
        // A change shows its new panel through a show command of its own.
        if (auto change = std::dynamic_pointer_cast<ChangePanelCommand>(command))
            if (!change->ShowCommand()->IsCompleted()) return change->ShowCommand();
    }
    return nullptr;
}

// State alone is not enough: a hide command may be tracked before it has changed the panel's
// state. `panel` must not be null.
bool UIManager::IsHiding(const UIPanel* panel) const {
    if (panel->State == UIPanel::PanelState::Hiding || panel->State == UIPanel::PanelState::Hide) return true;
    for (const auto& command : m_commandsInProgress) {
        if (std::dynamic_pointer_cast<HidePanelCommand>(command) && command->Panel.Get() == panel) return true;
        if (auto change = std::dynamic_pointer_cast<ChangePanelCommand>(command))
            if (change->HideStarted() && change->HiddenPanel() == panel) return true;
    }
    return false;
}

// Unlike ShowPanel this does not look at the panel's state and does not track the command. An
// unregistered id is ignored.
void UIManager::UpdatePanelById(const std::string& panelGuid, PanelDataPtr data) {
    UIPanel* panel = TryGetPanel(panelGuid);
    if (!panel) return;
    m_factory->CreateUpdate(*this, panel, std::move(data))->Execute();
}

void UIManager::ChangePanelById(const std::string& hideGuid, const std::string& showGuid, PanelDataPtr data,
                                Engine::DI::Container* injectContainer, PanelAction changeAction,
                                bool changeInstance) {
    UIPanel* old = TryGetPanel(hideGuid);
    // Without a registered old panel the change does not happen at all: the new panel is not shown
    // and `changeAction` is not called.
    if (!old) return;
    auto change = m_factory->CreateChange(*this, old, showGuid, m_uiCamera.Get(), std::move(data),
                                          injectContainer ? injectContainer : m_container, changeInstance);
    ChangePanelCommand* raw = change.get();
    UIPanel* oldRaw = old;
    // The raw pointer identifies the old panel for Unregister, but only the Ref can tell whether
    // the object still exists.
    Engine::Ref<UIPanel> oldRef(old);
    change->Completed.Add(this, [this, raw, oldRef, oldRaw, hideGuid, showGuid, changeAction](ICommand&, bool result) {
        // The new panel is registered too, so it can be hidden and updated like any shown panel.
        if (result && raw->Panel.Get()) Register(showGuid, raw->Panel.Get());
        // Runs whether the change succeeded or not; the argument is null when there is no new
        // panel.
        if (changeAction) changeAction(raw->Panel.Get());
        // An old panel that was never hidden (the new one failed to load, or its
        // show was cancelled first) keeps its registration, so a hide still reaches it.
        const UIPanel* alive = oldRef.Get();
        if (alive && !raw->HideStarted() && !IsHiding(alive)) return;
        Unregister(hideGuid, oldRaw);
        EventPanelChange.Invoke(oldRaw);
    }).Release();
    Track(change);
    change->Execute();
}

// The handler holds only the callback and is not bound to the manager. The command is not tracked
// either, so UnloadAll does not cancel it.
void UIManager::LoadPanel(const std::string& panelGuid, std::function<void(bool)> onLoadAction) {
    auto load = m_factory->CreateLoad(*this, panelGuid);
    load->Completed.Add([onLoadAction](ICommand&, bool result) {
        if (onLoadAction) onLoadAction(result);
    }).Release();  // lives as long as the command
    load->Execute();
}

PanelLayer* UIManager::FindLayer(int order) const {
    auto it = m_layers.find(order);
    return it == m_layers.end() ? nullptr : it->second.Get();
}

PanelLayer* UIManager::BuildLayer() {
    Engine::GameObject* parent = m_layersRoot ? m_layersRoot.Get() : GetGameObject();
    if (m_layerTemplate) {
        if (Engine::GameObject* object = Engine::Instantiate(*m_layerTemplate, parent, m_container)) {
            if (auto* layer = object->GetComponent<PanelLayer>()) return layer;
            Engine::Log::Error("The layer template {} has no PanelLayer", m_layerTemplate->DisplayName());
            // Cleared away at once so that it does not remain beside the layer built in code
            // below.
            if (auto* world = Engine::World::Current()) world->DestroyImmediate(object);
        }
    }
    // Built in code: a full-screen canvas with a scaler.
    Engine::GameObject* object = Engine::UI::CreateUIObject("Layer", parent);
    object->GetComponent<Engine::UI::RectTransform>()->StretchToParent();
    auto* canvas = object->AddComponent<Engine::UI::Canvas>();
    auto* scaler = object->AddComponent<Engine::UI::CanvasScaler>();
    scaler->referenceResolution = Engine::Vector2(1080.0f, 1920.0f);
    scaler->matchWidthOrHeight = 0.5f;
    auto* layer = object->AddComponent<PanelLayer>();
    // Set by hand, and before GetOrCreateLayer calls SetLayer on the result.
    layer->m_canvas = canvas;
    layer->m_canvasScaler = scaler;
    return layer;
}

PanelLayer* UIManager::GetOrCreateLayer(int order) {
    if (PanelLayer* existing = FindLayer(order)) return existing;
    PanelLayer* layer = BuildLayer();
    layer->SetLayer(order);
    // Assignment also replaces an entry whose layer object is gone, since FindLayer answers null
    // for it.
    m_layers[order] = Engine::Ref<PanelLayer>(layer);
    return layer;
}

// A layer that still has panels is left alone. The entry is erased before the object is destroyed,
// so the next request for that order builds a new layer instead of getting the one being removed.
void UIManager::TryDestroyLayer(PanelLayer* layer) {
    if (!layer || layer->HasPanel()) return;
    for (auto it = m_layers.begin(); it != m_layers.end(); ++it) {
        if (it->second.Get() == layer) {
            m_layers.erase(it);
            break;
        }
    }
    if (auto* world = Engine::World::Current()) world->Destroy(layer->GetGameObject());
}

void UIManager::DropPanelFromLayer(UIPanel* panel, int order) {
    PanelLayer* layer = GetOrCreateLayer(order);
    layer->RemovePanel(panel);
    if (!layer->HasPanel()) TryDestroyLayer(layer);
}

// An id listed twice does not give two panels: the second call gets the running show or becomes an
// update.
void UIManager::Start() {
    for (const auto& id : m_startPanels) ShowPanel(id, nullptr, nullptr, nullptr, false);
}

void UIManager::Update() {
    // A snapshot: a tick may show or hide panels. The scratch list keeps its
    // capacity, so a steady frame allocates nothing.
    m_tickSnapshot.clear();
    // The copies are Refs, so a panel destroyed by an earlier tick of the same frame reads as null
    // and is skipped. A panel registered during the loop gets its first tick in the next frame.
    for (const auto& [id, panel] : m_panels) m_tickSnapshot.push_back(panel);
    for (const auto& panel : m_tickSnapshot)
        if (UIPanel* p = panel.Get()) p->Tick();
    m_tickSnapshot.clear();
}

void UIManager::UnloadAll() {
    // Works on a copy because a command that completes removes itself from the member list.
    // Cancelling comes first, so that no running show registers a panel while the loop below
    // empties the list.
    auto inProgress = m_commandsInProgress;
    for (const auto& command : inProgress)
        if (!command->IsCompleted()) command->Cancel();
    while (!m_panels.empty()) {
        std::set<std::string> ids;
        for (const auto& [id, panel] : m_panels) ids.insert(id);
        // The greatest id goes first: with a, b and c registered, the order is c, b, a. The set is
        // rebuilt on each pass because unloading may change m_panels.
        const std::string id = *ids.rbegin();
        UIPanel* panel = TryGetPanel(id);
        // Removing the entry before the unload makes the list shrink on every pass, also when the
        // panel object is already gone.
        Unregister(id, panel);
        if (panel) m_factory->CreateUnload(*this, panel)->StartNow();
    }
}

void UIManager::OnDestroy() { UnloadAll(); }

}  // namespace Movra::UI
