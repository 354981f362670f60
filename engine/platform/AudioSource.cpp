/*
 * Plays one main clip and any number of overlapping one-shots through the audio device. The source
 * keeps voice handles, not channels, so a sound that has ended needs no notification: the device
 * ignores its old handle. Volume or mute changes are pushed to the held voices, and finished
 * one-shots are removed when the next one is played.
 */
#include "engine/platform/AudioSource.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace Engine::Platform {

AudioDevice* AudioSource::Device() const {
    // A device set explicitly wins over the current one; if it is closed the result is null, with
    // no fallback to the current one.
    AudioDevice* device = m_device ? m_device : AudioDevice::Current();
    return device && device->IsOpen() ? device : nullptr;
}

void AudioSource::Awake() {
    if (playOnAwake && m_clip) Play();
}

void AudioSource::SetVolume(float volume) {
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolumes();
}

void AudioSource::SetMute(bool mute) {
    m_mute = mute;
    ApplyVolumes();
}

void AudioSource::ApplyVolumes() {
    AudioDevice* device = Device();
    if (!device) return;
    device->SetVolume(m_voice, Effective(1.0f));
    for (const OneShot& shot : m_oneShots) device->SetVolume(shot.voice, Effective(shot.scale));
}

void AudioSource::Play() {
    AudioDevice* device = Device();
    if (!device) {
        Log::Warning("AudioSource on '{}' has no open audio device; nothing plays.",
                     GetGameObject() ? GetGameObject()->Name() : std::string());
        return;
    }
    if (!m_clip) {
        Log::Warning("AudioSource.Play without a clip; nothing plays.");
        return;
    }
    // Must come before m_voice is overwritten: the old handle would be lost, and a looping clip
    // could then no longer be stopped from here.
    device->Stop(m_voice);
    m_voice = device->Play(m_clip->Chunk(), m_loop ? -1 : 0, Effective(1.0f));
}

void AudioSource::Stop() {
    if (AudioDevice* device = Device()) {
        device->Stop(m_voice);
        for (const OneShot& shot : m_oneShots) device->Stop(shot.voice);
    }
    m_voice = {};
    m_oneShots.clear();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    AudioDevice* device = Device();
    if (!device || !clip) {
        Log::Warning("AudioSource.PlayOneShot without {}; nothing plays.", clip ? "an open audio device" : "a clip");
        return;
    }
    // Dropping finished shots here keeps the list from growing and releases their clips.
    PruneOneShots();
    float scale = std::clamp(volumeScale, 0.0f, 1.0f);
    AudioDevice::Voice voice = device->Play(clip->Chunk(), 0, Effective(scale));
    // The unmuted scale is stored so later volume changes can be reapplied: scale 0.5 at source
    // volume 0.5 plays at 0.25. A failed start has channel -1 and is not kept.
    if (voice) m_oneShots.push_back(OneShot{voice, scale, clip});
}

bool AudioSource::IsPlaying() const {
    AudioDevice* device = Device();
    return device && device->IsPlaying(m_voice);
}

int AudioSource::OneShotsPlaying() const {
    AudioDevice* device = Device();
    if (!device) return 0;
    return static_cast<int>(std::count_if(m_oneShots.begin(), m_oneShots.end(),
                                          [&](const OneShot& shot) { return device->IsPlaying(shot.voice); }));
}

void AudioSource::PruneOneShots() {
    AudioDevice* device = Device();
    std::erase_if(m_oneShots, [&](const OneShot& shot) { return !device || !device->IsPlaying(shot.voice); });
}

}  // namespace Engine::Platform
