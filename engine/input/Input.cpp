/*
 * Turns pointer events that arrive at any moment into one steady picture per frame. SDL events and
 * scripted calls end up in a single queue, which Update drains in arrival order into a list of
 * tracked fingers. From that list it derives each finger's phase and builds the touches the game
 * reads, and then works out the mouse from its own latched state and the first touch. An event
 * that would hide a phase from the game stops the drain and waits for the next Update. All of this
 * lives in one State without locks.
 */
#include "engine/input/Input.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_touch.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Screen.h"

namespace Engine::Input {
namespace {

enum class RawKind : uint8_t { Down, Move, Up, Cancel };

struct RawEvent {
    RawKind kind;
    PointerKey key;
    Vector2 position;
};

// A finger from its press until the Update after its Ended or Canceled frame. The gap between
// position and lastReported is the movement the game has not seen yet.
struct Tracked {
    PointerKey key;
    int fingerId = 0;
    Vector2 position{0.0f};
    Vector2 lastReported{0.0f};
    TouchPhase phase = TouchPhase::Began;
    bool beganThisFrame = false;
    // The pending flags are set by Apply and turned into a phase by Update. They stay set, so a
    // finger that began this frame can end on the next without another event.
    bool releasePending = false;
    bool cancelPending = false;
};

struct State {
    State() {
        // The tracked and touch lists hold at most kMaxTouches entries, so they do not reallocate;
        // the event queue may still grow past its reserve.
        pending.reserve(128);
        tracked.reserve(kMaxTouches);
        touches.reserve(kMaxTouches);
    }
    std::vector<RawEvent> pending;
    std::vector<Tracked> tracked;
    std::vector<Touch> touches;
    int count = 0;

    Vector2 mouse{0.0f};          // reported this frame
    Vector2 liveMouse{0.0f};      // latest seen from the platform
    // liveHeld follows the platform as events arrive, the SinceUpdate arrays latch changes between
    // frames, and held, down and up are what the game reads until the next Update.
    std::array<bool, 3> liveHeld{};
    std::array<bool, 3> pressedSinceUpdate{};
    std::array<bool, 3> releasedSinceUpdate{};
    std::array<bool, 3> held{};
    std::array<bool, 3> down{};
    std::array<bool, 3> up{};
    bool mousePresent = false;
    bool simulateMouse = true;
    bool warnedFull = false;
    // Starts above the fixed mouse and SDL finger sources, so scripted keys do not collide with
    // theirs.
    uint32_t nextSource = 16;
};

State& S() {
    static State state;
    return state;
}

Tracked* Find(PointerKey key) {
    for (auto& t : S().tracked)
        if (t.key == key) return &t;
    return nullptr;
}

// With ids 0 and 2 in use this answers 1. A released finger keeps its id until it leaves the
// tracked list, so the id is not reused while its Ended touch is still visible.
int LowestFreeFingerId() {
    for (int id = 0;; ++id) {
        bool used = false;
        for (const auto& t : S().tracked) used = used || t.fingerId == id;
        if (!used) return id;
    }
}

void Queue(RawKind kind, PointerKey key, Vector2 p) {
    // A NaN position would compare unequal to itself, so the finger would read as Moved on every
    // frame.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        Log::Warning("Input: dropped a pointer event with a non-finite position");
        return;
    }
    S().pending.push_back(RawEvent{kind, key, p});
}

// Applies one raw event; answers false when it has to wait for the next frame
// (a finger may change phase only once per frame).
bool Apply(const RawEvent& e) {
    State& s = S();
    Tracked* t = Find(e.key);
    switch (e.kind) {
        case RawKind::Down:
            if (t) {
                // A release followed by a new press with the same key must wait: the old touch
                // reports Ended in this frame, and the new one reports Began in the next.
                if (t->releasePending || t->cancelPending || t->beganThisFrame) return false;
                t->position = e.position;  // a repeated press reads as a move
                return true;
            }
            if (static_cast<int>(s.tracked.size()) >= kMaxTouches) {
                // Answering true consumes the event, so a surplus finger does not block the queue.
                // Its later moves and release find no tracked finger and are dropped. The warning
                // is given once until Reset.
                if (!s.warnedFull) Log::Warning("Input: more than {} touches; extra fingers are ignored", kMaxTouches);
                s.warnedFull = true;
                return true;
            }
            {
                Tracked fresh;
                fresh.key = e.key;
                fresh.fingerId = LowestFreeFingerId();
                // Equal positions make the movement start from the press point.
                fresh.position = fresh.lastReported = e.position;
                fresh.beganThisFrame = true;
                s.tracked.push_back(fresh);
            }
            return true;
        case RawKind::Move:
            if (!t || t->releasePending || t->cancelPending) return true;  // stray move: nothing to do
            if (t->beganThisFrame) return false;                            // keep the press position for Began
            t->position = e.position;
            return true;
        case RawKind::Up:
            if (!t || t->releasePending || t->cancelPending) return true;
            // Pressed at (10, 10) and released at (50, 10) between two updates, the finger reports
            // Began at (10, 10), then Ended at (50, 10) with a delta of (40, 0). A release at the
            // press point is accepted at once, and Update still reports Began first.
            if (t->beganThisFrame && t->position != e.position) return false;  // report the move before the release
            t->position = e.position;
            t->releasePending = true;
            return true;
        case RawKind::Cancel:
            // A release that was already accepted wins over a later cancel, so the touch reports
            // Ended.
            if (!t || t->releasePending) return true;
            t->cancelPending = true;
            return true;
    }
    return true;
}

void UpdateMouse() {
    State& s = S();
    for (int b = 0; b < 3; ++b) {
        s.down[b] = s.pressedSinceUpdate[b];
        s.up[b] = s.releasedSinceUpdate[b];
        // After a click that starts and finishes between two updates liveHeld is already false;
        // adding down still makes the button read as held for one frame.
        s.held[b] = s.liveHeld[b] || s.down[b];
        s.pressedSinceUpdate[b] = s.releasedSinceUpdate[b] = false;
    }
    s.mouse = s.liveMouse;
    if (s.simulateMouse && !s.touches.empty()) {
        // Tracked fingers stay in the order they began, so the front one is the oldest still
        // listed. When it goes, the next finger takes over the pointer.
        const Touch& t = s.touches.front();
        s.mouse = t.position;
        s.mousePresent = true;
        const bool over = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // The touch is merged into the left button with OR, so it adds to real button state
        // instead of overwriting it.
        s.down[0] = s.down[0] || t.phase == TouchPhase::Began;
        s.up[0] = s.up[0] || over;
        s.held[0] = s.held[0] || !over;
    }
}

// Ties input to the loop's lifetime: the loop owns this object, and destroying it unhooks Update
// before the state is cleared.
struct InputExtension final : FrameLoopExtension {
    explicit InputExtension(FrameLoop& loop) : m_loop(loop) {
        m_hook = loop.AddHook(FramePhase::Input, [] { Update(); }, kUpdateOrder);
    }
    ~InputExtension() override {
        m_loop.RemoveHook(m_hook);
        Reset();
    }
    FrameLoop& m_loop;
    HookHandle m_hook;
};
// The address identifies the extension; the value is not used.
const int kExtensionKey = 0;

Vector2 SdlWindowToPixels(int x, int y) {
    // SDL counts y downward from the top, so in a window 720 high y = 20 becomes 700.
    return {static_cast<float>(x), static_cast<float>(Screen::Height() - y)};
}

}  // namespace

// Bound once to fields of the function-local state, so reading these names gives the current
// values without a call. S() builds the state on demand, which makes it ready for this binding.
const int& touchCount = S().count;
const Vector2& mousePosition = S().mouse;

const char* ToString(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    return "?";
}

Touch GetTouch(int index) {
    const State& s = S();
    if (index < 0 || index >= static_cast<int>(s.touches.size())) {
        Log::Error("Input.GetTouch: index {} out of range (touchCount {})", index, s.touches.size());
        return Touch{};
    }
    return s.touches[static_cast<size_t>(index)];
}

static bool ValidButton(int b) { return b >= 0 && b < 3; }
bool GetMouseButton(int button) { return ValidButton(button) && S().held[static_cast<size_t>(button)]; }
bool GetMouseButtonDown(int button) { return ValidButton(button) && S().down[static_cast<size_t>(button)]; }
bool GetMouseButtonUp(int button) { return ValidButton(button) && S().up[static_cast<size_t>(button)]; }
bool MousePresent() { return S().mousePresent; }
void SetSimulateMouseWithTouches(bool on) { S().simulateMouse = on; }
bool SimulateMouseWithTouches() { return S().simulateMouse; }

uint32_t NewSourceId() { return S().nextSource++; }

void PointerDown(PointerKey key, Vector2 p) { Queue(RawKind::Down, key, p); }
void PointerMove(PointerKey key, Vector2 p) { Queue(RawKind::Move, key, p); }
void PointerUp(PointerKey key, Vector2 p) { Queue(RawKind::Up, key, p); }
void PointerCancel(PointerKey key) { Queue(RawKind::Cancel, key, Vector2(0.0f)); }
void CancelAll() {
    // PointerCancel appends to the pending queue and leaves the tracked list alone, so the
    // iteration stays valid. The cancels take effect in an Update, after the events queued before
    // them.
    for (const auto& t : S().tracked) PointerCancel(t.key);
}

void HandleSdlEvent(const SDL_Event& event) {
    State& s = S();
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    switch (event.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = event.tfinger;
            if (f.touchId == SDL_MOUSE_TOUCHID) return;  // made up from the mouse, which we read directly
            // Mixes the touch device into the key, above the low 20 bits: finger 1 on devices 1
            // and 2 gives 1048577 and 2097153.
            const PointerKey key{kSdlFingerSource, static_cast<int64_t>(f.fingerId) ^ (static_cast<int64_t>(f.touchId) << 20)};
            // On a 1000 x 500 screen the normalised point (0.25, 0.2) becomes (250, 400).
            const Vector2 p(std::clamp(f.x, 0.0f, 1.0f) * w, (1.0f - std::clamp(f.y, 0.0f, 1.0f)) * h);
            if (event.type == SDL_FINGERDOWN) PointerDown(key, p);
            else if (event.type == SDL_FINGERMOTION) PointerMove(key, p);
            else PointerUp(key, p);
            return;
        }
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;
            s.liveMouse = SdlWindowToPixels(event.motion.x, event.motion.y);
            s.mousePresent = true;
            // Motion without the left button moves the pointer but feeds no touch, so hovering
            // does not look like a finger.
            if (s.liveHeld[0]) PointerMove({kMouseSource, 0}, s.liveMouse);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& m = event.button;
            if (m.which == SDL_TOUCH_MOUSEID) return;
            int b = m.button == SDL_BUTTON_LEFT ? 0 : m.button == SDL_BUTTON_RIGHT ? 1 : m.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            if (b < 0) return;
            const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
            s.liveMouse = SdlWindowToPixels(m.x, m.y);
            s.mousePresent = true;
            // Only a real change is latched, so a repeated press does not count as a new one. Both
            // latches can be set in the same frame.
            if (pressed && !s.liveHeld[static_cast<size_t>(b)]) s.pressedSinceUpdate[static_cast<size_t>(b)] = true;
            if (!pressed && s.liveHeld[static_cast<size_t>(b)]) s.releasedSinceUpdate[static_cast<size_t>(b)] = true;
            s.liveHeld[static_cast<size_t>(b)] = pressed;
            if (b == 0) {
                if (pressed) PointerDown({kMouseSource, 0}, s.liveMouse);
                else PointerUp({kMouseSource, 0}, s.liveMouse);
            }
            return;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                CancelAll();
                // With the buttons forgotten, a button-up that arrives later is not counted as a
                // release, and motion no longer feeds the left button's touch.
                s.liveHeld = {};
            }
            return;
        default:
            return;
    }
}

void Install(FrameLoop& loop) {
    // A second hook would run Update twice in a frame and age every touch too fast.
    if (loop.FindExtension(&kExtensionKey)) return;
    loop.AddExtension(&kExtensionKey, std::make_unique<InputExtension>(loop));
}

void Update() {
    State& s = S();
    // Fingers that ended or were cancelled last frame are gone now.
    std::erase_if(s.tracked, [](const Tracked& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // Must come before the events are applied, because Apply holds back moves and presses while
    // this flag is set.
    for (auto& t : s.tracked) t.beganThisFrame = false;

    // The drain stops at the first refused event, and later events of other fingers wait too,
    // which keeps arrival order. For down A, move A, down B, the first frame applies only down A
    // and the second applies the other two.
    size_t applied = 0;
    while (applied < s.pending.size() && Apply(s.pending[applied])) ++applied;
    s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<std::ptrdiff_t>(applied));

    s.touches.clear();
    for (auto& t : s.tracked) {
        Touch out;
        out.fingerId = t.fingerId;
        out.position = t.position;
        out.deltaTime = Time::unscaledDeltaTime;
        // Began takes precedence over a pending release or cancel, which then shows on the next
        // frame.
        if (t.beganThisFrame) {
            t.phase = TouchPhase::Began;
        } else {
            out.deltaPosition = t.position - t.lastReported;
            if (t.releasePending) t.phase = TouchPhase::Ended;
            else if (t.cancelPending) t.phase = TouchPhase::Canceled;
            else t.phase = t.position != t.lastReported ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        // Updated only after the delta and the phase were derived from the old value.
        t.lastReported = t.position;
        out.phase = t.phase;
        s.touches.push_back(out);
    }
    s.count = static_cast<int>(s.touches.size());
    // Runs last because the simulated mouse reads the touches just built.
    UpdateMouse();
}

// The source counter is left running, so numbers given out before a reset are not handed out again
// straight after it.
void Reset() {
    State& s = S();
    s.pending.clear();
    s.tracked.clear();
    s.touches.clear();
    s.count = 0;
    s.mouse = s.liveMouse = Vector2(0.0f);
    s.liveHeld = s.pressedSinceUpdate = s.releasedSinceUpdate = s.held = s.down = s.up = {};
    s.mousePresent = false;
    s.simulateMouse = true;
    s.warnedFull = false;
}

}  // namespace Engine::Input
