#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/AudioDevice.h"
#include "engine/scene/Component.h"

namespace Engine::Platform {

// Plays clips from an object. Play() restarts the source's own clip (looping
// when asked); PlayOneShot() layers further clips that overlap it and each
// other. Volume and mute apply at once to everything the source plays.
// Pitch is kept but not applied: the mixer has no per-voice resampling.
class AudioSource : public Component {
public:
    bool playOnAwake = true;

    void SetDevice(AudioDevice* device) { m_device = device; }

    const std::shared_ptr<AudioClip>& Clip() const { return m_clip; }
    void SetClip(std::shared_ptr<AudioClip> clip) { m_clip = std::move(clip); }
    bool Loop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }  // takes effect at the next Play()
    float Volume() const { return m_volume; }
    void SetVolume(float volume);  // clamped to 0..1
    float Pitch() const { return m_pitch; }
    void SetPitch(float pitch) { m_pitch = pitch; }
    bool Mute() const { return m_mute; }
    void SetMute(bool mute);

    void Play();
    void Stop();  // stops the source's clip and its one-shots
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
    // The source's own clip is playing.
    bool IsPlaying() const;
    // One-shots still playing.
    int OneShotsPlaying() const;

    std::string TypeName() const override { return "AudioSource"; }

protected:
    void Awake() override;
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

private:
    AudioDevice* Device() const;
    float Effective(float scale) const { return m_mute ? 0.0f : m_volume * scale; }
    void ApplyVolumes();
    void PruneOneShots();

    AudioDevice* m_device = nullptr;
    std::shared_ptr<AudioClip> m_clip;
    bool m_loop = false;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    bool m_mute = false;
    AudioDevice::Voice m_voice;
    struct OneShot {
        AudioDevice::Voice voice;
        float scale;
        std::shared_ptr<AudioClip> clip;  // kept loaded while it plays
    };
    std::vector<OneShot> m_oneShots;
};

}  // namespace Engine::Platform
