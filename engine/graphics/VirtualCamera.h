#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace Engine {

// Where a camera stands and what its lens does.
struct CameraState {
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;
    float orthographicSize = 5.0f;
};

// A camera shot the CameraBrain can take over: it stands at its follow
// target plus `followOffset` (world axes) or, without one, at its own
// transform, and faces its look-at target or, without one, its own forward.
// The enabled one with the highest priority is live; on a tie the one
// enabled (or raised) most recently wins.
class VirtualCamera final : public Component {
public:
    VirtualCamera();
    ~VirtualCamera() override;
    std::string TypeName() const override { return "VirtualCamera"; }

    int Priority() const { return m_priority; }
    void SetPriority(int priority);

    Ref<Transform> follow;
    Ref<Transform> lookAt;
    Vector3 followOffset{0.0f, 2.0f, -6.0f};
    float fieldOfView = 60.0f;
    float orthographicSize = 5.0f;

    // The shot now; also moves this object's transform onto it.
    CameraState State();
    uint64_t ActivationStamp() const { return m_stamp; }

    // The live virtual camera, or null when none is active and enabled.
    static VirtualCamera* HighestPriority();

protected:
    void OnEnable() override;

private:
    int m_priority = 10;
    uint64_t m_stamp = 0;
};

// "Ease in-out" of a blend: slow start, slow end (smoothstep).
float EaseInOut(float t);

// The blending half of the camera brain, free of components and GL so it can
// be driven by hand: tell it the live shot each frame and it answers the pose
// to use. A change of live shot starts a blend of `blendTime` seconds from the
// pose shown at that moment; the first shot ever is a cut.
class CameraBlender {
public:
    float defaultBlendTime = 2.0f;

    // `liveId` names the live shot (0: none, the last pose is held).
    CameraState Update(uint64_t liveId, const CameraState& live, float deltaTime);
    uint64_t LiveId() const { return m_liveId; }
    bool IsBlending() const { return m_blending; }
    // 0..1 along the current blend (1 when none).
    float BlendWeight() const;
    const CameraState& Current() const { return m_current; }

private:
    uint64_t m_liveId = 0;
    bool m_hasPose = false;
    bool m_blending = false;
    float m_elapsed = 0.0f;
    float m_duration = 0.0f;
    CameraState m_from;
    CameraState m_current;
};

// Sits on the main camera: each LateUpdate picks the live virtual camera and
// moves this object (and the Camera's lens) to the blended pose. Blends run
// on scaled game time unless ignoreTimeScale is set.
class CameraBrain final : public Component {
public:
    std::string TypeName() const override { return "CameraBrain"; }

    float DefaultBlendTime() const { return m_blender.defaultBlendTime; }
    void SetDefaultBlendTime(float seconds) { m_blender.defaultBlendTime = seconds > 0.0f ? seconds : 0.0f; }
    bool ignoreTimeScale = false;

    VirtualCamera* ActiveVirtualCamera() const { return m_live.Get(); }
    bool IsBlending() const { return m_blender.IsBlending(); }
    const CameraBlender& Blender() const { return m_blender; }

    // Runs one brain step now (LateUpdate does it every frame).
    void ManualUpdate(float deltaTime);

protected:
    void LateUpdate() override;

private:
    CameraBlender m_blender;
    Ref<VirtualCamera> m_live;
};

}  // namespace Engine
