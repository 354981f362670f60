/*
 * Opens SDL_mixer for the process, hands out its channels as voices and loads sounds for them.
 * Open tries the requested driver, then the silent one, and publishes the device through
 * g_current, which clip loading checks before it decodes. Each started sound gets a new generation
 * number, stored per channel and in the returned handle. Later calls on a handle compare the two,
 * so a stale handle does nothing.
 */
#include "engine/platform/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/core/Log.h"

namespace Engine::Platform {

namespace {
AudioDevice* g_current = nullptr;

// Maps 0..1 to the mixer's 0..128 scale, clamping first; adding 0.5 rounds to nearest, since the
// cast truncates. For example, 0.7 gives 89.6 + 0.5 = 90.1, so 90.
int MixVolume(float volume) { return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }
}  // namespace

AudioDevice::~AudioDevice() { Close(); }

AudioDevice* AudioDevice::Current() { return g_current; }

bool AudioDevice::Open(const Settings& settings) {
    if (m_open) return true;
    if (g_current) {
        Log::Error("An audio device is already open; the mixer is shared by the whole program.");
        return false;
    }
    auto tryOpen = [&]() -> bool {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(settings.frequency, AUDIO_S16SYS, settings.outputChannels, settings.chunkSize) == 0)
            return true;
        // Undoes the successful init. SDL reads the driver hint when the audio subsystem starts,
        // so if it stayed up the second attempt would keep the driver that just failed.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    };
    if (!settings.driver.empty()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, settings.driver.c_str(), SDL_HINT_OVERRIDE);
    bool opened = tryOpen();
    if (!opened) {
        Log::Info("No audio device could be opened ({}); sound plays silently.", SDL_GetError());
        // Override: an SDL_AUDIODRIVER naming a driver that failed must not block the fallback.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        opened = tryOpen();
    }
    if (!opened) {
        Log::Error("The audio mixer could not be opened, even silently: {}", SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    m_driver = driver ? driver : "";
    m_open = true;
    int voices = Mix_AllocateChannels(std::max(1, settings.voices));
    // Sized by the count the mixer really allocated, which can differ from the request. Generation
    // 0 marks a channel not yet started, as Play hands out numbers from 1.
    m_owners.assign(static_cast<size_t>(voices), 0);
    g_current = this;
    return true;
}

void AudioDevice::Close() {
    if (!m_open) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_open = false;
    m_owners.clear();
    if (g_current == this) g_current = nullptr;
}

AudioDevice::Voice AudioDevice::Play(Mix_Chunk* chunk, int loops, float volume) {
    if (!m_open || !chunk) return {};
    int channel = Mix_PlayChannel(-1, chunk, loops);
    if (channel < 0) {
        Log::Warning("No free audio voice; a sound was skipped.");
        return {};
    }
    Mix_Volume(channel, MixVolume(volume));
    if (static_cast<size_t>(channel) >= m_owners.size()) m_owners.resize(static_cast<size_t>(channel) + 1, 0);
    // If channel 3 was started as generation 5 and is later reused as generation 9, the handle {3,
    // 5} no longer matches and cannot stop or change the new sound.
    Voice voice{channel, ++m_nextGeneration};
    m_owners[static_cast<size_t>(channel)] = voice.generation;
    return voice;
}

bool AudioDevice::Owns(Voice voice) const {
    return m_open && voice.channel >= 0 && static_cast<size_t>(voice.channel) < m_owners.size() &&
           m_owners[static_cast<size_t>(voice.channel)] == voice.generation;
}

bool AudioDevice::IsPlaying(Voice voice) const { return Owns(voice) && Mix_Playing(voice.channel) != 0; }

void AudioDevice::Stop(Voice voice) {
    if (Owns(voice)) Mix_HaltChannel(voice.channel);
}

void AudioDevice::SetVolume(Voice voice, float volume) {
    if (Owns(voice)) Mix_Volume(voice.channel, MixVolume(volume));
}

int AudioDevice::PlayingCount() const { return m_open ? Mix_Playing(-1) : 0; }

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    if (!g_current) {
        Log::Error("Cannot load the sound '{}': no audio device is open.", path);
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        Log::Error("Cannot load the sound '{}': {}", path, Mix_GetError());
        return nullptr;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    float length = 0.0f;
    if (Mix_QuerySpec(&frequency, &format, &channels) && frequency > 0 && channels > 0) {
        int bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
        // Bytes divided by bytes per second. The chunk is already in the mixer's format, so that
        // format's spec applies: 352800 bytes at 44100 Hz, 2 channels and 2 bytes per sample last
        // 352800 / 176400 = 2 s. The length stays 0 when the query fails.
        length = static_cast<float>(chunk->alen) / static_cast<float>(frequency * channels * bytesPerSample);
    }
    return std::shared_ptr<AudioClip>(new AudioClip(path, chunk, length));
}

AudioClip::~AudioClip() {
    // Stops any voice still playing it.
    if (m_chunk) Mix_FreeChunk(m_chunk);
}

}  // namespace Engine::Platform
