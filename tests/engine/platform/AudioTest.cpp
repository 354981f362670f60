/*
 * Plays real sound files through the mixer and checks what sources, voices and the asset catalogue
 * report about them. The fixture opens a device, and a world on a simulated clock holds the
 * sources, but playback itself advances on the mixer's own thread in real time. Tests therefore
 * wait with WaitFor for a sound to end instead of running frames; frames are run only for
 * catalogue loads. The mixer is shared by the whole process, so one device can be open at a time
 * and the tests without the fixture need it closed.
 */
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/platform/AudioClipAsset.h"
#include "engine/platform/AudioDevice.h"
#include "engine/platform/AudioSource.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "tests/support/TempDir.h"

using namespace Engine;
using namespace Engine::Platform;

namespace {

std::string Sound(const char* name) { return (TestSupport::SourceDir() / "assets" / "sounds" / name).string(); }

// Waits in real time (the mixer plays on its own thread) until `done` holds.
// The limit only stops a broken run from hanging: nothing here depends on it.
bool WaitFor(const std::function<bool()>& done, double seconds = 60.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Asks once more instead of returning false, so a condition that came true just at the
    // deadline still counts.
    return done();
}

struct AudioFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the world and its sources go before the loop and
    // the device they use. Keep the device first.
    AudioDevice device;
    FrameLoop loop{std::make_unique<SimulatedClock>(60.0)};
    World world{loop};
    Scene* scene = world.CreateScene("Audio", 0);

    // Opened here and not in a constructor because ASSERT needs a function returning void; when it
    // fails, the test body is skipped.
    void SetUp() override { ASSERT_TRUE(device.Open()); }

    // Configured before Awake, as a template would be.
    AudioSource* MakeSource(std::shared_ptr<AudioClip> clip, bool playOnAwake) {
        // Holds back Awake until the function returns. The flag and the clip must both be set
        // before that, or play on awake would find no clip.
        World::ConstructionScope scope(world);
        GameObject* object = scene->CreateGameObject("Speaker");
        auto* source = object->AddComponent<AudioSource>();
        source->playOnAwake = playOnAwake;
        source->SetClip(std::move(clip));
        return source;
    }
};

}  // namespace

TEST_F(AudioFixture, OpensEvenWithoutASoundCard) {
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(AudioDevice::Current(), &device);
    EXPECT_FALSE(device.DriverName().empty());
    AudioDevice second;
    LogCapture capture;
    EXPECT_FALSE(second.Open());  // the mixer is process-wide
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
}

TEST_F(AudioFixture, ClipsLoadFromTheCheckedInSoundsAndBadFilesGiveNone) {
    for (const char* name : {"click.wav", "coin.wav", "jump.wav", "loop.wav"}) {
        SCOPED_TRACE(name);
        auto clip = AudioClip::Load(Sound(name));
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->LengthSeconds(), 0.01f);
        EXPECT_LT(clip->LengthSeconds(), 1.5f);
    }
    TestSupport::TempDir dir;
    std::string garbage = dir / "garbage.wav";
    FILE* f = std::fopen(garbage.c_str(), "wb");
    std::fputs("not a sound at all", f);
    std::fclose(f);
    // Started after the sounds above were loaded, so the count covers just the two failing loads:
    // one unreadable file and one absent file.
    LogCapture capture;
    EXPECT_FALSE(AudioClip::Load(garbage));
    EXPECT_FALSE(AudioClip::Load(dir / "missing.ogg"));
    EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
}

TEST_F(AudioFixture, PlaysOnceToTheEndOrLoopsUntilStopped) {
    auto jump = AudioClip::Load(Sound("jump.wav"));
    ASSERT_TRUE(jump);
    AudioSource* once = MakeSource(jump, true);
    EXPECT_TRUE(once->IsPlaying());  // play on awake
    EXPECT_TRUE(WaitFor([&] { return !once->IsPlaying(); })) << "the dummy driver should still advance playback";

    AudioSource* looping = MakeSource(jump, false);
    EXPECT_FALSE(looping->IsPlaying());
    looping->SetLoop(true);
    looping->Play();
    // Count what the mixer really plays on the looping voice: more than two
    // clips' worth means it wrapped round the end at least twice.
    int channel = -1;
    // Passing -1 asks for the number of channels without changing it. The first source has already
    // finished with the same clip, so the only playing channel with this chunk is the looping one.
    for (int c = 0; c < Mix_AllocateChannels(-1); ++c)
        if (Mix_Playing(c) && Mix_GetChunk(c) == jump->Chunk()) channel = c;
    ASSERT_GE(channel, 0);
    // The mixer takes a plain function pointer, so the lambda cannot capture and the counter has
    // to be static. It is atomic because the mixer's thread adds to it while this thread reads it.
    static std::atomic<uint64_t> mixedBytes;
    // A static keeps its value when the test is repeated in one process, so it is set back each
    // time.
    mixedBytes = 0;
    auto count = [](int, void*, int bytes, void*) { mixedBytes += static_cast<uint64_t>(bytes); };
    ASSERT_NE(Mix_RegisterEffect(channel, count, nullptr, nullptr), 0) << Mix_GetError();
    // The chunk's length in bytes, the same unit the effect is given. For a clip of 1000 bytes the
    // wait ends once more than 2000 have been mixed, which is in the third pass.
    const uint64_t clipBytes = jump->Chunk()->alen;
    EXPECT_TRUE(WaitFor([&] { return mixedBytes > 2 * clipBytes; })) << "playback never wrapped round";
    EXPECT_TRUE(looping->IsPlaying());
    Mix_UnregisterEffect(channel, count);
    looping->Stop();
    EXPECT_FALSE(looping->IsPlaying());
}

TEST_F(AudioFixture, OneShotsOverlapTheClipAndEachOther) {
    auto loopClip = AudioClip::Load(Sound("loop.wav"));
    auto coin = AudioClip::Load(Sound("coin.wav"));
    ASSERT_TRUE(loopClip && coin);
    AudioSource* source = MakeSource(loopClip, false);
    source->SetLoop(true);
    source->Play();
    source->PlayOneShot(coin);
    source->PlayOneShot(coin, 0.5f);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->OneShotsPlaying(), 2);
    // The looping clip's voice and the two one-shots make three.
    EXPECT_GE(device.PlayingCount(), 3);

    source->SetMute(true);  // muting keeps everything running, silently
    EXPECT_TRUE(source->IsPlaying());
    source->Play();  // restarting replaces the source's own voice only
    EXPECT_EQ(source->OneShotsPlaying(), 2);
    EXPECT_TRUE(WaitFor([&] { return source->OneShotsPlaying() == 0; }));
    EXPECT_TRUE(source->IsPlaying());

    world.DestroyImmediate(source->GetGameObject());  // a destroyed source falls silent
    EXPECT_TRUE(WaitFor([&] { return device.PlayingCount() == 0; }));
}

TEST_F(AudioFixture, AVoiceReusedByAnotherSourceNoLongerCountsForTheFirst) {
    auto click = AudioClip::Load(Sound("click.wav"));
    ASSERT_TRUE(click);
    AudioDevice::Voice first = device.Play(click->Chunk(), 0, 1.0f);
    ASSERT_TRUE(first);
    ASSERT_TRUE(WaitFor([&] { return !device.IsPlaying(first); }));
    // Fill every voice so the first one's channel is certainly taken again.
    for (int i = 0; i < 32; ++i) device.Play(click->Chunk(), -1, 0.0f);
    // The old handle must not answer for the sound now playing on its channel, so it has to stand
    // for one playback and not just for a channel number.
    EXPECT_FALSE(device.IsPlaying(first));
    device.Stop(first);  // must not stop the new owner
    // All 32 looping sounds are still there, which shows that stopping the old handle ended none
    // of them.
    EXPECT_EQ(device.PlayingCount(), 32);
}

TEST(AudioWithoutDevice, SourcesAndClipsFailSoftly) {
    // Fatal, since an open device would make the load below succeed and void the rest of the test.
    ASSERT_EQ(AudioDevice::Current(), nullptr);
    LogCapture capture;
    EXPECT_FALSE(AudioClip::Load(Sound("click.wav")));
    FrameLoop loop{std::make_unique<SimulatedClock>(60.0)};
    World world{loop};
    Scene* scene = world.CreateScene("Silent", 0);
    auto* source = scene->CreateGameObject("Speaker")->AddComponent<AudioSource>();
    source->Play();
    source->PlayOneShot(nullptr);
    EXPECT_FALSE(source->IsPlaying());
    // The totals cover the load, Play and PlayOneShot together.
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 2u);
}

TEST_F(AudioFixture, TheCatalogueLoadsSoundsAsAudioAssets) {
    RegisterAudioAssets();
    Assets assets(TestSupport::SourceDir() / "assets", &loop);
    auto coin = assets.LoadByName<AudioClipAsset>("CoinSound");
    // A load finishes over frames, so the loop has to be run; the limit of five keeps a stuck load
    // from hanging the test.
    for (int i = 0; i < 5 && !coin.IsDone(); ++i) loop.RunFrame();
    ASSERT_TRUE(coin.Succeeded()) << coin.Error();
    ASSERT_TRUE(coin.Result()->Clip());
    EXPECT_GT(coin.Result()->Clip()->LengthSeconds(), 0.01f);

    // Without an open device the load fails with a reason instead of hanging.
    device.Close();
    auto jump = assets.LoadByName<AudioClipAsset>("JumpSound");
    for (int i = 0; i < 5 && !jump.IsDone(); ++i) loop.RunFrame();
    // A load still under way has not succeeded either, so being done is checked first.
    ASSERT_TRUE(jump.IsDone());
    EXPECT_FALSE(jump.Succeeded());
    EXPECT_NE(jump.Error().find("no audio device"), std::string::npos) << jump.Error();
}

TEST(AudioDriver, ANamedDummyDriverOpensSilentlyWithoutProbingTheSoundCard) {
    // Even where the environment names a real driver, the named one wins and
    // nothing fails over to it (no "could not be opened" on the way).
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied, because the pointer from getenv may become invalid once setenv changes the variable.
    // Afterwards the pointer is only compared with null.
    const std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    LogCapture capture;
    {
        // The block ends the device's life before the log is examined, so messages from closing it
        // would count too.
        AudioDevice device;
        AudioDevice::Settings settings;
        settings.driver = "dummy";
        ASSERT_TRUE(device.Open(settings));
        EXPECT_EQ(device.DriverName(), "dummy");
    }
    // A variable that was not set before is removed again, so later tests see the environment as
    // it was.
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_TRUE(capture.Entries().empty()) << capture.Entries().front().message;
}
