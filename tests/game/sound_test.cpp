// The game's sound players against the real mixer: SDL's disk audio driver writes every mixed
// sample to a file, so a test tells sound from silence and finds the frame a sound starts on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "audio/android_autio.h"
#include "audio/audio_manager.h"
#include "audio/game_sounds.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/task.h"
#include "flow/game.h"
#include "game_scene_fixture.h"
#include "support/harness.h"

using testing_support::TempDir;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The caller names T because its size is the width of the field in the file. Bytes go out in the
// host's order, which matches WAV's little-endian fields on a little-endian host.
template <typename T>
void Put(std::ofstream& out, T value) {
  out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

// A 16-bit mono WAV of a 440 Hz tone at half scale.
void WriteTone(const std::filesystem::path& file, float seconds) {
  const auto frames = static_cast<uint32_t>(seconds * 44100);
  std::ofstream out(file, std::ios::binary);
  out.write("RIFF", 4);
  // The size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of the
  // data chunk's header, then two bytes a frame. For 0.1 s that is 36 + 4410 * 2 = 8856.
  Put<uint32_t>(out, 36 + frames * 2);
  out.write("WAVEfmt ", 8);
  // The format body is 16 bytes: PCM, one channel, 44100 frames a second, 88200 bytes a second
  // (44100 * 2), 2 bytes a frame, 16 bits a sample. These fields depend on each other and on the
  // loop below.
  Put<uint32_t>(out, 16);
  Put<uint16_t>(out, 1);
  Put<uint16_t>(out, 1);
  Put<uint32_t>(out, 44100);
  Put<uint32_t>(out, 88200);
  Put<uint16_t>(out, 2);
  Put<uint16_t>(out, 16);
  out.write("data", 4);
  Put<uint32_t>(out, frames * 2);
  for (uint32_t i = 0; i < frames; ++i)
    Put<int16_t>(out, static_cast<int16_t>(std::lround(std::sin(2.0 * M_PI * 440.0 * i / 44100) * 16000)));
}

// The stereo frames the disk driver wrote.
std::vector<int16_t> ReadMixed(const std::filesystem::path& raw) {
  std::ifstream in(raw, std::ios::binary);
  std::vector<int16_t> samples;
  // Left and right samples alternate. A file that cannot be opened gives an empty list, and an odd
  // last byte is dropped.
  int16_t s = 0;
  while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
  return samples;
}

// An empty list gives 0, the same answer as silence. Samples are widened to int before abs because
// the lowest one, -32768, has no positive counterpart in int16_t.
int Peak(const std::vector<int16_t>& samples) {
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// The first frame louder than about -40 dB, or none.
std::optional<uint64_t> FirstAudibleFrame(const std::vector<int16_t>& samples) {
  // 330 of 32768 is about one hundredth, which is -40 dB. Either channel counts, and the index is
  // halved to get the frame: sample 2001 is the right side of frame 1000.
  for (size_t i = 0; i < samples.size(); ++i)
    if (std::abs(static_cast<int>(samples[i])) > 330) return i / 2;
  return std::nullopt;
}

// Frames of silence the driver wrote before the mixer's first buffer (while the device was still
// paused after opening): what the file holds beyond what the mixer made.
uint64_t DriverLead(const std::vector<int16_t>& written, const eng::Audio& closed) {
  // The two figures can be compared only once the device is closed or suspended. With 50000 frames
  // in the file and 47952 mixed, the lead is 2048.
  const uint64_t frames = written.size() / 2;
  return frames > closed.mixed_frames() ? frames - closed.mixed_frames() : 0;
}

// Sets a variable for the lifetime of the object, then puts the old value back, or removes the
// variable if there was none. The name is held as a pointer and must outlive the object.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Opens the mixer on the disk driver with two tones at hand. Member order carries the setup: the
// directory exists before the paths in it, both variables are set before SetUp opens the device,
// and at the end the nodes go first, then the tasks and the audio, and the directory last.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(audio.Open());
    ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
    WriteTone(shortTone, 0.1f);
    WriteTone(longTone, 3.0f);
  }
  std::shared_ptr<eng::Clip> Load(const std::filesystem::path& p) { return audio.Load(p.string()); }
  AudioManager& MakeManager(std::vector<std::shared_ptr<eng::Clip>> clips) {
    return *root.AddChild("Audio")->AddComponent<AudioManager>(&audio, tasks, std::move(clips), 4);
  }
  // Game time moves 1/60 s while the wall clock moves at least 1 ms. Delays are therefore exact in
  // frames but clip lengths are not: 0.1 s of sound may take up to about 100 frames.
  void Frame() {
    tasks.Update(kFrame);
    SDL_Delay(1);  // the mixer plays in real time; frames are counted, never timed
  }
  // Frames until `done` holds; bounded so a fault fails instead of hanging.
  template <typename F>
  int FramesUntil(F done, int limit = 20000) {
    int n = 0;
    while (!done() && n < limit) {
      Frame();
      ++n;
    }
    // A condition that comes true only on the very last permitted frame counts as a failure too,
    // because n equals the limit then as well.
    EXPECT_LT(n, limit) << "never happened";
    return n;
  }
  std::vector<int16_t> CloseAndRead() {
    audio.Close();
    return ReadMixed(raw);
  }

  TempDir temp;
  std::filesystem::path raw = temp.path() / "mixed.raw";
  EnvVar driver{"SDL_AUDIODRIVER", "disk"};
  EnvVar file{"SDL_DISKAUDIOFILE", raw.string()};
  std::filesystem::path shortTone = temp.path() / "short.wav";
  std::filesystem::path longTone = temp.path() / "long.wav";
  eng::Audio audio;
  eng::TaskRunner tasks;
  eng::Node root{"Root"};
};

TEST_F(SoundTest, AnonymousPlayersAreTakenWhenIdleAndAddedWhenBusy) {
  AudioManager& manager = MakeManager({Load(shortTone)});
  AudioManager::Soundplayer& first = manager.Play(0, 0);
  // No frame passes between the two calls, so the first player is still busy and another has to be
  // added.
  AudioManager::Soundplayer& second = manager.Play(0, 0);
  EXPECT_NE(&first, &second);
  EXPECT_NE(first.channel(), second.channel());
  EXPECT_TRUE(audio.IsPlaying(first.channel())) << "a play without delay starts at once";
  EXPECT_TRUE(audio.IsPlaying(second.channel()));
  EXPECT_GE(first.channel(), AndroidAutio::FirstFreeChannel()) << "the quick sounds' channels are left alone";

  FramesUntil([&] { return !first.IsRun() && !second.IsRun(); });
  EXPECT_EQ(&manager.Play(0, 0), &first) << "an idle player is reused";
  EXPECT_EQ(manager.AnonymousPlayerCount(), 2u);
}

TEST_F(SoundTest, OneChannelPlaysItsQueueInOrderAndANegativeDelayCutsIn) {
  AudioManager& manager = MakeManager({Load(shortTone), Load(longTone)});
  bool reachedEnd = false;
  // Three steps on one named player: clip 0 at once, clip 1 a second after it ends, then the
  // callback. Clip 1 lasts 3 s, long enough to be cut off below.
  AudioManager::Soundplayer& player = manager.Play("table", 0, 0).Play(1, 1.0f).Do([&] { reachedEnd = true; }, 0);
  const int ch = player.channel();
  ASSERT_TRUE(audio.IsPlaying(ch));
  FramesUntil([&] { return !audio.IsPlaying(ch); });
  // Counts the silent frames between the clips. The delay of 1 s is 60 frames of 1/60 s, and up to
  // two more are accepted.
  const int gap = FramesUntil([&] { return audio.IsPlaying(ch); });
  // The step ends on the first frame that finds the clip done; the delay counts from there.
  EXPECT_GE(gap, 60);
  EXPECT_LE(gap, 62);

  const uint64_t before = audio.start_frame(ch);
  manager.Play("table", 0, -1);
  EXPECT_TRUE(audio.IsPlaying(ch));
  EXPECT_GE(audio.start_frame(ch), before);
  FramesUntil([&] { return !player.IsRun(); });
  // Ten more frames give the old callback its chance to run, had it stayed in the queue.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_FALSE(reachedEnd) << "the interrupted queue was dropped";
  EXPECT_EQ(manager.NamedPlayerCount(), 1u);
}

TEST_F(SoundTest, PauseFreezesDelaysAndSoundsAndStopEndsEverything) {
  AudioManager& manager = MakeManager({Load(longTone)});
  // 30 frames of delay. Ten pass before the pause, so 20 remain, and the 100 paused frames would
  // use them up if the delay kept running. After the pause 19 to 21 are accepted.
  AudioManager::Soundplayer& waiting = manager.Play(0, 0.5f);
  AudioManager::Soundplayer& sounding = manager.Play(0, 0);
  for (int i = 0; i < 10; ++i) Frame();
  manager.PauseAll();
  EXPECT_TRUE(audio.IsPaused(sounding.channel()));
  for (int i = 0; i < 100; ++i) Frame();
  EXPECT_FALSE(audio.IsPlaying(waiting.channel())) << "the delay stood still while paused";
  EXPECT_TRUE(sounding.IsRun()) << "a paused clip's step does not end";
  manager.UnPauseAll();
  EXPECT_FALSE(audio.IsPaused(sounding.channel()));
  const int rest = FramesUntil([&] { return audio.IsPlaying(waiting.channel()); });
  EXPECT_GE(rest, 19);
  EXPECT_LE(rest, 21);

  manager.StopAll();
  EXPECT_FALSE(waiting.IsRun());
  EXPECT_FALSE(sounding.IsRun());
  EXPECT_FALSE(audio.IsPlaying(waiting.channel()));
  EXPECT_FALSE(audio.IsPlaying(sounding.channel()));
}

TEST_F(SoundTest, ABadIndexOrAMissingNameIsLoggedAndPlaysNothing) {
  AudioManager& manager = MakeManager({Load(shortTone), Load(shortTone), Load(shortTone)});
  {
    eng::LogCapture log;
    // Three clips are loaded, so index 7 is out of range. The call still returns a player, busy
    // with an empty step, so callers can chain on it.
    AudioManager::Soundplayer& player = manager.Play(7, 0);
    EXPECT_TRUE(log.Contains("音效资源下标超出范围"));
    EXPECT_FALSE(audio.IsPlaying(player.channel()));
    EXPECT_TRUE(player.IsRun());
    Frame();  // the frame it was started in
    Frame();
    EXPECT_FALSE(player.IsRun()) << "the empty step ends on the next frame";
    EXPECT_EQ(manager.GetClipLength(7), 0.0f);
  }
  EXPECT_NEAR(manager.GetClipLength(0), 0.1f, 0.002f);
  eng::LogCapture log;
  AudioManager::Soundplayer& named = manager.GetPlayer("fanfare");
  EXPECT_TRUE(log.Contains("not find and creat soound player: fanfare"));
  EXPECT_EQ(&manager.GetPlayer("fanfare"), &named);
}

// The game's own sounds from the built asset folder, through the game's wiring.
class GameSoundTest : public SoundTest {
 protected:
  GameSounds Make(bool soundOn) {
    return GameSounds(root, &audio, tasks, assets, [soundOn] { return soundOn; });
  }
  eng::Assets assets{testing_support::BuiltAssets(), nullptr};
};

TEST_F(GameSoundTest, TheSoundSwitchMakesTheDifferenceBetweenSoundAndSilence) {
  struct Case {
    const char* name;
    bool soundOn;
    bool deal;
  };
  for (const Case& c : {Case{"deal, switch on", true, true}, Case{"tap, switch on", true, false},
                        Case{"deal, switch off", false, true}, Case{"tap, switch off", false, false}}) {
    SCOPED_TRACE(c.name);
    // SetUp opened the device for the first case, and CloseAndRead closes it at the end of each,
    // so later cases open it again. The silent cases follow loud ones, so a peak of 0 also needs a
    // file begun anew.
    if (!audio.is_open()) {
      ASSERT_TRUE(audio.Open());
    }
    auto sounds = std::make_unique<GameSounds>(root, &audio, tasks, assets, [on = c.soundOn] { return on; });
    sounds->SetMasterVolume(c.soundOn ? 1.0f : 0.0f);
    c.deal ? sounds->PlayDealSound() : sounds->PlayFlipCard();
    FramesUntil([&] { return audio.mixed_frames() > 44100 * 3 / 2; });
    sounds.reset();
    const int peak = Peak(CloseAndRead());
    if (c.soundOn) EXPECT_GT(peak, 8000);
    else EXPECT_EQ(peak, 0);
  }
}

TEST_F(GameSoundTest, ATapSoundsFromTheNextBufferAlsoAfterTheIdleDeviceClosed) {
  GameSounds sounds = Make(true);
  for (bool afterIdle : {false, true}) {
    SCOPED_TRACE(afterIdle ? "after the idle close" : "fresh");
    if (afterIdle) {
      audio.Tick(eng::Audio::kIdleSeconds);
      ASSERT_TRUE(audio.suspended());
    }
    sounds.PlayFlipCard();
    ASSERT_FALSE(audio.suspended());
    const int channel = AndroidAutio::Instance()->last_channel();
    ASSERT_GE(channel, 0);
    // The start is given in mixed frames. Waiting 8192 frames past it, about 186 ms at 44100 Hz,
    // gets the beginning of the sound into the file.
    const uint64_t issued = audio.start_frame(channel);
    FramesUntil([&] { return audio.mixed_frames() > issued + 8192; });
    // The idle close, like Close, ends the file the driver wrote.
    audio.Tick(eng::Audio::kIdleSeconds);
    ASSERT_TRUE(audio.suspended());
    const std::vector<int16_t> written = ReadMixed(raw);
    const uint64_t lead = DriverLead(written, audio);
    const std::optional<uint64_t> heard = FirstAudibleFrame(written);
    ASSERT_TRUE(heard.has_value());
    // A mixed frame sits in the file at its own number plus the lead. Issued at 10000 with a lead
    // of 2048, the sound may begin at file frame 12048 at the earliest, and must begin less than
    // one chunk later.
    EXPECT_GE(*heard, issued + lead);
    EXPECT_LT(*heard - issued - lead, static_cast<uint64_t>(eng::Audio::kChunkSize)) << "within one buffer";
  }
}

// Stands apart from the fixture, whose SetUp insists on an open device.
TEST(SoundWithoutDevice, EverythingRunsSilentlyAndTheLackIsToldOnce) {
  EnvVar driver{"SDL_AUDIODRIVER", "no-such-driver"};
  eng::LogCapture log;
  eng::Audio audio;
  EXPECT_FALSE(audio.Open());
  eng::TaskRunner tasks;
  eng::Node root{"Root"};
  eng::Assets assets{testing_support::BuiltAssets(), nullptr};
  GameSounds sounds(root, &audio, tasks, assets, [] { return true; });
  sounds.PlayDealSound();
  sounds.PlayFlipCard();
  sounds.PlayError();
  AudioManager& manager = *sounds.manager();
  bool called = false;
  // 0.05 s is 3 frames of 1/60 s, so the five updates leave two to spare.
  manager.GetPlayer("queue").Do([&] { called = true; }, 0.05f);
  for (int i = 0; i < 5; ++i) tasks.Update(kFrame);
  EXPECT_TRUE(called) << "queues keep their timing without a device";
  EXPECT_EQ(log.Count("audio: cannot"), 1u) << "the missing device is told once, and nothing else complains";
}

}  // namespace

namespace {

// The whole game on the disk driver: a new game's deal sounds, and a tap on a card answers with its sound
// (the card move, or the error when the card cannot go) from the next buffer.
TEST(GameSoundInPlay, TheDealSoundsAndATapAnswersWithinOneBuffer) {
  TempDir temp;
  const std::filesystem::path raw = temp.path() / "game.raw";
  // Both variables must be set before the scene fixture is built, because its audio is already
  // open when the constructor returns.
  EnvVar driver{"SDL_AUDIODRIVER", "disk"};
  EnvVar file{"SDL_DISKAUDIOFILE", raw.string()};
  GameSceneFixture s;
  ASSERT_TRUE(s.audio.is_open());
  s.StartPlaying();
  // The first launch's deal comes with the tutorial, silently; a new game's deal sounds.
  ASSERT_TRUE(s.host->Key("n"));
  // Lets the key take effect first; until then CanPlay could still answer for the game being left.
  s.h.Frames(2);
  for (int i = 0; i < 600 && !s.scene->game().CanPlay(); ++i) s.h.Frames(1);
  ASSERT_TRUE(s.scene->game().CanPlay());
  const nlohmann::json state = s.State();
  const int top = state["columns"][0]["canMove"].back();
  const auto at = s.host->CardCenter(top);
  ASSERT_TRUE(at.has_value());
  s.host->PointerDown(at->first, at->second);
  s.host->PointerUp(at->first, at->second);
  s.h.Frames(1);
  ASSERT_NE(AndroidAutio::Instance(), nullptr);
  const int channel = AndroidAutio::Instance()->last_channel();
  ASSERT_GE(channel, 0) << "the tap played its sound";
  // No game frame runs during the wait that follows, only the mixer, until the start of the tap's
  // sound has been written.
  const uint64_t issued = s.audio.start_frame(channel);
  while (s.audio.mixed_frames() < issued + 8192) SDL_Delay(2);
  s.audio.Close();
  const std::vector<int16_t> mixed = ReadMixed(raw);
  const uint64_t tapAt = issued + DriverLead(mixed, s.audio);
  // The list holds two samples a frame, so frame 50000 is sample 100000. This check keeps the
  // iterators of both cuts below within the list.
  ASSERT_GT(mixed.size(), 2 * tapAt);
  const std::vector<int16_t> beforeTap(mixed.begin(), mixed.begin() + static_cast<std::ptrdiff_t>(2 * tapAt));
  EXPECT_GT(Peak(beforeTap), 8000) << "the deal was heard";
  const std::vector<int16_t> fromTap(mixed.begin() + static_cast<std::ptrdiff_t>(2 * tapAt), mixed.end());
  const std::optional<uint64_t> heard = FirstAudibleFrame(fromTap);
  ASSERT_TRUE(heard.has_value());
  EXPECT_LT(*heard, static_cast<uint64_t>(eng::Audio::kChunkSize));
}

}  // namespace
