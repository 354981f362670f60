#pragma once

#include <cstdint>
#include <vector>

#include "engine/input/Rect.h"
#include "engine/ui/Canvas.h"

namespace Engine::UI {

class Graphic;
class RectTransform;

// Module-internal: the layout pass and what it leaves behind for raycasts and
// drawing. Not for game code.
class LayoutPass {
public:
    struct GraphicEntry {
        Graphic* graphic;
        RectTransform* rect;
        float groupAlpha;
        bool blocksRaycasts;
        uint32_t batch;
    };
    struct Batch {
        Canvas* canvas;
        int sortingOrder;
        uint64_t enableOrder;
        uint32_t first;
        uint32_t count;
    };
    // Lays out every active root canvas and rebuilds the graphic lists.
    static void Run();
    // Batches back to front, each with its graphics in draw order.
    static const std::vector<Batch>& Batches();
    static const std::vector<GraphicEntry>& Graphics();

    static uint64_t NextEnableOrder();

private:
    struct Frame {
        Rect local;     // the parent's rectangle in its own units, relative to its pivot
        Vector2 origin; // screen pixels of the parent's pivot
        Vector2 scale;  // screen pixels per parent unit
        float rotation;
        float rootScale;
        Canvas* root;
    };
    static void Visit(GameObject* object, const Frame& parent, GroupState group, uint32_t batch);
    static Frame Place(RectTransform& rect, const Frame& parent);
    static uint32_t AddBatch(Canvas* canvas, int sortingOrder);
    static void SortBatches();
};

}  // namespace Engine::UI
