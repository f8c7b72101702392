/*
 * Checks that sound files of several formats decode to interleaved 16-bit stereo at one device
 * rate, and that damaged ones are refused with a telling reason. Wav builds sine files in memory,
 * with a header that can be made to lie, while Asset loads real compressed files from the built
 * bundle. Decoded samples are then measured by Peak for loudness and Pitch for frequency, and
 * compared side against side. The last test covers reading from disk and its size limit.
 */
#include "engine/sound_decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/harness.h"

namespace {

constexpr int kRate = 44100;

template <typename T>
void Put(std::vector<uint8_t>& out, T value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);  // WAV is little-endian, like us
  out.insert(out.end(), p, p + sizeof value);
}

// A PCM WAV of a 440 Hz sine at half scale; `claimed` frames in the header (0: the real count).
std::vector<uint8_t> Wav(float seconds, int rate, int channels, int bits, uint32_t claimed = 0) {
  const auto frames = static_cast<uint32_t>(seconds * static_cast<float>(rate));
  const uint32_t frame_bytes = static_cast<uint32_t>(channels * bits / 8);
  // Only the header follows the claim; the samples written below still number `frames`, which is
  // how a file shorter than its header is made.
  const uint32_t data_bytes = (claimed ? claimed : frames) * frame_bytes;
  std::vector<uint8_t> out;
  for (char c : std::string("RIFF")) out.push_back(static_cast<uint8_t>(c));
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's header make 36. With 0x3FFFFFFC claimed frames of 4 bytes, data_bytes is
  // 0xFFFFFFF0 and this sum wraps round to 20.
  Put<uint32_t>(out, 36 + data_bytes);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  Put<uint32_t>(out, 16);
  Put<uint16_t>(out, 1);
  Put<uint16_t>(out, static_cast<uint16_t>(channels));
  Put<uint32_t>(out, static_cast<uint32_t>(rate));
  Put<uint32_t>(out, static_cast<uint32_t>(rate) * frame_bytes);
  Put<uint16_t>(out, static_cast<uint16_t>(frame_bytes));
  Put<uint16_t>(out, static_cast<uint16_t>(bits));
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  Put<uint32_t>(out, data_bytes);
  for (uint32_t i = 0; i < frames; ++i) {
    const double s = 0.5 * std::sin(2.0 * M_PI * 440.0 * i / rate);
    for (int c = 0; c < channels; ++c) {
      // 8-bit WAV samples are unsigned with silence at 128, so half scale peaks near 192; 16-bit
      // ones are signed around 0.
      if (bits == 8) out.push_back(static_cast<uint8_t>(std::lround(128 + s * 127)));
      else Put<int16_t>(out, static_cast<int16_t>(std::lround(s * 32767)));
    }
  }
  return out;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Asset(const char* name) {
  const auto path = testing_support::BuiltAssets() / "Bundle" / "sound" / name;
  std::string error;
  // The limit is 1 MiB. A failed read is recorded as a test failure and gives an empty vector, so
  // the caller goes on without a crash.
  auto bytes = eng::ReadSoundFile(path.string(), size_t{1} << 20, error);
  EXPECT_TRUE(bytes.has_value()) << path << ": " << error;
  return bytes.value_or(std::vector<uint8_t>{});
}

std::vector<uint8_t> Head(std::vector<uint8_t> bytes, size_t count) {
  // The min keeps a count beyond the end from padding the file with zeros.
  bytes.resize(std::min(count, bytes.size()));
  return bytes;
}

int Peak(const std::vector<int16_t>& samples) {
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// Rising zero crossings of the left channel per second: a tone's pitch survives the conversion.
double Pitch(const std::vector<int16_t>& samples) {
  int rises = 0;
  // Compares neighbouring frames of one side, hence the step of 2. A quarter second at 440 Hz
  // gives 109 rises, because frame 0 has no predecessor and the 110th falls just past the end; 109
  // / 0.25 = 436, within the tolerance of 8 used below.
  for (size_t i = 2; i < samples.size(); i += 2) rises += samples[i - 2] < 0 && samples[i] >= 0;
  return rises / (static_cast<double>(samples.size() / 2) / kRate);
}

TEST(SoundDecode, EveryFormatBecomesStereoAtTheDeviceRate) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // Sound already at the device rate may be off by 0.0001 s, about 4 frames; resampled sound
    // gets 0.001 s, about 44. The compressed assets only get a rough range.
    double seconds_min, seconds_max;
    bool tone;  // a 440 Hz sine: its pitch and its two equal sides are checked
  };
  for (const Case& c : {
           Case{"WAV, 16-bit stereo at the device rate", Wav(0.25f, 44100, 2, 16), 0.2499, 0.2501, true},
           Case{"WAV, 16-bit mono at 22050 Hz", Wav(0.5f, 22050, 1, 16), 0.499, 0.501, true},
           Case{"WAV, 8-bit stereo at 48000 Hz", Wav(0.5f, 48000, 2, 8), 0.499, 0.501, true},
           Case{"OGG", Asset("deal.ogg"), 1.2, 1.7, false},
           Case{"MP3", Asset("flip_card.mp3"), 0.05, 0.6, false},
       }) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto samples = eng::DecodeSound(c.bytes, kRate, error);
    ASSERT_TRUE(samples.has_value()) << error;
    EXPECT_EQ(samples->size() % 2, 0u);
    const double seconds = static_cast<double>(samples->size() / 2) / kRate;
    EXPECT_GE(seconds, c.seconds_min);
    EXPECT_LE(seconds, c.seconds_max);
    EXPECT_GT(Peak(*samples), 32767 / 4) << "the sound is there";
    if (!c.tone) continue;
    EXPECT_NEAR(Pitch(*samples), 440.0, 8.0);
    // Half of 32767, with slack for resampling and for 8-bit sound, whose steps are 256 apart at
    // this scale.
    EXPECT_NEAR(Peak(*samples), 16383, 400);
    for (size_t i = 0; i < samples->size(); i += 2) ASSERT_EQ((*samples)[i], (*samples)[i + 1]) << "frame " << i / 2;
  }
}

TEST(SoundDecode, BadFilesAreRefusedWithTheirReason) {
  const auto ogg = Asset("deal.ogg");
  const auto mp3 = Asset("flip_card.mp3");
  std::vector<uint8_t> sync_then_garbage = {0xFF, 0xFB, 0x90, 0x00};
  // The pattern is fixed, so the decoder meets the same bytes on each run.
  for (int i = 0; i < 2000; ++i) sync_then_garbage.push_back(static_cast<uint8_t>(i * 37 + 11));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // A fragment to be found in the error, not the whole message.
    const char* reason;
  };
  for (const Case& c : {
           Case{"an empty file", {}, "empty"},
           Case{"text", Bytes("this is not a sound"), "not a WAV, OGG or MP3"},
           Case{"an OGG cut in half", Head(ogg, ogg.size() / 2), "cut off"},
           Case{"an OGG cut inside its headers", Head(ogg, 100), "cut off"},
           Case{"an OGG without its last byte", Head(ogg, ogg.size() - 1), "cut off"},
           Case{"an OGG page of garbage", [] {
                  auto b = Bytes("OggS");
                  // Grows the buffer behind the "OggS" mark, which stays in front so that the file
                  // is still taken for an OGG.
                  b.resize(600, 0x41);
                  return b;
                }(), "OGG"},
           Case{"an MP3 cut in half", Head(mp3, mp3.size() / 2), "cut off"},
           Case{"a frame header and then garbage", sync_then_garbage, "MP3"},
           Case{"the start of an ID3 tag and nothing more", Bytes("ID3\x04"), "MP3"},
           Case{"a WAV without frames", Wav(0, 44100, 2, 16), "no sound"},
           Case{"a WAV shorter than its header says", Wav(0.1f, 44100, 2, 16, 44100), "WAV"},
           Case{"a WAV whose data claims 4 GiB", Wav(0.01f, 44100, 2, 16, 0x3FFFFFFC), "cut off"},
           Case{"a WAV cut inside its header", Head(Wav(0.1f, 44100, 2, 16), 30), "WAV"},
       }) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(eng::DecodeSound(c.bytes, kRate, error).has_value());
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(SoundDecode, FilesAreReadWhole) {
  testing_support::TempDir temp;
  const auto file = temp.path() / "tone.wav";
  const auto wav = Wav(0.1f, 44100, 1, 16);
  {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(wav.data(), 1, wav.size(), f);
    // Closing flushes the buffered bytes, so the reads below see the whole file.
    std::fclose(f);
  }
  std::string error;
  // The limit is inclusive: a file of exactly that many bytes is read, and one byte less refuses
  // it.
  EXPECT_EQ(eng::ReadSoundFile(file.string(), wav.size(), error), wav);
  EXPECT_FALSE(eng::ReadSoundFile(file.string(), wav.size() - 1, error).has_value());
  EXPECT_NE(error.find("larger"), std::string::npos) << error;
  EXPECT_FALSE(eng::ReadSoundFile((temp.path() / "missing.wav").string(), 1000, error).has_value());
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

}  // namespace
