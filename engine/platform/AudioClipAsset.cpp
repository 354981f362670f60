/*
 * Registers a loader that turns a sound file into an asset holding its decoded clip.
 */
#include "engine/platform/AudioClipAsset.h"

#include "engine/scene/Assets.h"

namespace Engine::Platform {

void RegisterAudioAssets() {
    if (AssetLoaders::Find("audio")) return;
    AssetLoaders::Register(
        "audio",
        [](const AssetLoadRequest& request, std::string& error) -> std::shared_ptr<Asset> {
            // Decoding converts samples to the open mixer's format, so it cannot start without a
            // device; checking here gives the caller that cause instead of the general decode
            // error.
            if (!AudioDevice::Current() || !AudioDevice::Current()->IsOpen()) {
                error = "no audio device is open to decode it";
                return nullptr;
            }
            auto clip = AudioClip::Load(request.file.string());
            if (!clip) {
                error = "cannot decode the sound";
                return nullptr;
            }
            return std::make_shared<AudioClipAsset>(std::move(clip));
        },
        {".wav", ".ogg"});
}

}  // namespace Engine::Platform
