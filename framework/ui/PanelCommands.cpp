/*
 * Runs the loading, showing, updating, hiding and unloading of panels as commands spread over
 * frames. Execute only books a start; a hook on the Update phase calls Start in a later frame, and
 * commands that wait for a panel's state then poll it each frame until Complete reports the
 * result. Hiding ends by running an unload command, and a change joins a show with a hide. The
 * manager's services can vanish between steps, so each step asks for Services again and treats
 * null as failure.
 */
#include "framework/ui/PanelCommands.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "framework/ui/PanelLayer.h"
#include "framework/ui/UIPanel.h"

namespace Movra::UI {

// ---- PanelCommand --------------------------------------------------------------

PanelCommand::PanelCommand(PanelServices& services, std::string panelId)
    : PanelId(std::move(panelId)),
      m_services(&services),
      m_servicesLife(services.Watch()),
      m_loop(Engine::FrameLoop::Current()) {}

PanelCommand::~PanelCommand() {
    // Hooks hold the command alive, so by now they are gone unless the loop went first.
}

// The loop is held by plain pointer, so it is touched only while it is still the current one. The
// handle is cleared in either case, which also marks the hook as gone.
void PanelCommand::RemoveHook(Engine::HookHandle& handle) {
    if (handle && m_loop && Engine::FrameLoop::Current() == m_loop) m_loop->RemoveHook(handle);
    handle = {};
}

void PanelCommand::Execute() {
    // A repeated call while the start is booked or after it has happened does nothing.
    if (m_startHook || m_started) return;
    if (!m_loop) {
        Engine::Log::Error("Panel command for {} has no frame loop to run on", PanelId);
        Complete(false);
        return;
    }
    // The hook may still run within the frame that added it. An Execute in frame 10 is ignored by
    // the hook in frame 10 and starts in frame 11.
    m_executeFrame = Engine::Time::frameCount;
    // The hook owns a reference to the command, so the command lives at least until the hook is
    // removed.
    auto self = std::static_pointer_cast<PanelCommand>(shared_from_this());
    m_startHook = m_loop->AddHook(Engine::FramePhase::Update, [self] {
        if (Engine::Time::frameCount <= self->m_executeFrame) return;
        self->RemoveHook(self->m_startHook);
        if (self->Canceled || self->m_started) return;
        self->StartNow();
    });
}

void PanelCommand::StartNow() {
    if (m_started || Canceled) return;
    m_started = true;
    // Start may complete at once and lead the owner to drop its reference; this one keeps the
    // object alive until Start returns.
    auto keep = shared_from_this();
    Start();
}

// Completes with false immediately. The flag is set before Complete, which reads it to decide
// whether polling goes on.
void PanelCommand::Cancel() {
    auto keep = shared_from_this();
    Canceled = true;
    RemoveHook(m_startHook);
    Complete(false);
}

void PanelCommand::BeginPolling() {
    if (m_pollHook || !m_loop) return;
    auto self = std::static_pointer_cast<PanelCommand>(shared_from_this());
    m_pollHook = m_loop->AddHook(Engine::FramePhase::Update, [self] {
        // The hook can be removed earlier in the same pass over the hooks; this check prevents one
        // more Poll after that.
        if (!self->m_pollHook) return;
        self->Poll();
    });
}

void PanelCommand::StopPolling() { RemoveHook(m_pollHook); }

void PanelCommand::Complete(bool result) {
    // Removing the poll hook may release the last other reference to the command.
    auto keep = shared_from_this();
    // The first result stands. After a Cancel has reported false, a later Complete from a load or
    // a poll is ignored.
    if (IsCompleted()) return;
    if (!Canceled) StopPolling();  // a cancelled show keeps polling to destroy what it built
    OnCompleted(result);
}

// ---- LoadPanelCommand ----------------------------------------------------------

void LoadPanelCommand::Start() {
    PanelServices* services = Services();
    if (!services || !services->Assets()) {
        Engine::Log::Error("Panel {} cannot be loaded: no panel assets", PanelId);
        Complete(false);
        return;
    }
    m_load = services->Assets()->LoadPanel(PanelId);
    // The load holds the command until it completes, then lets go.
    auto self = std::static_pointer_cast<LoadPanelCommand>(shared_from_this());
    auto finish = [self] {
        auto load = self->m_load;
        if (!load->ok) Engine::Log::Error("Panel {} failed to load: {}", self->PanelId, load->error);
        // Breaks a cycle: the command holds the load, the load's event holds this function, and
        // the function holds the command.
        load->completed.Clear();
        self->Complete(load->ok && !self->Canceled);
    };
    // A load that is already done will not raise its event again, so the result is handled
    // directly.
    if (m_load->done) finish();
    else m_load->completed.Add(finish).Release();
}

// ---- ShowPanelCommand ----------------------------------------------------------

ShowPanelCommand::ShowPanelCommand(PanelServices& services, std::string panelId, Engine::GameObject* camera,
                                   PanelDataPtr data, Engine::DI::Container* container, bool showInstance)
    : PanelCommand(services, std::move(panelId)),
      m_camera(camera),
      m_data(std::move(data)),
      m_container(container),
      m_showInstance(showInstance) {}

void ShowPanelCommand::Start() {
    PanelServices* services = Services();
    if (!services || !services->Assets()) {
        Engine::Log::Error("Panel {} cannot be shown: no panel assets", PanelId);
        Complete(false);
        return;
    }
    m_load = services->Assets()->LoadPanel(PanelId);
    // A weak reference, so a pending load does not keep a cancelled show alive.
    std::weak_ptr<ShowPanelCommand> weak = std::static_pointer_cast<ShowPanelCommand>(shared_from_this());
    auto loaded = [weak] {
        if (auto self = weak.lock()) self->OnLoaded();
    };
    // Whoever waits for the command keeps it alive; a cancelled one may go.
    if (m_load->done) loaded();
    else m_load->completed.Add(loaded).Release();
}

void ShowPanelCommand::OnLoaded() {
    if (Canceled || IsCompleted()) return;
    PanelServices* services = Services();
    if (!m_load->ok || !services) {
        // Reported instead of leaving the command in progress for ever.
        Engine::Log::Error("Panel {} failed to load: {}", PanelId, m_load->error);
        Complete(false);
        return;
    }
    PanelLoaded = true;
    PanelLoadedEvent.Invoke();
    // Checked a second time because listeners of the event run arbitrary code and may have
    // cancelled this command.
    if (Canceled || IsCompleted()) return;

    const int order = m_load->prefab->GetPanelOrder();
    // The layer has to exist before the panel, which is created as its child. The failure paths
    // below hand it to TryDestroyLayer, since it may have been made just for this panel.
    PanelLayer* layer = services->GetOrCreateLayer(order);
    // A container given with the command takes precedence over the default one.
    Engine::DI::Container* container = m_container ? m_container : services->DefaultContainer();
    if (!container) {
        Engine::Log::Error("Panel {} cannot be shown: no container to instantiate it with", PanelId);
        services->TryDestroyLayer(layer);
        Complete(false);
        return;
    }
    std::string error;
    UIPanel* panel = m_load->prefab->Instantiate(layer->GetGameObject(), *container, error);
    if (!panel) {
        Engine::Log::Error("Panel {} could not be instantiated: {}", PanelId, error);
        services->TryDestroyLayer(layer);
        Complete(false);
        return;
    }
    Panel = panel;
    // The first state of every state machine applies at once.
    for (Engine::Animator* animator : panel->GetGameObject()->GetComponentsInChildren<Engine::Animator>(true))
        animator->Update(0.0f);
    // The layer, the id, the canvas and the camera are all set before Initialize, so the panel can
    // use them there.
    layer->AddPanel(panel);
    panel->PanelId = PanelId;
    panel->Canvas = layer->Canvas();
    panel->CanvasScaler = layer->CanvasScaler();
    panel->UiCamera = m_camera;
    panel->Initialize(m_data);
    // Polling begins before the show, so a cancel raised from within ShowPanel still finds a poll
    // that will destroy the instance.
    BeginPolling();
    panel->ShowPanel(m_showInstance);
}

// Takes the panel out of its layer, ends the tweens that target its object and then destroys the
// object. The order number is read first, while the panel is still there to ask.
void ShowPanelCommand::DestroyInstance() {
    UIPanel* panel = Panel.Get();
    if (!panel) return;
    PanelServices* services = Services();
    const int order = panel->GetPanelOrder();
    Engine::GameObject* object = panel->GetGameObject();
    if (services) services->DropPanelFromLayer(panel, order);
    Engine::Tweens().KillTarget(object);
    if (auto* world = Engine::World::Current()) world->Destroy(object);
    Panel = nullptr;
}

void ShowPanelCommand::Poll() {
    // Cancel has already reported false; what remains is to remove the built instance, which
    // happens at this poll and not inside Cancel. Once a show has completed its polling is over,
    // so a later cancel leaves the panel standing.
    if (Canceled) {
        StopPolling();
        DestroyInstance();
        Complete(false);
        return;
    }
    UIPanel* panel = Panel.Get();
    if (!panel) {
        Engine::Log::Error("Panel {} was destroyed while showing", PanelId);
        Complete(false);
        return;
    }
    // The panel sets its own state when its show ends; until then the command stays in progress.
    if (panel->State == UIPanel::PanelState::Show) Complete(true);
}

// ---- UnloadPanelCommand --------------------------------------------------------

UnloadPanelCommand::UnloadPanelCommand(PanelServices& services, UIPanel* panel)
    : PanelCommand(services, panel ? panel->PanelId : std::string()) {
    // A null panel is accepted here and gives an empty id; Start then completes with false.
    Panel = panel;
}

void UnloadPanelCommand::Start() {
    UIPanel* panel = Panel.Get();
    if (!panel) {
        Complete(false);
        return;
    }
    // The panel cleans up while it is still alive and in its layer; the removal, the end of its
    // tweens and the destruction follow.
    panel->DeInitialize();
    if (PanelServices* services = Services()) services->DropPanelFromLayer(panel, panel->GetPanelOrder());
    Engine::GameObject* object = panel->GetGameObject();
    Engine::Tweens().KillTarget(object);
    if (auto* world = Engine::World::Current()) world->Destroy(object);
    Complete(true);
}

// ---- HidePanelCommand ----------------------------------------------------------

HidePanelCommand::HidePanelCommand(PanelServices& services, UIPanel* panel, bool hideInstance)
    : PanelCommand(services, panel ? panel->PanelId : std::string()), m_hideInstance(hideInstance) {
    Panel = panel;
}

void HidePanelCommand::Start() {
    UIPanel* panel = Panel.Get();
    if (!panel) {
        Complete(false);
        return;
    }
    BeginPolling();
    panel->HidePanel(m_hideInstance);
}

void HidePanelCommand::Poll() {
    if (Canceled) {
        // Cancelled by the manager's teardown, which unloads the panel itself.
        StopPolling();
        return;
    }
    if (m_unload) return;
    UIPanel* panel = Panel.Get();
    if (!panel) {
        Engine::Log::Error("Panel {} was destroyed while hiding", PanelId);
        Complete(false);
        return;
    }
    if (panel->State != UIPanel::PanelState::Hide) return;
    // Polling must end before the unload destroys the panel, or the next Poll would find it
    // missing and report an error.
    StopPolling();
    PanelServices* services = Services();
    if (!services) {
        Complete(false);
        return;
    }
    m_unload = services->Factory().CreateUnload(*services, panel);
    std::weak_ptr<HidePanelCommand> weak = std::static_pointer_cast<HidePanelCommand>(shared_from_this());
    // This command owns the unload, so a strong reference in the unload's event would form a
    // cycle. The result of the unload becomes the result of the hide.
    m_unload->Completed.Add([weak](Movra::Core::Commands::ICommand&, bool result) {
        if (auto self = weak.lock()) self->Complete(result);
    }).Release();
    m_unload->Execute();
}

// ---- UpdatePanelCommand --------------------------------------------------------

UpdatePanelCommand::UpdatePanelCommand(PanelServices& services, UIPanel* panel, PanelDataPtr data)
    : PanelCommand(services, panel ? panel->PanelId : std::string()), m_data(std::move(data)) {
    Panel = panel;
}

void UpdatePanelCommand::Start() {
    UIPanel* panel = Panel.Get();
    if (!panel) {
        Complete(false);
        return;
    }
    // An update has nothing to wait for, so the command completes within the same call.
    panel->UpdatePanel(m_data);
    Complete(true);
}

// ---- ChangePanelCommand --------------------------------------------------------

ChangePanelCommand::ChangePanelCommand(PanelServices& services, UIPanel* panelToHide, std::string showId,
                                       Engine::GameObject* camera, PanelDataPtr data,
                                       Engine::DI::Container* container, bool changeInstance)
    : PanelCommand(services, std::move(showId)), m_hide(panelToHide), m_changeInstance(changeInstance) {
    // Created with the change itself, so the show can be cancelled before the change starts. It
    // takes PanelId because showId has been moved into the base class.
    m_show = services.Factory().CreateShow(services, PanelId, camera, std::move(data), container, changeInstance);
}

void ChangePanelCommand::Start() {
    if (m_show->IsCompleted()) {  // its show was cancelled before the change started
        Complete(false);
        return;
    }
    std::weak_ptr<ChangePanelCommand> weak = std::static_pointer_cast<ChangePanelCommand>(shared_from_this());
    // The old panel begins to hide only when the new one's asset has loaded, so a failed load
    // leaves the old panel on screen.
    m_show->PanelLoadedEvent.Add([weak] {
        auto self = weak.lock();
        if (!self) return;
        UIPanel* old = self->m_hide.Get();
        PanelServices* services = self->Services();  // asked now: the manager may have gone since Start
        if (!old || !services || self->m_hideCommand) return;
        // Hidden meanwhile by a hide call of its own: that hide finishes the job.
        if (old->State == UIPanel::PanelState::Hiding || old->State == UIPanel::PanelState::Hide) return;
        self->m_hideCommand = services->Factory().CreateHide(*services, old, self->m_changeInstance);
        self->m_hideCommand->Execute();
    }).Release();
    // The change completes with the show and does not wait for the hide. Panel is copied before
    // Complete, so listeners can already read the new panel.
    m_show->Completed.Add([weak](Movra::Core::Commands::ICommand&, bool result) {
        auto self = weak.lock();
        if (!self) return;
        self->Panel = self->m_show->Panel;
        self->Complete(result);
    }).Release();
    // Executed last, with both listeners in place.
    m_show->Execute();
}

}  // namespace Movra::UI
