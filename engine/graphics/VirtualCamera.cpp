/*
 * Chooses one live virtual camera per step and moves the real camera to its pose. CameraBrain asks
 * HighestPriority for the winner, has it compute its state, and passes that state to the
 * CameraBlender. The blender remembers the last pose it returned, so a change of winner can start
 * from there. The result is written to the brain's own transform and, if present, the Camera
 * beside it.
 */
#include "engine/graphics/VirtualCamera.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Registry.h"
#include "engine/scene/GameObject.h"

namespace Engine {

namespace {
// Shared by all virtual cameras; a larger stamp means a more recent activation.
uint64_t g_nextStamp = 0;

CameraState Lerp(const CameraState& a, const CameraState& b, float t) {
    CameraState out;
    out.position = glm::mix(a.position, b.position, t);
    out.rotation = glm::slerp(a.rotation, b.rotation, t);
    out.fieldOfView = glm::mix(a.fieldOfView, b.fieldOfView, t);
    out.orthographicSize = glm::mix(a.orthographicSize, b.orthographicSize, t);
    return out;
}
}  // namespace

VirtualCamera::VirtualCamera() { Registry<VirtualCamera>::Add(this); }
VirtualCamera::~VirtualCamera() { Registry<VirtualCamera>::Remove(this); }

void VirtualCamera::SetPriority(int priority) {
    // Any change of priority, up or down, takes a new stamp; setting the same value again leaves
    // the order among ties alone.
    if (priority != m_priority) m_stamp = ++g_nextStamp;
    m_priority = priority;
}

void VirtualCamera::OnEnable() { m_stamp = ++g_nextStamp; }

CameraState VirtualCamera::State() {
    CameraState state;
    state.fieldOfView = fieldOfView;
    state.orthographicSize = orthographicSize;
    Transform* own = GetTransform();
    if (!own) return state;
    state.position = follow ? follow->Position() + followOffset : own->Position();
    state.rotation = own->Rotation();
    if (lookAt) {
        const Vector3 to = lookAt->Position() - state.position;
        // This is a squared length, so a target within about 0.00001 units gives no usable
        // direction and the camera keeps its own rotation.
        if (glm::dot(to, to) > 1e-10f) {
            const Vector3 f = glm::normalize(to);
            // Looking almost straight up or down makes the usual up vector nearly parallel to the
            // view direction, which leaves the roll undefined, so the z axis stands in.
            const Vector3 up = std::abs(f.y) > 0.999f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
            state.rotation = glm::quatLookAtLH(f, up);
        }
    }
    own->SetPositionAndRotation(state.position, state.rotation);
    return state;
}

VirtualCamera* VirtualCamera::HighestPriority() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* vc : Registry<VirtualCamera>::All()) {
        if (!vc->IsActiveAndEnabled()) continue;
        // With two cameras at priority 10 and stamps 3 and 5, the one stamped 5 wins.
        if (!best || vc->m_priority > best->m_priority ||
            (vc->m_priority == best->m_priority && vc->m_stamp > best->m_stamp))
            best = vc;
    }
    return best;
}

float EaseInOut(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // For t = 0.25 this gives 0.0625 * 2.5 = 0.15625; the slope is zero at both ends.
    return t * t * (3.0f - 2.0f * t);
}

CameraState CameraBlender::Update(uint64_t liveId, const CameraState& live, float deltaTime) {
    // Returning early also leaves the blend clock where it is.
    if (liveId == 0) return m_current;
    if (!m_hasPose) {
        m_hasPose = true;
        m_liveId = liveId;
        m_current = live;
        return m_current;
    }
    if (liveId != m_liveId) {
        m_liveId = liveId;
        m_from = m_current;  // from what is on screen, also in the middle of another blend
        m_elapsed = 0.0f;
        m_duration = defaultBlendTime;
        m_blending = m_duration > 0.0f;
        // The switching frame shows the start of the blend.
        deltaTime = 0.0f;
    }
    if (m_blending) {
        m_elapsed += std::max(deltaTime, 0.0f);
        // Dropping the flag here hands over to the live pose exactly and keeps the division below
        // to a positive duration.
        if (m_elapsed >= m_duration) m_blending = false;
    }
    // The target is this frame's live pose, so a blend follows a shot that is itself moving.
    m_current = m_blending ? Lerp(m_from, live, EaseInOut(m_elapsed / m_duration)) : live;
    return m_current;
}

float CameraBlender::BlendWeight() const {
    return m_blending && m_duration > 0.0f ? EaseInOut(m_elapsed / m_duration) : 1.0f;
}

void CameraBrain::LateUpdate() { ManualUpdate(ignoreTimeScale ? Time::unscaledDeltaTime : Time::deltaTime); }

void CameraBrain::ManualUpdate(float deltaTime) {
    VirtualCamera* live = VirtualCamera::HighestPriority();
    // Stored before the early return, so ActiveVirtualCamera does not keep naming an old shot; the
    // real camera then stays where it was.
    m_live = live;
    if (!live) return;
    const CameraState state =
        m_blender.Update(static_cast<uint64_t>(live->InstanceId()), live->State(), deltaTime);
    if (Transform* t = GetTransform()) t->SetPositionAndRotation(state.position, state.rotation);
    if (auto* camera = GetGameObject()->GetComponent<Camera>()) {
        camera->fieldOfView = state.fieldOfView;
        camera->orthographicSize = state.orthographicSize;
    }
}

}  // namespace Engine
