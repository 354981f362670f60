// The UI component types templates name, and their fields.

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiProperties.h"

namespace Engine::UI {

namespace {

// Templates that animate UI fields find their properties from the start.
[[maybe_unused]] const bool g_uiProperties = (RegisterUiProperties(), true);

// Objects in this file are initialised from top to bottom, so the enum names exist before the
// component declarations that follow. Each string is paired with its enumerator by hand; a new
// enumerator needs its own pair here.
const EnumDeclaration<RenderMode> renderMode{{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                                    {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                                    {"WorldSpace", RenderMode::WorldSpace}};
// The enum is nested in CanvasScaler, but its strings carry only the bare enumerator name, without
// the class.
const EnumDeclaration<CanvasScaler::ScaleMode> scaleMode{
    {"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
    {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize}};
// Image has separate enums for its type, fill method and fill origin, so each gets its own name
// table.
const EnumDeclaration<Image::Type> imageType{{"Simple", Image::Type::Simple}, {"Filled", Image::Type::Filled}};
const EnumDeclaration<Image::FillMethod> fillMethod{{"Horizontal", Image::FillMethod::Horizontal},
                                                           {"Vertical", Image::FillMethod::Vertical}};
// Start and End name no side, so the same two values can serve a horizontal and a vertical fill.
const EnumDeclaration<Image::FillOrigin> fillOrigin{{"Start", Image::FillOrigin::Start},
                                                           {"End", Image::FillOrigin::End}};
// These nine names are the values childAlignment of a HorizontalLayoutGroup can take. Arrange
// turns the chosen one into a horizontal and a vertical fraction through AnchorFraction.
const EnumDeclaration<TextAnchor> textAnchor{
    {"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight}};

// A record describes a plain value type that sits inside a component, so it is declared apart from
// the components. The variable itself is not read again; its initialiser does the work, hence
// maybe_unused.
[[maybe_unused]] const auto sprite = RecordDeclaration<SpriteRef>("SpriteRef")
                               .Field("name", &SpriteRef::name)
                               .Field("id", &SpriteRef::id)
                               .Field("size", &SpriteRef::size);
// HorizontalLayoutGroup's padding has this type. The sides are named fields, so their order here
// need not match any other list of sides.
[[maybe_unused]] const auto offset = RecordDeclaration<RectOffset>("RectOffset")
                               .Field("left", &RectOffset::left)
                               .Field("right", &RectOffset::right)
                               .Field("top", &RectOffset::top)
                               .Field("bottom", &RectOffset::bottom);

// For a nested canvas, the layout pass remembers overrideSorting and lays the root canvas out
// again when it changes.
[[maybe_unused]] const auto canvas = ComponentDeclaration<Canvas>("Canvas")
                               .Field("renderMode", &Canvas::renderMode)
                               .Field("sortingOrder", &Canvas::sortingOrder)
                               .Field("overrideSorting", &Canvas::overrideSorting);
// A limit in these chains follows the field it belongs to: scaleFactor and referenceResolution are
// declared positive, and matchWidthOrHeight lies between 0 and 1. Keep each limit directly behind
// its field when adding or moving entries.
[[maybe_unused]] const auto scaler = ComponentDeclaration<CanvasScaler>("CanvasScaler")
                               .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
                               .Field("scaleFactor", &CanvasScaler::scaleFactor).Positive()
                               .Field("referenceResolution", &CanvasScaler::referenceResolution).Positive()
                               .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight).Between(0.0, 1.0);
// The layout pass watches alpha, blocksRaycasts and ignoreParentGroups for changes. It does not
// watch interactable, which Button and Slider look up through GroupStateOf at the moment they need
// it.
[[maybe_unused]] const auto group = ComponentDeclaration<CanvasGroup>("CanvasGroup")
                              .Field("alpha", &CanvasGroup::alpha).Between(0.0, 1.0)
                              .Field("interactable", &CanvasGroup::interactable)
                              .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
                              .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
// Only the inputs of the layout are declared; the rectangles are results that the layout pass
// writes into private members. The fields depend on each other: with anchors 0 and 1 on x, a
// sizeDelta.x of -20 under a parent 400 wide gives a width of 380, while with equal anchors
// sizeDelta.x is the width itself.
[[maybe_unused]] const auto rect = ComponentDeclaration<RectTransform>("RectTransform")
                             .Field("anchorMin", &RectTransform::anchorMin)
                             .Field("anchorMax", &RectTransform::anchorMax)
                             .Field("pivot", &RectTransform::pivot)
                             .Field("anchoredPosition", &RectTransform::anchoredPosition)
                             .Field("sizeDelta", &RectTransform::sizeDelta);
// The fields color and raycastTarget are listed here and again for Text, because each component
// declaration spells out its own set. The fillAmount limit of 0 to 1 belongs to this declaration;
// the animation setter for the same field assigns its value unchanged.
[[maybe_unused]] const auto image = ComponentDeclaration<Image>("Image")
                              .Field("color", &Image::color)
                              .Field("raycastTarget", &Image::raycastTarget)
                              .Field("sprite", &Image::sprite)
                              .Field("type", &Image::type)
                              .Field("fillMethod", &Image::fillMethod)
                              .Field("fillOrigin", &Image::fillOrigin)
                              .Field("fillAmount", &Image::fillAmount).Between(0.0, 1.0)
                              .Field("preserveAspect", &Image::preserveAspect);
// An enabled Text also sets its object's width in a HorizontalLayoutGroup with childControlWidth,
// so the row can move when the measured text width changes.
[[maybe_unused]] const auto text = ComponentDeclaration<Text>("Text")
                             .Field("color", &Text::color)
                             .Field("raycastTarget", &Text::raycastTarget)
                             .Field("text", &Text::text)
                             .Field("font", &Text::font)
                             .Field("fontSize", &Text::fontSize).Positive()
                             .Field("alignment", &Text::alignment);
// The events are left to code, which subscribes to them at run time. With no targetGraphic, the
// button tints the Graphic on its own object.
[[maybe_unused]] const auto button = ComponentDeclaration<Button>("Button")
                               .Field("interactable", &Button::interactable)
                               .Field("targetGraphic", &Button::targetGraphic)
                               .Field("normalColor", &Button::normalColor)
                               .Field("pressedColor", &Button::pressedColor)
                               .Field("disabledColor", &Button::disabledColor);
// The range and the value are private in Slider and change through its setters, which clamp and
// move the fill. A slider therefore starts at 0 in a range of 0 to 1, and Awake sets the fill to
// match.
[[maybe_unused]] const auto slider = ComponentDeclaration<Slider>("Slider")
                               .Field("interactable", &Slider::interactable)
                               .Field("wholeNumbers", &Slider::wholeNumbers)
                               .Field("fillRect", &Slider::fillRect);
// CanvasLayout::WatchedLayout keeps a copy of each field listed here. A new field that affects
// Arrange needs a place there as well, or a change to it alone would leave the old layout
// standing. By default the sizes are not controlled but force-expand is on, so spare width widens
// the slots and not the children.
[[maybe_unused]] const auto layout = ComponentDeclaration<HorizontalLayoutGroup>("HorizontalLayoutGroup")
                               .Field("padding", &HorizontalLayoutGroup::padding)
                               .Field("spacing", &HorizontalLayoutGroup::spacing)
                               .Field("childAlignment", &HorizontalLayoutGroup::childAlignment)
                               .Field("childControlWidth", &HorizontalLayoutGroup::childControlWidth)
                               .Field("childControlHeight", &HorizontalLayoutGroup::childControlHeight)
                               .Field("childForceExpandWidth", &HorizontalLayoutGroup::childForceExpandWidth)
                               .Field("childForceExpandHeight", &HorizontalLayoutGroup::childForceExpandHeight);
// EventSystem is declared by name alone, with no fields to set.
[[maybe_unused]] const auto events = ComponentDeclaration<EventSystem>("EventSystem");

}  // namespace

}  // namespace Engine::UI
