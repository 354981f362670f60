#pragma once

#include <cstdint>
#include <vector>

#include "engine/input/Rect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"

namespace Engine {
class Transform;
}

namespace Engine::UI {

class Graphic;
class RectTransform;
class Text;

// Module-internal: the layout pass and what it leaves behind for raycasts and
// drawing. Not for game code.
//
// A root canvas is laid out again only when something it read last time has
// changed: its hierarchy stamp (children, activation, components), the screen
// size and scale factor, or a value it read (every RectTransform with its
// Transform's local position, scale and rotation, canvas groups, layout
// groups, the widths of measured texts, nested canvases' sorting override).
// Otherwise it keeps its rectangles and graphic list from the last pass.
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
    // Brings every active root canvas's layout up to date and rebuilds the graphic lists.
    static void Run();
    // Batches back to front, each with its graphics in draw order.
    static const std::vector<Batch>& Batches();
    static const std::vector<GraphicEntry>& Graphics();

    static uint64_t NextEnableOrder();
    // How many times `canvas` was laid out afresh (passes that kept its layout do not count).
    static uint64_t LayoutsOf(const Canvas& canvas);

private:
    struct Frame {
        Rect local;     // the parent's rectangle in its own units, relative to its pivot
        Vector2 origin; // screen pixels of the parent's pivot
        Vector2 scale;  // screen pixels per parent unit
        float rotation;
        float rootScale;
        Canvas* root;
    };
    static bool Current(const Canvas& canvas, float width, float height, float scale);
    static void LayOut(Canvas& canvas, float width, float height, float scale);
    static void Visit(GameObject* object, const Frame& parent, GroupState group, uint32_t batch, CanvasLayout& out);
    static Frame Place(RectTransform& rect, const Frame& parent);
    static void AppendBatches(const CanvasLayout& layout);
    static void AppendGraphics(const CanvasLayout& layout, uint32_t firstBatch);
    static void SortBatches();
};

// What the last layout of a root canvas read and what it produced.
struct CanvasLayout {
    // A RectTransform's inputs as the last layout saw them.
    struct RectInputs {
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Vector2 localPosition, localScale;  // the Transform's x and y
        Quaternion localRotation;
    };
    struct WatchedRect {
        RectTransform* rect;
        const Transform* transform;
        RectInputs seen;
    };
    struct WatchedGroup {
        const CanvasGroup* group;
        float alpha;
        bool blocksRaycasts;
        bool ignoreParentGroups;
    };
    struct WatchedLayout {
        const HorizontalLayoutGroup* layout;
        RectOffset padding;
        float spacing;
        TextAnchor childAlignment;
        bool childControlWidth, childControlHeight, childForceExpandWidth, childForceExpandHeight;
    };
    struct MeasuredText {
        const Text* text;
        float width;
    };
    struct WatchedCanvas {
        const Canvas* canvas;
        bool overrideSorting;
    };

    bool valid = false;
    uint64_t hierarchy = 0;  // the canvas object's HierarchyRevision()
    float screenWidth = 0.0f, screenHeight = 0.0f, scale = 0.0f;
    std::vector<WatchedRect> rects;
    std::vector<WatchedGroup> groups;
    std::vector<WatchedLayout> layouts;
    std::vector<MeasuredText> texts;
    std::vector<WatchedCanvas> canvases;
    // The result: batches (this canvas first) and graphics in hierarchy order, batch indexes local.
    std::vector<LayoutPass::Batch> batches;
    std::vector<LayoutPass::GraphicEntry> graphics;
    uint64_t timesLaidOut = 0;

    void Clear();
    void Watch(RectTransform& rect);
    void Watch(const CanvasGroup& group);
    void Watch(const HorizontalLayoutGroup& layout);
};

}  // namespace Engine::UI
