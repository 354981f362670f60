/*
 * Turns the current UI layout into a flat list of things to draw. It brings the layout up to date,
 * then walks the batches in order and copies each graphic's rectangle, colour and image or text
 * data into an item, while each canvas records its range of items.
 */
#include "engine/ui/DrawList.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutPass.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

void BuildDrawList(DrawList& out) {
    LayoutPass::Run();
    out.canvases.clear();
    out.items.clear();
    const auto& graphics = LayoutPass::Graphics();
    for (const auto& batch : LayoutPass::Batches()) {
        CanvasBatch canvas;
        canvas.canvas = batch.canvas;
        canvas.sortingOrder = batch.sortingOrder;
        canvas.first = static_cast<uint32_t>(out.items.size());
        for (uint32_t i = 0; i < batch.count; ++i) {
            const auto& entry = graphics[batch.first + i];
            // Skipped graphics leave no gap, so an item's index can differ from its index in the
            // layout's list.
            if (!entry.rect) continue;
            const Graphic& g = *entry.graphic;
            DrawItem item;
            item.graphic = &g;
            item.fullRect = item.screenRect = entry.rect->ScreenRect();
            const Rect local = entry.rect->LocalRect();
            const Vector2 scale = entry.rect->ScreenScale();
            // Finds the local origin in pixels: with the local minimum at (-50, -20), scale 2 and
            // the screen minimum at (100, 100), the pivot is (200, 140).
            item.pivot = item.fullRect.Min() - local.Min() * scale;
            item.rotation = entry.rect->ScreenRotation();
            const Color tint = g.Tint();
            item.color = Color(g.color.r * tint.r, g.color.g * tint.g, g.color.b * tint.b,
                               g.color.a * tint.a * entry.groupAlpha);
            if (const auto* image = dynamic_cast<const Image*>(&g)) {
                item.kind = DrawKind::Image;
                item.spriteName = image->sprite.name;
                item.spriteId = image->sprite.id;
                item.fillAmount = image->type == Image::Type::Filled ? image->fillAmount : 1.0f;
                image->DrawnArea(item.fullRect, item.screenRect, item.uvRect);
            } else if (const auto* text = dynamic_cast<const Text*>(&g)) {
                item.kind = DrawKind::Text;
                item.text = text->text;
                item.font = text->font;
                item.fontSize = text->fontSize;
                item.pixelFontSize = text->fontSize * scale.y;
                item.alignment = text->alignment;
            } else {
                // A graphic that is neither Image nor Text is not drawn.
                continue;
            }
            out.items.push_back(item);
        }
        // Counted from the items really added, not from batch.count, which includes the skipped
        // ones.
        canvas.count = static_cast<uint32_t>(out.items.size()) - canvas.first;
        out.canvases.push_back(canvas);
    }
}

}  // namespace Engine::UI
