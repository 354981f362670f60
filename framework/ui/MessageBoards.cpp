/*
 * Fills three kinds of pop-up from their typed data and closes them. The confirm and dialogue
 * boards close on a button click, after running that button's action; the notification closes
 * itself when its life time has run out. Awake stores the button texts authored in the scene
 * before Initialize can overwrite them, since a button of type None needs them back. Every way of
 * closing ends in InvokeHidePanel.
 */
#include "framework/ui/MessageBoards.h"

#include "engine/core/FrameLoop.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "framework/ui/CoreUIConfig.h"

namespace Movra::Modules::Core::UI::MessageBoards {

// These names are also the texts that Label puts on the buttons. A value outside the enumeration
// gives "None".
const char* ButtonTypeName(UiMessageBoardButtonType type) {
    switch (type) {
        case UiMessageBoardButtonType::None: return "None";
        case UiMessageBoardButtonType::Ok: return "Ok";
        case UiMessageBoardButtonType::No: return "No";
        case UiMessageBoardButtonType::Confirm: return "Confirm";
        case UiMessageBoardButtonType::Exit: return "Exit";
    }
    return "None";
}

NotificationPopupPanelData::NotificationPopupPanelData() {
    // The life time is read once, at construction; a later change of the configuration does not
    // reach existing data.
    if (auto config = Movra::UI::CoreUIConfig::Application()) m_lifeTime = config->NotificationLifeTimeSeconds;
}

NotificationPopupPanelData::NotificationPopupPanelData(std::string message) : NotificationPopupPanelData() {
    Message = std::move(message);
}

template <typename T>
void UIMessageBoard<T>::Label(Engine::UI::Text* label, const UiMessageBoardButton& button,
                              const std::string& authored) {
    if (!label) return;
    label->text = button.Type == UiMessageBoardButtonType::None ? authored : ButtonTypeName(button.Type);
}

template <typename T>
void UIMessageBoard<T>::SetMessage(Engine::UI::Text* label, const std::string& message) {
    if (label) label->text = message;
}

// The template's Label and SetMessage are defined in this source file, so each data type used with
// the board needs an instantiation here; without it a new board type would fail to link.
template class UIMessageBoard<ConfirmPopupPanelData>;
template class UIMessageBoard<DialoguePopupPanelData>;
template class UIMessageBoard<NotificationPopupPanelData>;

// ---- ConfirmPopupPanel ---------------------------------------------------------

void ConfirmPopupPanel::Awake() {
    // Must be read before the first Refresh, which replaces the label's text.
    if (m_buttonName) m_buttonDefaultName = m_buttonName->text;
    if (m_button) m_button->onClick.Add(this, &ConfirmPopupPanel::OnClick);
}

void ConfirmPopupPanel::OnDestroy() {
    if (m_button) m_button->onClick.Remove(this, &ConfirmPopupPanel::OnClick);
    UIMessageBoard::OnDestroy();
}

// Runs on both Initialize and UpdatePanel, so a board updated from an Ok button to a None button
// changes from "Ok" back to its authored text.
void ConfirmPopupPanel::Refresh() {
    if (!Data()) return;
    SetMessage(m_message.Get(), Data()->Message);
    Label(m_buttonName.Get(), Data()->Button, m_buttonDefaultName);
}

void ConfirmPopupPanel::Initialize(PanelDataPtr data) {
    UIMessageBoard::Initialize(std::move(data));
    Refresh();
}

void ConfirmPopupPanel::UpdatePanel(PanelDataPtr data) {
    UIMessageBoard::UpdatePanel(std::move(data));
    Refresh();
}

void ConfirmPopupPanel::OnClick() {
    // The local shared pointer keeps the data, and the action inside it, alive if the action leads
    // to the board's data being replaced or released. The hide follows even when there is no data
    // or no action.
    if (auto data = Data(); data && data->Button.Action) data->Button.Action();
    InvokeHidePanel();
}

// ---- DialoguePopupPanel --------------------------------------------------------

void DialoguePopupPanel::Awake() {
    if (m_confirmButtonName) m_confirmButtonDefaultName = m_confirmButtonName->text;
    if (m_declineButtonName) m_declineButtonDefaultName = m_declineButtonName->text;
    if (m_confirmButton) m_confirmButton->onClick.Add(this, &DialoguePopupPanel::OnConfirmButtonClick);
    if (m_declineButton) m_declineButton->onClick.Add(this, &DialoguePopupPanel::OnDeclineButtonClick);
}

void DialoguePopupPanel::OnDestroy() {
    if (m_confirmButton) m_confirmButton->onClick.Remove(this, &DialoguePopupPanel::OnConfirmButtonClick);
    if (m_declineButton) m_declineButton->onClick.Remove(this, &DialoguePopupPanel::OnDeclineButtonClick);
    UIMessageBoard::OnDestroy();
}

void DialoguePopupPanel::Initialize(PanelDataPtr data) {
    UIMessageBoard::Initialize(std::move(data));
    if (!Data()) return;
    SetMessage(m_message.Get(), Data()->Message);
    Label(m_confirmButtonName.Get(), Data()->ConfirmButton, m_confirmButtonDefaultName);
    Label(m_declineButtonName.Get(), Data()->DeclineButton, m_declineButtonDefaultName);
}

// Rewrites just the message; the button labels stay as Initialize set them.
void DialoguePopupPanel::UpdatePanel(PanelDataPtr data) {
    UIMessageBoard::UpdatePanel(std::move(data));
    if (Data()) SetMessage(m_message.Get(), Data()->Message);
}

void DialoguePopupPanel::OnConfirmButtonClick() {
    if (auto data = Data(); data && data->ConfirmButton.Action) data->ConfirmButton.Action();
    InvokeHidePanel();
}

void DialoguePopupPanel::OnDeclineButtonClick() {
    if (auto data = Data(); data && data->DeclineButton.Action) data->DeclineButton.Action();
    InvokeHidePanel();
}

// ---- NotificationPopupPanel ----------------------------------------------------

void NotificationPopupPanel::Initialize(PanelDataPtr data) {
    UIMessageBoard::Initialize(std::move(data));
    if (Data()) SetMessage(m_message.Get(), Data()->Message);
    Engine::RoutineRunner& runner = Engine::Routines();
    // Two routines running together would both advance m_currentTime and end the notification
    // early.
    if (m_lifeTime) runner.Stop(m_lifeTime);  // a previous life-time routine
    m_lifeTime = {};
    m_currentTime = 0.0f;
    m_lifeTime = runner.Start(this, LifeTime());
}

Engine::Routine NotificationPopupPanel::LifeTime() {
    m_currentTime = 0.0f;
    // The limit is read again on each pass, so data given by UpdatePanel brings its own life time,
    // and missing data ends the wait. With 2 seconds and frames of 0.5, four waits bring the time
    // to 2.0 and the loop ends.
    while (m_currentTime < (Data() ? Data()->LifeTime() : 0.0f)) {
        m_currentTime += Engine::Time::deltaTime;
        co_await Engine::WaitFrame();
    }
    // Cleared before the hide, so a DeInitialize that follows does not try to stop a routine that
    // is already finishing.
    m_lifeTime = {};
    InvokeHidePanel();
}

void NotificationPopupPanel::UpdatePanel(PanelDataPtr data) {
    UIMessageBoard::UpdatePanel(std::move(data));
    if (Data()) SetMessage(m_message.Get(), Data()->Message);
    // The running routine reads this field, so resetting it gives the new message a full life time
    // without a restart.
    m_currentTime = 0.0f;
}

void NotificationPopupPanel::DeInitialize() {
    // Stopped before the base releases the data that the routine reads.
    if (m_lifeTime) Engine::Routines().Stop(m_lifeTime);
    m_lifeTime = {};
    UIMessageBoard::DeInitialize();
}

// Destroyed without DeInitialize (its manager went during the show): the
// life-time routine must not outlive the panel.
void NotificationPopupPanel::OnDestroy() {
    // The runner is asked for only while a frame loop is current; during shutdown the loop may be
    // gone first, and then just the handle is dropped.
    if (m_lifeTime && Engine::FrameLoop::Current()) Engine::Routines().Stop(m_lifeTime);
    m_lifeTime = {};
    UIMessageBoard::OnDestroy();
}

}  // namespace Movra::Modules::Core::UI::MessageBoards
