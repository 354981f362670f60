// What templates and scenes can say about sound sources. "clip" names an
// audio asset (an id, an address or {"path": ...}); it is decoded when the
// template is built, so the audio device must be open by then.

#include <memory>

#include "engine/platform/AudioClipAsset.h"
#include "engine/platform/AudioSource.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"

namespace Engine::Platform {

namespace {
// Templates and scenes reference sounds by asset.
[[maybe_unused]] const bool g_audioAssets = (RegisterAudioAssets(), true);
}  // namespace

RAGFLIP_COMPONENT(AudioSource, "AudioSource")
    .Property<std::shared_ptr<AudioClipAsset>>(
        "clip", [](AudioSource& s, const std::shared_ptr<AudioClipAsset>& asset) {
            s.SetClip(asset ? asset->Clip() : nullptr);
        })
    .Field("playOnAwake", &AudioSource::playOnAwake)
    .Property("loop", &AudioSource::Loop, &AudioSource::SetLoop)
    .Property("volume", &AudioSource::Volume, &AudioSource::SetVolume).Between(0.0, 1.0)
    .Property("pitch", &AudioSource::Pitch, &AudioSource::SetPitch).Positive()
    .Property("mute", &AudioSource::Mute, &AudioSource::SetMute);

}  // namespace Engine::Platform
