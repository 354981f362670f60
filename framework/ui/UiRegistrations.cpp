// The UI framework's component, record and configuration types templates
// name, and the panel clip properties.

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ConfigAsset.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/CoreUIConfig.h"
#include "framework/ui/CustomCoinsPanel.h"
#include "framework/ui/CustomGameCoinsPanel.h"
#include "framework/ui/FlyItemLogic.h"
#include "framework/ui/LoadingPanel.h"
#include "framework/ui/MessageBoards.h"
#include "framework/ui/PanelFields.h"
#include "framework/ui/PanelLayer.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIPanelAnimatorTarget.h"
#include "framework/ui/Widgets.h"

namespace Movra::UI {

namespace MB = Movra::Modules::Core::UI::MessageBoards;
using Meta::UI::MessageBoards::LoadingPanel;

namespace {

// Declares types under the names templates use and binds field names to members. The declarations
// are function-local statics, so they are built once and live until the program exits. Field calls
// made on the non-const ones are ordinary statements that would run again on a second call; the
// initialiser at the end of the file makes the single call.
void RegisterAll() {
    // UIPanelAnimatorTarget::Awake registers the same properties; doing it here too makes the
    // names known before any target has awoken.
    UIPanelAnimatorTarget::RegisterProperties();

    // The chosen enumerator's integer is what Play hands to the state machine, so "Left" arrives
    // as horizontal_align 1.
    static const Engine::EnumDeclaration<MoveHorizontalAlign> horizontal{
        {"Center", MoveHorizontalAlign::Center}, {"Left", MoveHorizontalAlign::Left}, {"Right", MoveHorizontalAlign::Right}};
    // The numbers have a meaning per axis: 1 is "Top" here but "Left" above.
    static const Engine::EnumDeclaration<MoveVerticalAlign> vertical{
        {"Center", MoveVerticalAlign::Center}, {"Top", MoveVerticalAlign::Top}, {"Bottom", MoveVerticalAlign::Bottom}};
    // The variable is never read; constructing it does the registration. The whole chain sits in
    // the initialiser, so these fields are added once. m_speed has no range rule here because
    // SpeedFor turns values not above 0 into 0.01.
    [[maybe_unused]] static const auto config = Engine::RecordDeclaration<UIPanelAnimator::Config>("UIPanelAnimator.Config")
                                   .Field("m_delay", &UIPanelAnimator::Config::m_delay)
                                   .Field("m_speed", &UIPanelAnimator::Config::m_speed)
                                   .Field("m_useInstance", &UIPanelAnimator::Config::m_useInstance)
                                   .Field("m_useScale", &UIPanelAnimator::Config::m_useScale)
                                   .Field("m_horizontalAlign", &UIPanelAnimator::Config::m_horizontalAlign)
                                   .Field("m_verticalAlign", &UIPanelAnimator::Config::m_verticalAlign);
    // Follows Config, since both configuration fields are records of that type. m_animator may be
    // left empty, in which case Play returns early.
    [[maybe_unused]] static const auto animator = Engine::RecordDeclaration<UIPanelAnimator>("UIPanelAnimator")
                                     .Field("m_animator", &UIPanelAnimator::m_animator)
                                     .Field("m_showConfig", &UIPanelAnimator::m_showConfig)
                                     .Field("m_hideConfig", &UIPanelAnimator::m_hideConfig);

    // No fields are declared: clips drive its floats, and Awake reads the base position and scale
    // from the object itself.
    [[maybe_unused]] static auto target = Engine::ComponentDeclaration<UIPanelAnimatorTarget>("UIPanelAnimatorTarget");
    // Every panel type in this function goes through PanelFields first and then chains its own
    // fields, if it has any, onto the result.
    static auto panel = Engine::ComponentDeclaration<UIPanel>("UIPanel");
    PanelFields(panel);
    static auto layer = Engine::ComponentDeclaration<PanelLayer>("PanelLayer");
    layer.Field("m_canvas", &PanelLayer::m_canvas).Field("m_canvasScaler", &PanelLayer::m_canvasScaler);
    static auto manager = Engine::ComponentDeclaration<UIManager>("UIManager");
    manager.Field("m_uiCamera", &UIManager::m_uiCamera)
        .Field("m_startPanels", &UIManager::m_startPanels)
        .Field("m_layersRoot", &UIManager::m_layersRoot)
        .Field("m_layerTemplate", &UIManager::m_layerTemplate);

    // The string is the name templates refer to and is independent of the C++ identifier. Moving
    // or renaming the class must leave it as it is, or existing templates no longer match.
    static auto loading = Engine::ComponentDeclaration<LoadingPanel>("Meta.UI.MessageBoards.LoadingPanel");
    PanelFields(loading)
        .Field("m_bgImage", &LoadingPanel::m_bgImage)
        .Field("m_loadingTransform", &LoadingPanel::m_loadingTransform)
        .Field("m_delayBeforeShow", &LoadingPanel::m_delayBeforeShow)
        .Field("m_minShowLoadingDuration", &LoadingPanel::m_minShowLoadingDuration);
    // MB is only a local alias, so the registered name is spelled out in full.
    static auto confirm =
        Engine::ComponentDeclaration<MB::ConfirmPopupPanel>("Movra.Modules.Core.UI.MessageBoards.ConfirmPopupPanel");
    PanelFields(confirm)
        .Field("m_message", &MB::ConfirmPopupPanel::m_message)
        .Field("m_buttonName", &MB::ConfirmPopupPanel::m_buttonName)
        .Field("m_button", &MB::ConfirmPopupPanel::m_button);
    static auto dialogue =
        Engine::ComponentDeclaration<MB::DialoguePopupPanel>("Movra.Modules.Core.UI.MessageBoards.DialoguePopupPanel");
    PanelFields(dialogue)
        .Field("m_message", &MB::DialoguePopupPanel::m_message)
        .Field("m_confirmButtonName", &MB::DialoguePopupPanel::m_confirmButtonName)
        .Field("m_declineButtonName", &MB::DialoguePopupPanel::m_declineButtonName)
        .Field("m_confirmButton", &MB::DialoguePopupPanel::m_confirmButton)
        .Field("m_declineButton", &MB::DialoguePopupPanel::m_declineButton);
    static auto notification = Engine::ComponentDeclaration<MB::NotificationPopupPanel>(
        "Movra.Modules.Core.UI.MessageBoards.NotificationPopupPanel");
    PanelFields(notification).Field("m_message", &MB::NotificationPopupPanel::m_message);

    // A widget holds one UIPanelAnimator where a panel holds a list, and both use the record
    // declared above.
    static auto widget = Engine::ComponentDeclaration<UiAnimatedWidget>("UiAnimatedWidget");
    widget.Field("m_uiPanelAnimator", &UiAnimatedWidget::m_uiPanelAnimator);
    // An empty targetButton is looked up on the widget's own object in Awake. The other two
    // references have no such fallback and may stay empty.
    static auto button = Engine::ComponentDeclaration<ButtonWidget>("ButtonWidget");
    button.Field("targetButton", &ButtonWidget::targetButton)
        .Field("buttonText", &ButtonWidget::buttonText)
        .Field("targetAnimator", &ButtonWidget::targetAnimator);
    // The two references are looked up in Awake when left empty, and the four side flags start as
    // true in the class.
    static auto safeArea = Engine::ComponentDeclaration<UIScreenSafeArea>("UIScreenSafeArea");
    safeArea.Field("m_CanvasScaler", &UIScreenSafeArea::m_CanvasScaler)
        .Field("m_TargetRectTransform", &UIScreenSafeArea::m_TargetRectTransform)
        .Field("m_LeftSide", &UIScreenSafeArea::m_LeftSide)
        .Field("m_RightSide", &UIScreenSafeArea::m_RightSide)
        .Field("m_UpSide", &UIScreenSafeArea::m_UpSide)
        .Field("m_BottomSide", &UIScreenSafeArea::m_BottomSide);

    // Names are listed one by one, so another easing needs its own entry here before templates can
    // name it.
    static const Engine::EnumDeclaration<Engine::Ease> ease{
        {"Linear", Engine::Ease::Linear},       {"InSine", Engine::Ease::InSine},
        {"OutSine", Engine::Ease::OutSine},     {"InOutSine", Engine::Ease::InOutSine},
        {"InQuad", Engine::Ease::InQuad},       {"OutQuad", Engine::Ease::OutQuad},
        {"InOutQuad", Engine::Ease::InOutQuad}, {"InCubic", Engine::Ease::InCubic},
        {"OutCubic", Engine::Ease::OutCubic},   {"InOutCubic", Engine::Ease::InOutCubic},
        {"InCirc", Engine::Ease::InCirc},       {"OutCirc", Engine::Ease::OutCirc},
        {"InOutCirc", Engine::Ease::InOutCirc}, {"InBack", Engine::Ease::InBack},
        {"OutBack", Engine::Ease::OutBack},     {"InOutBack", Engine::Ease::InOutBack},
        {"OutBounce", Engine::Ease::OutBounce}};
    [[maybe_unused]] static const auto transformPool = Engine::RecordDeclaration<TransformPool>("TransformPool")
                                                           .Field("m_proto", &TransformPool::m_proto)
                                                           .Field("m_parent", &TransformPool::m_parent);
    // A rule applies to the field just before it: m_flyTime may be 0 but not negative, while
    // m_animType has no range rule.
    [[maybe_unused]] static const auto flyItem = Engine::RecordDeclaration<FlyItemLogic>("FlyItemLogic")
                                                     .Field("m_flyTime", &FlyItemLogic::m_flyTime)
                                                     .NonNegative()
                                                     .Field("m_animType", &FlyItemLogic::m_animType);
    static auto flyMultiple = Engine::ConfigDeclaration<FlyMultipleItemLogic>("Movra.UI.FlyMultipleItemLogic");
    // Base brings in the fields of FlyItemLogic, which is why that record is declared first. The
    // final check compares two fields that are each valid alone: a minimum of 0.2 with a maximum
    // of 0.1 passes both NonNegative rules and fails here, while equal values pass.
    flyMultiple.Base<FlyItemLogic>()
        .Field("m_maxItemsCount", &FlyMultipleItemLogic::m_maxItemsCount)
        .AtLeast(1)
        .Field("m_explosionRadius", &FlyMultipleItemLogic::m_explosionRadius)
        .Field("m_minFlyInterval", &FlyMultipleItemLogic::m_minFlyInterval)
        .NonNegative()
        .Field("m_maxFlyInterval", &FlyMultipleItemLogic::m_maxFlyInterval)
        .NonNegative()
        .Field("m_waitTime", &FlyMultipleItemLogic::m_waitTime)
        .NonNegative()
        .Check("m_maxFlyInterval", "must not be below m_minFlyInterval",
               [](const FlyMultipleItemLogic& l) { return l.m_maxFlyInterval >= l.m_minFlyInterval; });

    using ::UI::Panels::CustomCoinsPanel;
    using ::UI::Panels::CustomGameCoinsPanel;
    // The using-declarations above begin with :: because a plain UI inside Movra::UI would be
    // found as Movra::UI first.
    static auto coins = Engine::ComponentDeclaration<CustomCoinsPanel>("UI.Panels.CustomCoinsPanel");
    PanelFields(coins)
        .Field("m_defaultFormat", &CustomCoinsPanel::m_defaultFormat)
        .Field("m_targetTag", &CustomCoinsPanel::m_targetTag)
        .Field("m_coinsValue", &CustomCoinsPanel::m_coinsValue)
        .Field("m_coinPool", &CustomCoinsPanel::m_coinPool)
        .Field("m_contentRectTransform", &CustomCoinsPanel::m_contentRectTransform)
        .Field("m_contentLayoutGroup", &CustomCoinsPanel::m_contentLayoutGroup)
        .Field("m_flyItemLogic", &CustomCoinsPanel::m_flyItemLogic)
        .Field("rebuildTransforms", &CustomCoinsPanel::rebuildTransforms);
    // Repeats several fields of CustomCoinsPanel but has no target tag, coin pool or fly logic.
    // The members are bound separately, so a change to a shared field has to be made in both
    // places.
    static auto gameCoins = Engine::ComponentDeclaration<CustomGameCoinsPanel>("UI.Panels.CustomGameCoinsPanel");
    PanelFields(gameCoins)
        .Field("m_defaultFormat", &CustomGameCoinsPanel::m_defaultFormat)
        .Field("m_coinsValue", &CustomGameCoinsPanel::m_coinsValue)
        .Field("m_contentRectTransform", &CustomGameCoinsPanel::m_contentRectTransform)
        .Field("m_contentLayoutGroup", &CustomGameCoinsPanel::m_contentLayoutGroup)
        .Field("rebuildTransforms", &CustomGameCoinsPanel::rebuildTransforms);

    static auto coreConfig = Engine::ConfigDeclaration<CoreUIConfig>("Movra.UI.CoreUIConfig");
    coreConfig.Field("NotificationLifeTimeSeconds", &CoreUIConfig::NotificationLifeTimeSeconds);
}

// The comma expression runs RegisterAll during static initialisation and stores true. No caller
// can catch an exception at that point, so one escaping from RegisterAll would terminate the
// program.
[[maybe_unused]] const bool g_registered = (RegisterAll(), true);

}  // namespace

}  // namespace Movra::UI
