/*
 * Declares the pop-up boards and the data each one is shown with. The caller builds a data object
 * with a message and, where the board has buttons, their types and actions, and it reaches the
 * panel as a PanelDataPtr. UIMessageBoard casts that pointer to its own data type and keeps it
 * from Initialize to DeInitialize; the concrete panels read it through Data to fill their labels
 * and to find the action to run.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Routine.h"
#include "engine/scene/Object.h"
#include "framework/ui/UIPanel.h"

namespace Engine::UI {
// Forward declarations are enough, since this header names these types just through pointers and
// Refs.
class Text;
class Button;
}  // namespace Engine::UI

namespace Movra::Modules::Core::UI::MessageBoards {

using Movra::UI::PanelDataPtr;
using Movra::UI::UIPanelData;

// None is the default and stands for no type name, which leaves the button with its authored
// label.
enum class UiMessageBoardButtonType : int32_t { None = 0, Ok = 1, No = 2, Confirm = 3, Exit = 4 };

// "Ok", "No", "Confirm", "Exit"; "None" for None.
const char* ButtonTypeName(UiMessageBoardButtonType type);

// The type decides the label and the action decides the effect; neither depends on the other. A
// button without an action still closes its board.
struct UiMessageBoardButton {
    UiMessageBoardButtonType Type = UiMessageBoardButtonType::None;
    std::function<void()> Action;  // may be absent

    UiMessageBoardButton() = default;
    UiMessageBoardButton(UiMessageBoardButtonType type, std::function<void()> action)
        : Type(type), Action(std::move(action)) {}
};

class ConfirmPopupPanelData : public UIPanelData {
public:
    ConfirmPopupPanelData() = default;
    ConfirmPopupPanelData(std::string message, UiMessageBoardButton button)
        : Message(std::move(message)), Button(std::move(button)) {}
    std::string Message;
    UiMessageBoardButton Button;
};

class DialoguePopupPanelData : public UIPanelData {
public:
    DialoguePopupPanelData() = default;
    DialoguePopupPanelData(std::string message, UiMessageBoardButton confirm, UiMessageBoardButton decline)
        : Message(std::move(message)), ConfirmButton(std::move(confirm)), DeclineButton(std::move(decline)) {}
    std::string Message;
    UiMessageBoardButton ConfirmButton;
    UiMessageBoardButton DeclineButton;
};

class NotificationPopupPanelData : public UIPanelData {
public:
    // LifeTime comes from the application's CoreUIConfig (2 s without one).
    NotificationPopupPanelData();
    explicit NotificationPopupPanelData(std::string message);
    std::string Message;
    float LifeTime() const { return m_lifeTime; }

private:
    // The constructors replace this value when a configuration is found, and there is no setter.
    float m_lifeTime = 2.0f;
};

// A pop-up panel shown with data of class T; only the board sets Data.
template <typename T>
class UIMessageBoard : public Movra::UI::UIPanel {
public:
    // Null before Initialize and after DeInitialize. The reference follows the member, so code
    // that may cause an update or a release should copy the pointer first.
    const std::shared_ptr<T>& Data() const { return m_data; }

    void Initialize(PanelDataPtr data) override {
        // The cast comes first because the next line moves the pointer away, and so that Data is
        // already set while the base class initializes.
        m_data = Movra::UI::CastPanelData<T>(data, Describe());
        UIPanel::Initialize(std::move(data));
    }
    void UpdatePanel(PanelDataPtr data) override {
        m_data = Movra::UI::CastPanelData<T>(data, Describe());
        UIPanel::UpdatePanel(std::move(data));
    }
    void DeInitialize() override {
        // The reverse of Initialize: the base finishes while Data can still be read, then the
        // reference is released.
        UIPanel::DeInitialize();
        m_data.reset();
    }

protected:
    // The label rule: a typed button shows its type's name, a None button the authored label.
    static void Label(Engine::UI::Text* label, const UiMessageBoardButton& button, const std::string& authored);
    // A null label is skipped, so a board may leave its message label unassigned.
    static void SetMessage(Engine::UI::Text* label, const std::string& message);

private:
    std::shared_ptr<T> m_data;
};

// One message and one button. Initialize and UpdatePanel both rewrite message and label.
class ConfirmPopupPanel : public UIMessageBoard<ConfirmPopupPanelData> {
public:
    std::string TypeName() const override { return "Movra.Modules.Core.UI.MessageBoards.ConfirmPopupPanel"; }
    Engine::Ref<Engine::UI::Text> m_message;
    Engine::Ref<Engine::UI::Text> m_buttonName;
    Engine::Ref<Engine::UI::Button> m_button;  // its click calls OnClick

    void Initialize(PanelDataPtr data) override;
    void UpdatePanel(PanelDataPtr data) override;
    void OnClick();
    // The button text found in Awake; empty before that or when no label is assigned.
    const std::string& ButtonDefaultName() const { return m_buttonDefaultName; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Refresh();
    std::string m_buttonDefaultName;
};

// One message with a confirm and a decline button, each with its own action; either click hides
// the panel.
class DialoguePopupPanel : public UIMessageBoard<DialoguePopupPanelData> {
public:
    std::string TypeName() const override { return "Movra.Modules.Core.UI.MessageBoards.DialoguePopupPanel"; }
    Engine::Ref<Engine::UI::Text> m_message;
    Engine::Ref<Engine::UI::Text> m_confirmButtonName;
    Engine::Ref<Engine::UI::Text> m_declineButtonName;
    Engine::Ref<Engine::UI::Button> m_confirmButton;
    Engine::Ref<Engine::UI::Button> m_declineButton;

    void Initialize(PanelDataPtr data) override;
    void UpdatePanel(PanelDataPtr data) override;
    void OnConfirmButtonClick();
    void OnDeclineButtonClick();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::string m_confirmButtonDefaultName;
    std::string m_declineButtonDefaultName;
};

// A message without buttons that hides itself. Each UpdatePanel starts the count again, so
// repeated updates keep it on screen.
class NotificationPopupPanel : public UIMessageBoard<NotificationPopupPanelData> {
public:
    std::string TypeName() const override { return "Movra.Modules.Core.UI.MessageBoards.NotificationPopupPanel"; }
    Engine::Ref<Engine::UI::Text> m_message;

    void Initialize(PanelDataPtr data) override;
    void UpdatePanel(PanelDataPtr data) override;
    void DeInitialize() override;
    float CurrentTime() const { return m_currentTime; }

protected:
    void OnDestroy() override;

private:
    // The coroutine that counts the life time and then asks for the hide; the limit comes from the
    // data's method of the same name.
    Engine::Routine LifeTime();
    // Set while the countdown runs; emptied when it ends or is stopped.
    Engine::RoutineHandle m_lifeTime;
    // Seconds counted since Initialize or the latest UpdatePanel, summed from frame delta times.
    float m_currentTime = 0.0f;
};

}  // namespace Movra::Modules::Core::UI::MessageBoards
