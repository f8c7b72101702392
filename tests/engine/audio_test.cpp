/*
 * Plays a generated sine through eng::Audio with SDL's disk driver in place of a sound card, then
 * reads the raw samples back to judge loudness. The fixture writes the clip and sets two SDL
 * environment variables before a test opens its device, because SDL reads them while opening.
 * Tests that measure loudness wait for the channel to end and close the device before they read
 * the file. The others check channels, clip lifetime, clip length and failures through return
 * values and captured log lines.
 */
#include "engine/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "support/harness.h"

using eng::Audio;
using testing_support::TempDir;

namespace {

// Writes the value's bytes as they lie in memory, so callers name T outright: a bare literal would
// be an int and fill four bytes where a header field has two.
template <typename T>
void Put(std::ofstream& out, T value) {
  out.write(reinterpret_cast<const char*>(&value), sizeof value);  // WAV is little-endian, like us
}

// A 16-bit PCM WAV file holding a 440 Hz sine at the given peak (0..1).
void WriteSine(const std::filesystem::path& file, float seconds, int rate, int channels, float peak) {
  // The product is cut to whole frames: 0.25 s at 44100 Hz is 11025 frames, which makes 22050 data
  // bytes for one channel.
  const auto frames = static_cast<uint32_t>(seconds * static_cast<float>(rate));
  const uint32_t data_bytes = frames * static_cast<uint32_t>(channels) * 2;
  std::ofstream out(file, std::ios::binary);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own tag and size field: the 44 header bytes less 8 give the 36
  // added to the data.
  Put<uint32_t>(out, 36 + data_bytes);
  out.write("WAVEfmt ", 8);
  // The format chunk is 16 bytes: format 1 (uncompressed PCM), channels, sample rate, bytes per
  // second, bytes per frame and bits per sample, in that order.
  Put<uint32_t>(out, 16);
  Put<uint16_t>(out, 1);
  Put<uint16_t>(out, static_cast<uint16_t>(channels));
  Put<uint32_t>(out, static_cast<uint32_t>(rate));
  Put<uint32_t>(out, static_cast<uint32_t>(rate * channels * 2));
  Put<uint16_t>(out, static_cast<uint16_t>(channels * 2));
  Put<uint16_t>(out, 16);
  out.write("data", 4);
  Put<uint32_t>(out, data_bytes);
  for (uint32_t i = 0; i < frames; ++i) {
    // The phase is worked out afresh from the frame number, so no rounding error builds up along
    // the clip.
    const double phase = 2.0 * M_PI * 440.0 * i / rate;
    const auto sample = static_cast<int16_t>(std::lround(std::sin(phase) * peak * 32767.0));
    for (int c = 0; c < channels; ++c) Put<int16_t>(out, sample);
  }
}

// Largest absolute 16-bit sample the disk audio driver wrote.
int PeakOf(const std::filesystem::path& raw) {
  // A file that is missing or empty answers 0, the same as silence.
  std::ifstream in(raw, std::ios::binary);
  int peak = 0;
  int16_t s = 0;
  while (in.read(reinterpret_cast<char*>(&s), sizeof s)) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// An empty optional removes the variable instead of setting it to an empty string, so TearDown can
// restore one that was not set before.
void SetEnv(const char* name, const std::optional<std::string>& value) {
  if (value) setenv(name, value->c_str(), 1);
  else unsetenv(name);
}

// Copies the text, because the pointer from getenv may become invalid once the same variable is
// set again.
std::optional<std::string> GetEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// Runs SDL's disk audio driver, which writes everything played to a file in the temporary folder.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnv("SDL_AUDIODRIVER", "disk");
    SetEnv("SDL_DISKAUDIOFILE", Output().string());
    // Half of full scale gives a peak of about 16383, the number the loudness checks build on.
    WriteSine(sine_, 0.25f, 44100, 1, 0.5f);
  }
  void TearDown() override {
    SetEnv("SDL_AUDIODRIVER", saved_driver_);
    SetEnv("SDL_DISKAUDIOFILE", saved_file_);
  }
  std::filesystem::path Output() const { return temp_.path() / ("played" + std::to_string(run_) + ".raw"); }
  // Opens a fresh device writing to a new file.
  void NextRun() {
    ++run_;
    // The driver takes the file name when a device is opened, so this has to run before
    // Audio::Open.
    SetEnv("SDL_DISKAUDIOFILE", Output().string());
  }

  // Waits until the channel is done; bounded so a broken mixer fails instead of hanging.
  static void WaitUntilDone(const Audio& audio, int channel) {
    // Counts the sleep asked for, not the clock: at most 2000 sleeps of 5 ms, roughly ten seconds.
    for (int waited = 0; audio.IsPlaying(channel) && waited < 10000; waited += 5) SDL_Delay(5);
  }

  // Both values are saved while the fixture is constructed, before SetUp overwrites the variables.
  std::optional<std::string> saved_driver_ = GetEnv("SDL_AUDIODRIVER");
  std::optional<std::string> saved_file_ = GetEnv("SDL_DISKAUDIOFILE");
  TempDir temp_;
  int run_ = 0;
  // Has to stay below temp_, whose path it uses, because members are initialised in the order of
  // declaration.
  std::filesystem::path sine_ = temp_.path() / "sine.wav";
};

TEST_F(AudioTest, PlayedSoundReachesTheDeviceAtTheMasterVolume) {
  struct Case {
    float volume;
    // Covers both orders, since a volume set before Open must still hold once the device exists.
    bool set_before_open;
  };
  std::vector<int> peaks;
  for (const Case& c : {Case{1.0f, false}, Case{0.5f, true}, Case{0.0f, false}}) {
    SCOPED_TRACE(c.volume);
    NextRun();
    Audio audio;
    if (c.set_before_open) audio.set_master_volume(c.volume);
    ASSERT_TRUE(audio.Open());
    // With another driver nothing would be written to the file that PeakOf reads.
    ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
    if (!c.set_before_open) audio.set_master_volume(c.volume);
    auto clip = audio.Load(sine_.string());
    ASSERT_NE(clip, nullptr);
    const int channel = audio.Play(clip);
    ASSERT_GE(channel, 0);
    WaitUntilDone(audio, channel);
    EXPECT_FALSE(audio.IsPlaying(channel));
    audio.Close();
    peaks.push_back(PeakOf(Output()));
  }
  ASSERT_EQ(peaks.size(), 3u);
  EXPECT_NEAR(peaks[0], 16383, 400) << "full volume plays the clip as recorded";
  // Measured against the first run, so whatever playback does to a clip at full volume counts on
  // both sides.
  EXPECT_NEAR(static_cast<double>(peaks[1]) / peaks[0], 0.5, 0.05);
  EXPECT_EQ(peaks[2], 0);
}

TEST_F(AudioTest, ChannelsAreHandedOutStoppedAndPaused) {
  Audio audio;
  ASSERT_TRUE(audio.Open());
  audio.set_channel_count(2);
  EXPECT_EQ(audio.channel_count(), 2);
  auto clip = audio.Load(sine_.string());
  ASSERT_NE(clip, nullptr);

  // With -1 as the channel the lowest free one is handed out: 0, then 1, then -1 once both are
  // taken.
  EXPECT_EQ(audio.Play(clip, -1, -1), 0);
  EXPECT_EQ(audio.Play(clip, -1, -1), 1);
  EXPECT_EQ(audio.Play(clip, -1, -1), -1) << "every channel is busy";
  EXPECT_EQ(audio.Play(clip, 2, -1), -1) << "no such channel";
  EXPECT_EQ(audio.Play(clip, 1, -1), 1) << "a named channel is taken over";

  audio.Stop(0);
  EXPECT_FALSE(audio.IsPlaying(0));
  EXPECT_TRUE(audio.IsPlaying(1));
  EXPECT_EQ(audio.Play(clip, -1, -1), 0);

  audio.Pause(1);
  EXPECT_TRUE(audio.IsPaused(1));
  EXPECT_TRUE(audio.IsPlaying(1));
  EXPECT_FALSE(audio.IsPaused(0));
  audio.Resume(1);
  EXPECT_FALSE(audio.IsPaused(1));

  audio.Stop();
  EXPECT_FALSE(audio.IsPlaying(0));
  EXPECT_FALSE(audio.IsPlaying(1));
}

TEST_F(AudioTest, AClipPlaysOnAfterTheCallerLetsGoOfIt) {
  Audio audio;
  ASSERT_TRUE(audio.Open());
  // The loaded clip is a temporary that goes at the end of this statement, so Audio must keep its
  // own hold on the samples for the channel to play on.
  const int channel = audio.Play(audio.Load(sine_.string()), -1, -1);
  ASSERT_GE(channel, 0);
  EXPECT_TRUE(audio.IsPlaying(channel));
}

TEST_F(AudioTest, ClipLengthIsItsPlayingTime) {
  const auto stereo = temp_.path() / "stereo22k.wav";
  // Rate and channel count both differ from the mono clip's, so a length taken from the byte count
  // alone would be wrong for one of them.
  WriteSine(stereo, 0.5f, 22050, 2, 0.5f);
  Audio audio;
  ASSERT_TRUE(audio.Open());
  auto mono = audio.Load(sine_.string());
  auto converted = audio.Load(stereo.string());
  ASSERT_NE(mono, nullptr);
  ASSERT_NE(converted, nullptr);
  EXPECT_NEAR(mono->length(), 0.25f, 0.002f);
  EXPECT_NEAR(converted->length(), 0.5f, 0.002f);
  EXPECT_EQ(mono->name(), sine_.string());
}

TEST_F(AudioTest, UnreadableFilesAnswerNoClipAndAreLoggedByName) {
  const auto garbage = temp_.path() / "garbage.ogg";
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // Load reads it.
  std::ofstream(garbage) << "this is not a sound";
  Audio audio;
  ASSERT_TRUE(audio.Open());
  for (const auto& file : {temp_.path() / "missing.wav", garbage}) {
    SCOPED_TRACE(file.string());
    // A new capture for each file keeps a line about the first from satisfying the check for the
    // second.
    eng::LogCapture log;
    EXPECT_EQ(audio.Load(file.string()), nullptr);
    EXPECT_TRUE(log.Contains(file.filename().string()));
  }
}

TEST_F(AudioTest, DamagedFilesAreLoggedByNameAndStaySilent) {
  std::string ogg;
  {
    std::ifstream in(testing_support::BuiltAssets() / "Bundle" / "sound" / "deal.ogg", std::ios::binary);
    ogg.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Also stops the test when the asset could not be opened, which leaves the string empty.
  ASSERT_GT(ogg.size(), 1000u);
  struct Case {
    const char* file;
    std::string content;
  };
  Audio audio;
  ASSERT_TRUE(audio.Open());
  for (const Case& c : {Case{"cut.ogg", ogg.substr(0, ogg.size() / 2)}, Case{"garbage.mp3", std::string(3000, '\x5A')},
                        Case{"empty.wav", ""}}) {
    SCOPED_TRACE(c.file);
    const auto path = temp_.path() / c.file;
    std::ofstream(path, std::ios::binary) << c.content;
    eng::LogCapture log;
    EXPECT_EQ(audio.Load(path.string()), nullptr);
    EXPECT_TRUE(log.Contains(std::string("audio: cannot load sound ") + path.string() + ": ")) << "the file and why";
    EXPECT_EQ(audio.Play(nullptr), -1);
  }
  EXPECT_NE(audio.Load(sine_.string()), nullptr) << "a good file after bad ones";
}

TEST_F(AudioTest, AChannelsVolumeStaysWithItUnderTheMasterVolume) {
  Audio audio;
  ASSERT_TRUE(audio.Open());
  audio.set_channel_count(2);
  audio.set_channel_volume(1, 0.5f);
  audio.set_master_volume(0.5f);
  EXPECT_FLOAT_EQ(audio.channel_volume(1), 0.5f);
  EXPECT_FLOAT_EQ(audio.channel_volume(0), 1.0f);
  EXPECT_FLOAT_EQ(audio.channel_volume(2), 0.0f) << "no such channel";
  // One tick worth the whole idle time takes the place of waiting; with nothing playing, it
  // suspends the device.
  audio.Tick(Audio::kIdleSeconds);
  ASSERT_TRUE(audio.suspended());
  auto clip = audio.Load(sine_.string());
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(audio.suspended()) << "decoding needs no device";
  ASSERT_EQ(audio.Play(clip, 1), 1);
  EXPECT_FLOAT_EQ(audio.channel_volume(1), 0.5f) << "kept across the idle close";
  WaitUntilDone(audio, 1);
  audio.Close();
  // The clip's 16383 is halved twice, 16383 / 4 = 4095 in whole numbers, and silence around it
  // does not matter to a maximum.
  EXPECT_NEAR(PeakOf(Output()), 16383 / 4, 200) << "the channel's half under the master's half";
}

TEST_F(AudioTest, WithoutADeviceEveryCallIsHarmless) {
  // SDL knows no driver of this name, so Open fails the same way with or without sound hardware.
  SetEnv("SDL_AUDIODRIVER", "no-such-driver");
  eng::LogCapture log;
  Audio audio;
  EXPECT_FALSE(audio.Open());
  EXPECT_TRUE(log.Contains("audio:"));
  EXPECT_FALSE(audio.is_open());
  EXPECT_EQ(audio.Load(sine_.string()), nullptr);
  EXPECT_EQ(audio.Play(nullptr), -1);
  EXPECT_FALSE(audio.IsPlaying(0));
  audio.Stop();
  audio.Pause();
  audio.set_channel_count(4);
  // The count stays 0 whatever was asked, while the master volume below is kept without a device.
  EXPECT_EQ(audio.channel_count(), 0);
  audio.set_master_volume(0.3f);
  EXPECT_FLOAT_EQ(audio.master_volume(), 0.3f);
}

}  // namespace
