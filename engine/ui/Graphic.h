#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/input/Rect.h"
#include "engine/scene/Component.h"

namespace Engine::UI {

class RectTransform;

// Something drawn in a rectangle: an Image or a Text. Drawn in hierarchy
// order (later siblings and children on top) and hit by raycasts when
// raycastTarget is set.
class Graphic : public Component {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;

    RectTransform* GetRectTransform() const;
    // A colour the owning Button multiplies in (pressed / disabled tint).
    Color Tint() const { return m_tint; }
    void SetTint(Color tint) { m_tint = tint; }

protected:
    Graphic() = default;

private:
    Color m_tint{1.0f, 1.0f, 1.0f, 1.0f};
};

// A sprite by catalogue name and/or 32-hex asset id. `size` (pixels) is known
// when the loader filled it in; preserveAspect needs it.
struct SpriteRef {
    std::string name;
    std::string id;
    Vector2 size{0.0f};
    bool Empty() const { return name.empty() && id.empty(); }
};

class Image final : public Graphic {
public:
    std::string TypeName() const override { return "Image"; }
    enum class Type : uint8_t { Simple, Filled };
    enum class FillMethod : uint8_t { Horizontal, Vertical };
    enum class FillOrigin : uint8_t { Start, End };  // left/bottom, right/top

    SpriteRef sprite;  // empty: a plain coloured rectangle
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Start;
    float fillAmount = 1.0f;  // 0..1, used when type is Filled
    bool preserveAspect = false;

    // The part of `rect` drawn and the matching sprite coordinates (0..1),
    // after aspect fitting and filling.
    void DrawnArea(const Rect& rect, Rect& drawn, Rect& uv) const;
};

// Nine anchor points of a text block within its rectangle.
enum class TextAnchor : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
// 0 left/bottom, 0.5 centre, 1 right/top.
Vector2 AnchorFraction(TextAnchor anchor);

class Text final : public Graphic {
public:
    std::string TypeName() const override { return "Text"; }

    std::string text;
    std::string font;   // font asset name; empty: the default font
    float fontSize = 14.0f;  // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;

    // Width of the text at its size, by the current font metrics. Measured
    // again only when the text, font, size or metrics changed.
    float PreferredWidth() const;

private:
    struct Measured {
        std::string text;
        std::string font;
        float fontSize = 0.0f;
        uint64_t metrics = 0;  // FontMetricsRevision() when measured; 0: never
        float width = 0.0f;
    };
    mutable Measured m_measured;
};

// Text measurement for layout. The renderer replaces the default (a fixed
// advance per character) with its real font's metrics. Answers must depend on
// the arguments only: layout keeps a width until the text, size, font or the
// installed metrics change.
class IFontMetrics {
public:
    virtual ~IFontMetrics() = default;
    // Width of the widest line of `text` at `fontSize` (canvas units).
    virtual float Width(std::string_view text, float fontSize, std::string_view font) const = 0;
    virtual float LineHeight(float fontSize, std::string_view font) const = 0;
};

// Advance of 0.5 em per UTF-8 code point, line height 1.2 em.
class FixedAdvanceFontMetrics final : public IFontMetrics {
public:
    float Width(std::string_view text, float fontSize, std::string_view font) const override;
    float LineHeight(float fontSize, std::string_view font) const override;
};

// The metrics in use; SetFontMetrics(nullptr) restores the default. The object
// must outlive its use.
const IFontMetrics& FontMetrics();
void SetFontMetrics(const IFontMetrics* metrics);
// Moves whenever SetFontMetrics installs metrics (never 0).
uint64_t FontMetricsRevision();

}  // namespace Engine::UI
