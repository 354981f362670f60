/*
 * Turns the tree of UI objects into screen rectangles and a list of graphics grouped in drawing
 * order. For each active root canvas, Run asks Current whether the stored layout still matches its
 * inputs, and calls LayOut only when it does not. LayOut places the root and Visit walks down from
 * it, recording in the canvas's CanvasLayout both the results and every value it depended on. The
 * layouts of all roots are then joined in the shared PassStorage and SortBatches puts them in
 * back-to-front order. That last step is skipped when no canvas was laid out and the batches are
 * unchanged.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/input/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutPass.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiProperties.h"

namespace Engine::UI {
namespace {

// Working lists kept between passes, so a steady UI reuses their memory. The pointers in them own
// nothing.
struct PassStorage {
    PassStorage() {
        batches.reserve(16);
        graphics.reserve(512);
        sorted.reserve(512);
        counts.reserve(16);
        order.reserve(16);
        rank.reserve(16);
        sortedBatches.reserve(16);
        lastBatches.reserve(16);
        roots.reserve(16);
    }
    std::vector<LayoutPass::Batch> batches;
    std::vector<LayoutPass::GraphicEntry> graphics;  // hierarchy order while visiting
    std::vector<LayoutPass::GraphicEntry> sorted;    // grouped by batch after the pass
    std::vector<uint32_t> counts;
    // Maps a sorted position to an index in `batches`; `rank` is the inverse.
    std::vector<uint32_t> order;
    std::vector<uint32_t> rank;
    std::vector<LayoutPass::Batch> sortedBatches;
    std::vector<LayoutPass::Batch> lastBatches;  // `batches` of the pass that sorted last
    std::vector<Canvas*> canvases;
    std::vector<Canvas*> roots;  // the root canvases of the current pass, in order
    uint64_t enableCounter = 0;
};

PassStorage& P() {
    static PassStorage storage;
    return storage;
}

// Returns the first match in component order that is enabled and not about to be destroyed. T may
// be a base class, since the test is a dynamic_cast.
template <typename T>
T* EnabledComponent(const GameObject* object) {
    for (const auto& c : object->Components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->Enabled() && !c->IsDestroyRequested()) return t;
    return nullptr;
}

// What one object contributes to the pass, found in a single sweep over its
// components. The UI component types are final, so an exact type check does.
struct Parts {
    RectTransform* rect = nullptr;
    const CanvasGroup* group = nullptr;
    Canvas* canvas = nullptr;
    const HorizontalLayoutGroup* layout = nullptr;
    // At most four graphics per object are kept; Sweep passes over further ones.
    Graphic* graphics[4] = {};
    int graphicCount = 0;
};

Parts Sweep(const GameObject* object) {
    Parts parts;
    for (const auto& owned : object->Components()) {
        Component* c = owned.get();
        // The Transform by address: a type_info mismatch costs a string compare.
        if (c == object->GetTransform() || c->IsDestroyRequested()) continue;
        const std::type_info& type = typeid(*c);
        // Taken before the Enabled test below, so a disabled RectTransform still places its object
        // and its children.
        if (type == typeid(RectTransform)) {
            if (!parts.rect) parts.rect = static_cast<RectTransform*>(c);
            continue;
        }
        if (!c->Enabled()) continue;
        if (type == typeid(Image) || type == typeid(Text)) {
            if (parts.graphicCount < 4) parts.graphics[parts.graphicCount++] = static_cast<Graphic*>(c);
        } else if (type == typeid(CanvasGroup)) {
            if (!parts.group) parts.group = static_cast<CanvasGroup*>(c);
        } else if (type == typeid(Canvas)) {
            if (!parts.canvas) parts.canvas = static_cast<Canvas*>(c);
        } else if (type == typeid(HorizontalLayoutGroup)) {
            if (!parts.layout) parts.layout = static_cast<HorizontalLayoutGroup*>(c);
        } else if (auto* g = dynamic_cast<Graphic*>(c); g && parts.graphicCount < 4) {
            parts.graphics[parts.graphicCount++] = g;  // a graphic kind from elsewhere
        }
    }
    return parts;
}

// Example: a quarter turn about z carries the x axis to (0, 1, 0), and atan2(1, 0) gives 90. The
// identity rotation returns early, which spares most objects the trigonometry.
float ZRotationDegrees(const Quaternion& q) {
    if (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f) return 0.0f;
    // Rotation about the depth axis only matters for flat UI; read it from the rotated x axis.
    const Vector3 x = q * Vector3(1.0f, 0.0f, 0.0f);
    return glm::degrees(std::atan2(x.y, x.x));
}

}  // namespace

// --- RectTransform -----------------------------------------------------------

void RectTransform::SetOffsetMin(Vector2 value) {
    // With pivot 0.5, raising the left offset by 10 takes 10 off sizeDelta.x and adds 5 to
    // anchoredPosition.x: the left edge moves by 10, the right edge by 0. The pivot share is
    // needed because a size change spreads to both sides of the pivot.
    const Vector2 offset = value - OffsetMin();
    sizeDelta -= offset;
    anchoredPosition += offset * (Vector2(1.0f) - pivot);
}

void RectTransform::SetOffsetMax(Vector2 value) {
    const Vector2 offset = value - OffsetMax();
    sizeDelta += offset;
    anchoredPosition += offset * pivot;
}

void RectTransform::StretchToParent() {
    anchorMin = Vector2(0.0f);
    anchorMax = Vector2(1.0f);
    anchoredPosition = Vector2(0.0f);
    sizeDelta = Vector2(0.0f);
}

// sizeDelta is what the size adds to the anchor span, so the span is subtracted. In a parent 800
// wide, anchors 0.25 and 0.75 span 400, and asking for 500 stores 100. Without a parent
// RectTransform the span is 0 and sizeDelta becomes the size itself.
void RectTransform::SetSizeWithCurrentAnchors(bool horizontal, float size) {
    const int axis = horizontal ? 0 : 1;
    const Rect parent = GetGameObject() && GetGameObject()->Parent()
                            ? (GetGameObject()->Parent()->GetComponent<RectTransform>()
                                   ? GetGameObject()->Parent()->GetComponent<RectTransform>()->LocalRect()
                                   : Rect())
                            : Rect();
    const float span = (anchorMax[axis] - anchorMin[axis]) * (horizontal ? parent.width : parent.height);
    sizeDelta[axis] = size - span;
}

GameObject* CreateUIObject(std::string name, GameObject* parent) {
    GameObject* object = parent ? GameObject::Create(std::move(name), parent) : GameObject::Create(std::move(name));
    if (!object) return nullptr;
    object->AddComponent<RectTransform>();
    const int ui = Layers::NameToLayer("UI");
    object->SetLayer(ui >= 0 ? ui : 5);
    return object;
}

// --- Canvas, scaler, groups --------------------------------------------------

const std::vector<Canvas*>& Canvas::All() { return P().canvases; }

// Each enable draws a new, higher number, so a canvas switched off and on again comes out on top
// of others with the same sorting order.
void Canvas::OnEnable() {
    RegisterUiProperties();
    m_enableOrder = LayoutPass::NextEnableOrder();
    P().canvases.push_back(this);
}

void Canvas::OnDisable() { std::erase(P().canvases, this); }
Canvas::Canvas() = default;
// Erases again in case the canvas is still listed; erasing an absent pointer does nothing. Run
// dereferences every entry, so a dead canvas must not stay in the list.
Canvas::~Canvas() { std::erase(P().canvases, this); }

// Disabled canvases above do not count, so disabling an outer canvas turns the nearest enabled
// ones below it into roots.
bool Canvas::IsRootCanvas() const {
    const GameObject* object = GetGameObject();
    if (!object) return true;
    for (const GameObject* up = object->Parent(); up; up = up->Parent())
        if (EnabledComponent<Canvas>(up)) return false;
    return true;
}

// Keeps overwriting `root` on the way up and so ends at the topmost enabled canvas. A CanvasScaler
// on a nested canvas has no influence.
float Canvas::ScaleFactor() const {
    const Canvas* root = this;
    for (const GameObject* up = GetGameObject() ? GetGameObject()->Parent() : nullptr; up; up = up->Parent())
        if (Canvas* c = EnabledComponent<Canvas>(up)) root = c;
    const CanvasScaler* scaler = root->GetGameObject() ? EnabledComponent<CanvasScaler>(root->GetGameObject()) : nullptr;
    if (!scaler) return 1.0f;
    return scaler->ComputeScaleFactor(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
}

// A nested canvas without overrideSorting takes the order of the nearest enabled canvas above,
// which may in turn defer further up. IsRootCanvas is true for a canvas without a GameObject, so
// the walk below has an object to start from.
int Canvas::EffectiveSortingOrder() const {
    if (overrideSorting || IsRootCanvas()) return sortingOrder;
    for (const GameObject* up = GetGameObject()->Parent(); up; up = up->Parent())
        if (Canvas* c = EnabledComponent<Canvas>(up)) return c->EffectiveSortingOrder();
    return sortingOrder;
}

void Canvas::ForceUpdateCanvases() { LayoutPass::Run(); }

float CanvasScaler::ComputeScaleFactor(float screenWidth, float screenHeight) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) {
        // Written as !(x > 0) so that NaN is rejected along with zero and negative values; LayOut
        // divides by the result.
        if (!(scaleFactor > 0.0f) || !std::isfinite(scaleFactor)) return 1.0f;
        return scaleFactor;
    }
    if (!(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f) || !(screenWidth > 0.0f) ||
        !(screenHeight > 0.0f)) {
        Log::Warning("CanvasScaler: reference resolution {}x{} is not usable; scale 1", referenceResolution.x,
                     referenceResolution.y);
        return 1.0f;
    }
    // The blend is done on logarithms so that opposite ratios cancel. A screen twice the reference
    // width and half its height gives 1 and -1; at match 0.5 they average to 0, and the scale is
    // 1. A plain average of 2 and 0.5 would give 1.25. Match 0 follows the width alone, match 1
    // the height alone.
    const float match = std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 0.0f;
    const float logWidth = std::log2(screenWidth / referenceResolution.x);
    const float logHeight = std::log2(screenHeight / referenceResolution.y);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

// Applies one group to the state inherited from above. The reset for ignoreParentGroups must come
// before the group's own values: alpha 0.5 under an inherited 0.8 gives 0.4, but 0.5 when the
// parents are ignored. A non-finite alpha counts as 1.
static void Combine(GroupState& state, const CanvasGroup& group) {
    const float a = std::isfinite(group.alpha) ? std::clamp(group.alpha, 0.0f, 1.0f) : 1.0f;
    if (group.ignoreParentGroups) state = GroupState{};
    state.alpha *= a;
    state.interactable = state.interactable && group.interactable;
    state.blocksRaycasts = state.blocksRaycasts && group.blocksRaycasts;
}

// Gives the combined state from the live components, without needing a layout pass. It walks
// upwards, opposite to Visit, so a group that ignores its parents ends the walk instead of
// resetting the state.
GroupState GroupStateOf(const GameObject* object) {
    GroupState state;
    for (const GameObject* up = object; up; up = up->Parent()) {
        if (const CanvasGroup* g = EnabledComponent<CanvasGroup>(up)) {
            GroupState own;
            Combine(own, *g);
            state.alpha *= own.alpha;
            state.interactable = state.interactable && own.interactable;
            state.blocksRaycasts = state.blocksRaycasts && own.blocksRaycasts;
            if (g->ignoreParentGroups) break;
        }
    }
    return state;
}

// --- What a canvas's layout read ---------------------------------------------

namespace {

// Values compared as they are (NaN never matches: such a rectangle is laid out every pass).
bool SameInputs(const CanvasLayout::WatchedRect& w) {
    const RectTransform& r = *w.rect;
    const CanvasLayout::RectInputs& seen = w.seen;
    const Vector3& position = w.transform->LocalPosition();
    const Vector3& scale = w.transform->LocalScale();
    return r.anchoredPosition == seen.anchoredPosition && r.sizeDelta == seen.sizeDelta &&
           r.anchorMin == seen.anchorMin && r.anchorMax == seen.anchorMax && r.pivot == seen.pivot &&
           position.x == seen.localPosition.x && position.y == seen.localPosition.y &&
           scale.x == seen.localScale.x && scale.y == seen.localScale.y &&
           w.transform->LocalRotation() == seen.localRotation;
}

bool SameSettings(const CanvasLayout::WatchedLayout& w) {
    const HorizontalLayoutGroup& l = *w.layout;
    return l.padding.left == w.padding.left && l.padding.right == w.padding.right &&
           l.padding.top == w.padding.top && l.padding.bottom == w.padding.bottom && l.spacing == w.spacing &&
           l.childAlignment == w.childAlignment && l.childControlWidth == w.childControlWidth &&
           l.childControlHeight == w.childControlHeight && l.childForceExpandWidth == w.childForceExpandWidth &&
           l.childForceExpandHeight == w.childForceExpandHeight;
}

}  // namespace

// Empties the lists but keeps their capacity, the stamps and timesLaidOut, which has to go on
// counting across layouts.
void CanvasLayout::Clear() {
    rects.clear();
    groups.clear();
    layouts.clear();
    texts.clear();
    canvases.clear();
    batches.clear();
    graphics.clear();
}

// Has to run after the pass has written the rectangle. Recording earlier values would make
// SameInputs see the pass's own writes as a change and lay out again.
void CanvasLayout::Watch(RectTransform& rect) {
    // Field by field into place: a whole-struct copy from a temporary stalls on its stores.
    WatchedRect& w = rects.emplace_back();
    const Transform& transform = *rect.GetTransform();
    w.rect = &rect;
    w.transform = &transform;
    w.seen.anchorMin = rect.anchorMin;
    w.seen.anchorMax = rect.anchorMax;
    w.seen.pivot = rect.pivot;
    w.seen.anchoredPosition = rect.anchoredPosition;
    w.seen.sizeDelta = rect.sizeDelta;
    const Vector3& position = transform.LocalPosition();
    const Vector3& scale = transform.LocalScale();
    w.seen.localPosition = Vector2(position.x, position.y);
    w.seen.localScale = Vector2(scale.x, scale.y);
    w.seen.localRotation = transform.LocalRotation();
}

// `interactable` is not recorded because no GraphicEntry stores it; changing it leaves the layout
// valid.
void CanvasLayout::Watch(const CanvasGroup& group) {
    groups.push_back({&group, group.alpha, group.blocksRaycasts, group.ignoreParentGroups});
}

void CanvasLayout::Watch(const HorizontalLayoutGroup& l) {
    layouts.push_back({&l, l.padding, l.spacing, l.childAlignment, l.childControlWidth, l.childControlHeight,
                       l.childForceExpandWidth, l.childForceExpandHeight});
}

// --- The pass ----------------------------------------------------------------

uint64_t LayoutPass::NextEnableOrder() { return ++P().enableCounter; }
const std::vector<LayoutPass::Batch>& LayoutPass::Batches() { return P().sortedBatches; }
const std::vector<LayoutPass::GraphicEntry>& LayoutPass::Graphics() { return P().sorted; }
uint64_t LayoutPass::LayoutsOf(const Canvas& canvas) { return canvas.m_layout ? canvas.m_layout->timesLaidOut : 0; }

// Places one rectangle in its parent's frame, where the parent's pivot is the origin. Take a
// parent rect of (-400, -300, 800, 600), anchors (0, 0) to (1, 0), sizeDelta (-20, 40), pivot
// (0.5, 0) and anchoredPosition (0, 10). The size is 780x40 and the pivot lands at (0, -290). With
// parent scale 2 and origin (800, 600), the screen rectangle runs from (20, 20) to (1580, 100).
LayoutPass::Frame LayoutPass::Place(RectTransform& rect, const Frame& parent) {
    const Vector2 pMin = parent.local.Min(), pSize = parent.local.Size();
    const Vector2 aMin = pMin + pSize * rect.anchorMin;
    const Vector2 aMax = pMin + pSize * rect.anchorMax;

    Transform* transform = rect.GetTransform();
    Vector3 local = transform->LocalPosition();
    // Someone moved the Transform since our last pass: keep that move.
    if (rect.m_hasWritten && (local.x != rect.m_writtenLocal.x || local.y != rect.m_writtenLocal.y))
        rect.anchoredPosition += Vector2(local.x, local.y) - rect.m_writtenLocal;

    const Vector2 size = (aMax - aMin) + rect.sizeDelta;
    const Vector2 pivotPos = aMin + (aMax - aMin) * rect.pivot + rect.anchoredPosition;
    rect.m_localRect = Rect(-size.x * rect.pivot.x, -size.y * rect.pivot.y, size.x, size.y);
    transform->SetLocalPosition(Vector3(pivotPos.x, pivotPos.y, local.z));
    // The next pass compares the Transform with this value to tell an outside move from its own
    // write. Before the first write there is nothing to compare, so the rectangle's own fields
    // decide the position.
    rect.m_writtenLocal = pivotPos;
    rect.m_hasWritten = true;

    const Vector3 s = transform->LocalScale();
    Frame frame;
    frame.scale = parent.scale * Vector2(s.x, s.y);
    frame.origin = parent.origin + parent.scale * pivotPos;
    frame.rotation = parent.rotation + ZRotationDegrees(transform->LocalRotation());
    frame.rootScale = parent.rootScale;
    frame.root = parent.root;
    frame.local = rect.m_localRect;

    // A negative scale swaps the corners, hence the min and max below. Rotation is only summed up
    // in the frame; the rectangle stays the unrotated one.
    const Vector2 a = frame.origin + frame.scale * rect.m_localRect.Min();
    const Vector2 b = frame.origin + frame.scale * rect.m_localRect.Max();
    rect.m_screenRect = Rect::MinMax(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    const float rs = parent.rootScale;
    rect.m_canvasRect = Rect(rect.m_screenRect.x / rs, rect.m_screenRect.y / rs, rect.m_screenRect.width / rs,
                             rect.m_screenRect.height / rs);
    rect.m_screenScale = frame.scale;
    rect.m_screenRotation = frame.rotation;
    rect.m_rootCanvas = parent.root;
    return frame;
}

// Handles an object before its children, so graphics are recorded in hierarchy order. `group` and
// `batch` are passed by value: changes made here reach the subtree but not the siblings. An
// inactive object drops its whole subtree.
void LayoutPass::Visit(GameObject* object, const Frame& parent, GroupState group, uint32_t batch, CanvasLayout& out) {
    if (!object->ActiveInHierarchy() || object->IsDestroyRequested()) return;
    const Parts parts = Sweep(object);
    RectTransform* rect = parts.rect;
    // An object without a RectTransform passes its parent's frame on, so its children anchor to
    // the nearest rectangle above.
    const Frame frame = rect ? Place(*rect, parent) : parent;

    if (parts.group) {
        Combine(group, *parts.group);
        out.Watch(*parts.group);
    }
    if (parts.canvas) {
        // Laid out under this root now: its own layout as a root (if it was one) no longer holds.
        if (parts.canvas->m_layout) parts.canvas->m_layout->valid = false;
        out.canvases.push_back({parts.canvas, parts.canvas->overrideSorting});
        // Only a canvas that overrides sorting opens a batch; any other nested canvas draws within
        // the batch it was reached in.
        if (parts.canvas->overrideSorting) {
            out.batches.push_back(Batch{parts.canvas, parts.canvas->sortingOrder, parts.canvas->m_enableOrder, 0, 0});
            batch = static_cast<uint32_t>(out.batches.size() - 1);
        }
    }
    for (int i = 0; i < parts.graphicCount; ++i)
        out.graphics.push_back(GraphicEntry{parts.graphics[i], rect, group.alpha, group.blocksRaycasts, batch});
    if (rect && parts.layout) {
        // Runs between placing this rectangle and visiting the children: the group needs the final
        // size of this one, and the children are placed from what it writes to them.
        parts.layout->Arrange(*rect, &out);
        out.Watch(*parts.layout);
    }
    // After the parent's layout group wrote it and the pass placed it: what the next pass compares with.
    if (rect) out.Watch(*rect);

    for (const auto& child : object->Children()) Visit(child.get(), frame, group, batch, out);
}

// True when a new layout would read the same values as the stored one. The first difference ends
// the check, so the full cost is paid only by canvases that did not change.
bool LayoutPass::Current(const Canvas& canvas, float width, float height, float scale) {
    const CanvasLayout* layout = canvas.m_layout.get();
    // The stamp first: while it holds, every pointer below is alive.
    if (!layout || !layout->valid || layout->hierarchy != canvas.GetGameObject()->HierarchyRevision()) return false;
    if (layout->screenWidth != width || layout->screenHeight != height || layout->scale != scale) return false;
    for (const auto& w : layout->rects)
        if (!SameInputs(w)) return false;
    for (const auto& w : layout->groups)
        if (w.group->alpha != w.alpha || w.group->blocksRaycasts != w.blocksRaycasts ||
            w.group->ignoreParentGroups != w.ignoreParentGroups)
            return false;
    for (const auto& w : layout->layouts)
        if (!SameSettings(w)) return false;
    // PreferredWidth caches its answer, so an unchanged text costs only comparisons. New font
    // metrics are noticed here too, and a changed text of equal width keeps the layout.
    for (const auto& w : layout->texts)
        if (w.text->PreferredWidth() != w.width) return false;
    for (const auto& w : layout->canvases)
        if (w.canvas->overrideSorting != w.overrideSorting) return false;
    return true;
}

// Rebuilds the whole layout of one root canvas; there is no partial update. The root is handled
// here and not by Visit because its size comes from the screen instead of from anchors.
void LayoutPass::LayOut(Canvas& canvas, float w, float h, float scale) {
    if (!canvas.m_layout) canvas.m_layout = std::make_unique<CanvasLayout>();
    CanvasLayout& out = *canvas.m_layout;
    GameObject* object = canvas.GetGameObject();
    out.Clear();
    out.hierarchy = object->HierarchyRevision();
    out.screenWidth = w;
    out.screenHeight = h;
    out.scale = scale;
    ++out.timesLaidOut;

    Frame frame;
    frame.rootScale = scale;
    frame.root = &canvas;
    frame.rotation = 0.0f;
    frame.scale = Vector2(scale);
    RectTransform* rect = object->GetComponent<RectTransform>();
    if (rect) {
        // The root measures in canvas units: a 1600x1200 screen at scale 2 gives 800x600, and with
        // a centred pivot the local rectangle starts at (-400, -300). Anchors, size and position
        // are overwritten, so edits to a root's rectangle last only until the next layout.
        const Vector2 size(w / scale, h / scale);
        rect->anchorMin = rect->anchorMax = Vector2(0.0f);
        rect->sizeDelta = size;
        rect->anchoredPosition = size * rect->pivot;
        rect->m_localRect = Rect(-size.x * rect->pivot.x, -size.y * rect->pivot.y, size.x, size.y);
        rect->m_screenRect = Rect(0.0f, 0.0f, w, h);
        rect->m_canvasRect = Rect(0.0f, 0.0f, size.x, size.y);
        rect->m_screenScale = Vector2(scale);
        rect->m_screenRotation = 0.0f;
        rect->m_rootCanvas = &canvas;
        Transform* t = object->GetTransform();
        // The root Transform's position is in pixels, unlike the sizes above, and its scale
        // converts everything below it from canvas units.
        t->SetLocalPosition(Vector3(w * rect->pivot.x, h * rect->pivot.y, t->LocalPosition().z));
        t->SetLocalScale(Vector3(scale, scale, 1.0f));
        rect->m_writtenLocal = Vector2(w * rect->pivot.x, h * rect->pivot.y);
        rect->m_hasWritten = true;
        frame.local = rect->m_localRect;
        frame.origin = Vector2(w, h) * rect->pivot;
        out.Watch(*rect);
    } else {
        // Without a RectTransform the root acts like one with its pivot in the centre.
        frame.local = Rect(-w / scale * 0.5f, -h / scale * 0.5f, w / scale, h / scale);
        frame.origin = Vector2(w, h) * 0.5f;
    }
    // Must be the first batch: the root's own graphics and the children visited below refer to it
    // as index 0.
    out.batches.push_back(Batch{&canvas, canvas.sortingOrder, canvas.m_enableOrder, 0, 0});
    GroupState group;
    if (const CanvasGroup* g = EnabledComponent<CanvasGroup>(object)) {
        Combine(group, *g);
        out.Watch(*g);
    }
    for (const auto& c : object->Components())
        if (auto* graphic = dynamic_cast<Graphic*>(c.get()); graphic && graphic->Enabled() && !c->IsDestroyRequested())
            out.graphics.push_back(GraphicEntry{graphic, rect, group.alpha, group.blocksRaycasts, 0});
    for (const auto& child : object->Children()) Visit(child.get(), frame, group, 0, out);
    out.valid = true;
}

void LayoutPass::AppendBatches(const CanvasLayout& layout) {
    for (Batch batch : layout.batches) {
        // Sorting orders are read now: changing one needs no new layout.
        batch.sortingOrder = batch.canvas->sortingOrder;
        batch.enableOrder = batch.canvas->m_enableOrder;
        P().batches.push_back(batch);
    }
}

// Batch indices in a layout count from 0 for each root. If the first root has two batches, batch 0
// of the second root becomes 2 in the joined list.
void LayoutPass::AppendGraphics(const CanvasLayout& layout, uint32_t firstBatch) {
    for (GraphicEntry entry : layout.graphics) {
        entry.batch += firstBatch;
        P().graphics.push_back(entry);
    }
}

// Example: sorting orders 5, 0, 5 with enable orders 1, 2, 3 give `order` 1, 0, 2 and `rank` 1, 0,
// 2. Graphics in batches 0, 1, 0, 2 are then counted as 1, 2, 1 and the batches start at 0, 1 and
// 3, so the four graphics go to slots 1, 0, 2 and 3.
void LayoutPass::SortBatches() {
    PassStorage& p = P();
    const uint32_t n = static_cast<uint32_t>(p.batches.size());
    // Back to front by sorting order; equal orders keep enable order (later on top).
    p.order.resize(n);
    for (uint32_t i = 0; i < n; ++i) p.order[i] = i;
    // std::sort is not stable, but enable orders are unique, so the comparison leaves no ties.
    std::sort(p.order.begin(), p.order.end(), [&](uint32_t x, uint32_t y) {
        const Batch& a = p.batches[x];
        const Batch& b = p.batches[y];
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.enableOrder < b.enableOrder;
    });
    p.rank.resize(n);
    p.counts.assign(n, 0);
    for (uint32_t r = 0; r < n; ++r) p.rank[p.order[r]] = r;
    for (const auto& g : p.graphics) ++p.counts[p.rank[g.batch]];
    p.sortedBatches.resize(n);
    uint32_t offset = 0;
    for (uint32_t r = 0; r < n; ++r) {
        p.sortedBatches[r] = p.batches[p.order[r]];
        p.sortedBatches[r].first = offset;
        p.sortedBatches[r].count = p.counts[r];
        p.counts[r] = offset;  // becomes the next free slot of batch r
        offset += p.sortedBatches[r].count;
    }
    // A counting sort keeps hierarchy order inside each batch.
    p.sorted.resize(p.graphics.size());
    for (const auto& g : p.graphics) {
        const uint32_t r = p.rank[g.batch];
        GraphicEntry entry = g;
        entry.batch = r;
        p.sorted[p.counts[r]++] = entry;
    }
}

// Brings all rectangles and sorted lists up to date; a call with nothing changed costs only the
// comparisons.
void LayoutPass::Run() {
    PassStorage& p = P();
    p.batches.clear();
    p.roots.clear();
    bool laidOut = false;
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    for (Canvas* canvas : p.canvases) {
        // Nested canvases are skipped here because Visit reaches them from their root.
        if (!canvas->IsActiveAndEnabled() || !canvas->IsRootCanvas()) continue;
        if (canvas->renderMode != RenderMode::ScreenSpaceOverlay) {
            static bool warned = false;
            if (!warned) Log::Warning("Canvas: only screen-space overlay is supported; '{}' is drawn as overlay",
                                      canvas->GetGameObject()->Name());
            warned = true;
        }
        const float scale = canvas->ScaleFactor();
        if (!Current(*canvas, w, h, scale)) {
            LayOut(*canvas, w, h, scale);
            laidOut = true;
        }
        p.roots.push_back(canvas);
        AppendBatches(*canvas->m_layout);
    }
    // Same layouts in the same batches and orders: the sorted lists still hold.
    const auto same = [](const Batch& a, const Batch& b) {
        return a.canvas == b.canvas && a.sortingOrder == b.sortingOrder && a.enableOrder == b.enableOrder;
    };
    // A root switched off or a changed sorting order makes the batches differ, so the lists are
    // regrouped from the stored layouts without laying anything out.
    if (!laidOut && std::ranges::equal(p.batches, p.lastBatches, same)) return;
    p.graphics.clear();
    uint32_t firstBatch = 0;
    for (Canvas* canvas : p.roots) {
        AppendGraphics(*canvas->m_layout, firstBatch);
        // Advances by the batches this root added above, so both loops must go through the roots
        // in the same order.
        firstBatch += static_cast<uint32_t>(canvas->m_layout->batches.size());
    }
    p.lastBatches = p.batches;
    SortBatches();
}

}  // namespace Engine::UI
