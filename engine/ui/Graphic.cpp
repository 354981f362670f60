/*
 * Works out how a graphic appears inside its rectangle: the drawn part of an image with its sprite
 * coordinates, and the width of a text. Text widths come from one process-wide metrics object, and
 * a revision counter ties each cached width to the metrics that produced it. Replacing the metrics
 * therefore makes every text measure again on its next query, without a list of texts to notify.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {
namespace {
const FixedAdvanceFontMetrics g_defaultMetrics;
const IFontMetrics* g_metrics = &g_defaultMetrics;
// Starts at 1 because a fresh Measured holds 0, so a text that was never measured cannot match.
uint64_t g_metricsRevision = 1;

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

RectTransform* Graphic::GetRectTransform() const {
    return GetGameObject() ? GetGameObject()->GetComponent<RectTransform>() : nullptr;
}

// Fits first, then fills the fitted area. A 50x50 sprite in a 200x100 rectangle is drawn 100 wide
// at x + 50; Filled at 0.25 from End then leaves width 25, moved right by 75, with uv.x 0.75 and
// uv.width 0.25.
void Image::DrawnArea(const Rect& rect, Rect& drawn, Rect& uv) const {
    drawn = rect;
    uv = Rect(0.0f, 0.0f, 1.0f, 1.0f);
    if (preserveAspect && sprite.size.x > 0.0f && sprite.size.y > 0.0f && rect.width > 0.0f && rect.height > 0.0f) {
        const float spriteAspect = sprite.size.x / sprite.size.y;
        if (rect.width / rect.height > spriteAspect) {
            const float w = rect.height * spriteAspect;
            drawn = Rect(rect.x + (rect.width - w) * 0.5f, rect.y, w, rect.height);
        } else {
            const float h = rect.width / spriteAspect;
            drawn = Rect(rect.x, rect.y + (rect.height - h) * 0.5f, rect.width, h);
        }
    }
    if (type != Type::Filled) return;
    const float f = Clamp01(fillAmount);
    if (fillMethod == FillMethod::Horizontal) {
        const float full = drawn.width;
        drawn.width = full * f;
        uv.width = f;
        if (fillOrigin == FillOrigin::End) {
            drawn.x += full * (1.0f - f);
            uv.x = 1.0f - f;
        }
    } else {
        const float full = drawn.height;
        drawn.height = full * f;
        uv.height = f;
        if (fillOrigin == FillOrigin::End) {
            drawn.y += full * (1.0f - f);
            uv.y = 1.0f - f;
        }
    }
}

// The enum order is the lookup: MiddleRight is 5, so column 5 % 3 = 2 and row 5 / 3 = 1 give {1,
// 0.5}.
Vector2 AnchorFraction(TextAnchor anchor) {
    const int i = static_cast<int>(anchor);
    const float columns[3] = {0.0f, 0.5f, 1.0f};
    const float rows[3] = {1.0f, 0.5f, 0.0f};
    if (i < 0 || i > 8) return {0.0f, 1.0f};
    return {columns[i % 3], rows[i / 3]};
}

float Text::PreferredWidth() const {
    Measured& m = m_measured;
    if (m.metrics == g_metricsRevision && m.fontSize == fontSize && m.text == text && m.font == font) return m.width;
    m.width = FontMetrics().Width(text, fontSize, font);
    m.text = text;  // assignment keeps the capacity: a changing counter stops allocating
    m.font = font;
    m.fontSize = fontSize;
    m.metrics = g_metricsRevision;
    return m.width;
}

// "ab\ncde" at size 10 has a widest line of 3 code points, giving 15.
float FixedAdvanceFontMetrics::Width(std::string_view text, float fontSize, std::string_view) const {
    size_t widest = 0, line = 0;
    for (unsigned char c : text) {
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
        } else if ((c & 0xC0) != 0x80) {
            ++line;  // count code points, not bytes
        }
    }
    widest = std::max(widest, line);
    return static_cast<float>(widest) * 0.5f * std::max(fontSize, 0.0f);
}

float FixedAdvanceFontMetrics::LineHeight(float fontSize, std::string_view) const {
    return 1.2f * std::max(fontSize, 0.0f);
}

const IFontMetrics& FontMetrics() { return *g_metrics; }
void SetFontMetrics(const IFontMetrics* metrics) {
    g_metrics = metrics ? metrics : &g_defaultMetrics;
    ++g_metricsRevision;
}
uint64_t FontMetricsRevision() { return g_metricsRevision; }

}  // namespace Engine::UI
