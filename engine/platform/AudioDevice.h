#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace Engine::Platform {

// The sound output: opens SDL_mixer on the system's audio driver and, when no
// device can be opened (no sound card, a CI machine), on SDL's "dummy" driver,
// which mixes and plays silently so the game and its tests run the same way.
// The mixer is process-wide: one device is open at a time, reachable through
// Current() while open.
class AudioDevice {
public:
    struct Settings {
        int frequency = 44100;
        int outputChannels = 2;  // stereo
        int chunkSize = 1024;    // samples per mix
        int voices = 32;         // clips that can play at once
        // SDL's audio driver; empty: the system's, falling back to "dummy".
        // "dummy" opens no sound card and probes none (headless runs).
        std::string driver;
    };

    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // False (with an error logged) only when even the dummy driver fails or
    // another device is already open.
    bool Open(const Settings& settings);
    bool Open() { return Open(Settings{}); }
    void Close();
    bool IsOpen() const { return m_open; }
    // "dummy" when it fell back to silence.
    const std::string& DriverName() const { return m_driver; }
    static AudioDevice* Current();

    // One playing clip on one mixer voice; a voice reused by a later clip no
    // longer answers to an older handle.
    struct Voice {
        int channel = -1;
        uint64_t generation = 0;
        explicit operator bool() const { return channel >= 0; }
    };
    // loops: 0 plays once, -1 loops until stopped. volume 0..1.
    Voice Play(Mix_Chunk* chunk, int loops, float volume);
    bool IsPlaying(Voice voice) const;
    void Stop(Voice voice);
    void SetVolume(Voice voice, float volume);
    // Voices playing anything now.
    int PlayingCount() const;

private:
    bool Owns(Voice voice) const;

    bool m_open = false;
    bool m_sdlAudio = false;
    std::string m_driver;
    std::vector<uint64_t> m_owners;  // per mixer channel: the generation that last started it
    uint64_t m_nextGeneration = 0;
};

// A sound loaded into memory (WAV or OGG), converted to the open device's format.
class AudioClip {
public:
    // Null (with an error logged) when no device is open or the file cannot be read.
    static std::shared_ptr<AudioClip> Load(const std::string& path);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Path() const { return m_path; }
    float LengthSeconds() const { return m_length; }
    Mix_Chunk* Chunk() const { return m_chunk; }

private:
    AudioClip(std::string path, Mix_Chunk* chunk, float length)
        : m_path(std::move(path)), m_chunk(chunk), m_length(length) {}
    std::string m_path;
    Mix_Chunk* m_chunk = nullptr;
    float m_length = 0.0f;
};

}  // namespace Engine::Platform
