#pragma once

#include <memory>

#include "engine/platform/AudioDevice.h"
#include "engine/scene/Asset.h"

namespace Engine::Platform {

// A sound of the asset catalogue (kind "audio", .wav or .ogg), decoded by the
// open audio device; AudioSource plays its clip.
class AudioClipAsset final : public Asset {
public:
    explicit AudioClipAsset(std::shared_ptr<AudioClip> clip) : m_clip(std::move(clip)) {}
    const std::shared_ptr<AudioClip>& Clip() const { return m_clip; }

private:
    std::shared_ptr<AudioClip> m_clip;
};

// Lets the asset catalogue load kind "audio" (idempotent). Loads fail with a
// clear error while no audio device is open.
void RegisterAudioAssets();

}  // namespace Engine::Platform
