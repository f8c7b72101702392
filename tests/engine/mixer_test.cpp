/*
 * Checks the arithmetic and timing of eng::Mixer without a sound device, by calling Mix directly
 * and comparing the interleaved stereo samples it writes. Channels are swapped in first, then
 * clips are started from a raw pointer and a frame count, so each sample vector has to outlive its
 * playing. Constant clips show summing, clipping and scaling; ramps show by their values which
 * frame was heard.
 */
#include "engine/mixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using eng::Mixer;

namespace {

// A stereo clip whose every sample is `value`.
std::vector<int16_t> Constant(int16_t value, size_t frames) { return std::vector<int16_t>(2 * frames, value); }

// A stereo clip whose frame i holds i + 1 on both sides, so the output tells the position.
std::vector<int16_t> Ramp(size_t frames) {
  // Values start at 1, so a 0 in the output can only mean silence; up to 32767 frames fit the
  // sample type.
  std::vector<int16_t> out(2 * frames);
  for (size_t i = 0; i < frames; ++i) out[2 * i] = out[2 * i + 1] = static_cast<int16_t>(i + 1);
  return out;
}

// Each call moves the playing channels on by this many frames, even when the caller drops the
// result.
std::vector<int16_t> MixFrames(Mixer& mixer, size_t frames) {
  std::vector<int16_t> out(2 * frames, 12345);  // never left as it was
  mixer.Mix(out.data(), frames);
  return out;
}

// The size of the vector swapped in sets the number of channels, all of them idle.
Mixer WithChannels(int count) {
  Mixer mixer;
  std::vector<Mixer::Voice> voices(static_cast<size_t>(count));
  mixer.Swap(voices);
  return mixer;
}

TEST(Mixer, SumsChannelsClipsTheSumAndScalesByChannelAndMasterVolume) {
  struct Case {
    const char* name;
    int16_t a, b;
    float volume_a, volume_b, master;
    int16_t expected;
  };
  // For example, a channel at half gives 1000 * 0.5 + 2000 = 2500, and channel and master at half
  // give 1000 * 0.5 * 0.5 = 250. Volumes of 7 and -1 count as 1 and 0, which leaves 1000 from the
  // first clip alone.
  for (const Case& c : {
           Case{"one at full volume", 1000, 0, 1, 1, 1, 1000},
           Case{"two summed", 1000, -3000, 1, 1, 1, -2000},
           Case{"clipped high", 30000, 30000, 1, 1, 1, 32767},
           Case{"clipped low", -30000, -30000, 1, 1, 1, -32768},
           Case{"channel at half", 1000, 2000, 0.5f, 1, 1, 2500},
           Case{"channel and master at half", 1000, 0, 0.5f, 1, 0.5f, 250},
           Case{"master off", 1000, 2000, 1, 1, 0, 0},
           Case{"out of range volumes clamped", 1000, 2000, 7, -1, 1, 1000},
       }) {
    SCOPED_TRACE(c.name);
    Mixer mixer = WithChannels(2);
    const auto a = Constant(c.a, 600), b = Constant(c.b, 600);
    ASSERT_TRUE(mixer.Start(0, a.data(), 600, 0));
    ASSERT_TRUE(mixer.Start(1, b.data(), 600, 0));
    mixer.SetVolume(0, c.volume_a);
    mixer.SetVolume(1, c.volume_b);
    mixer.SetMaster(c.master);
    const auto out = MixFrames(mixer, 600);  // longer than one block of the mixer's
    EXPECT_EQ(out.front(), c.expected);
    EXPECT_EQ(out.back(), c.expected);
  }
  Mixer idle = WithChannels(2);
  for (int16_t s : MixFrames(idle, 3)) EXPECT_EQ(s, 0) << "silence when nothing plays";
}

TEST(Mixer, ClipsEndAndLoopOnTheirExactFrameAndPauseHoldsThePlace) {
  const auto ramp = Ramp(300);
  struct Case {
    const char* name;
    int loops;
    float volume;
    size_t sounding;  // frames heard before silence, of 1000 mixed
    bool playing_after;
  };
  for (const Case& c : {Case{"once", 0, 1, 300, false}, Case{"one loop more", 1, 1, 600, false},
                        Case{"until stopped", -1, 1, 1000, true}, Case{"silent still moves on", 1, 0, 0, false}}) {
    SCOPED_TRACE(c.name);
    Mixer mixer = WithChannels(1);
    ASSERT_TRUE(mixer.Start(0, ramp.data(), 300, c.loops));
    mixer.SetVolume(0, c.volume);
    const auto out = MixFrames(mixer, 1000);
    for (size_t i = 0; i < 1000; ++i) {
      // The wanted value wraps with the clip: with one loop more, frame 299 is 300, frame 300 is 1
      // again, and silence begins at frame 600.
      const int16_t want = i < c.sounding ? static_cast<int16_t>(i % 300 + 1) : 0;
      ASSERT_EQ(out[2 * i], want) << "frame " << i;
      ASSERT_EQ(out[2 * i + 1], want) << "frame " << i;
    }
    // At volume 0 nothing can be heard, so only this shows that the clip still ran through its 300
    // frames and ended.
    EXPECT_EQ(mixer.Playing(0), c.playing_after);
  }

  Mixer mixer = WithChannels(1);
  ASSERT_TRUE(mixer.Start(0, ramp.data(), 300, 0));
  // Leaves the clip standing at frame 100, which holds 101, the value expected after the pause.
  MixFrames(mixer, 100);
  mixer.SetPaused(0, true);
  EXPECT_TRUE(mixer.Paused(0));
  EXPECT_TRUE(mixer.Playing(0)) << "a paused channel still plays";
  EXPECT_EQ(MixFrames(mixer, 50), std::vector<int16_t>(100, 0));
  mixer.SetPaused(0, false);
  EXPECT_EQ(MixFrames(mixer, 1)[0], 101) << "it goes on where it stood";
  ASSERT_TRUE(mixer.Start(0, ramp.data(), 300, 0));
  EXPECT_EQ(MixFrames(mixer, 1)[0], 1) << "a new start begins at the first frame";
}

TEST(Mixer, FreeChannelsSkipTheReservedAndTheBusyAndBadRequestsChangeNothing) {
  const auto clip = Constant(100, 10);
  Mixer mixer = WithChannels(4);
  // The argument is the first channel considered, so 0 and 1 are passed over as reserved although
  // they are idle.
  EXPECT_EQ(mixer.FirstFree(2), 2);
  ASSERT_TRUE(mixer.Start(2, clip.data(), 10, 0));
  mixer.SetPaused(2, true);
  EXPECT_EQ(mixer.FirstFree(2), 3) << "paused is busy";
  ASSERT_TRUE(mixer.Start(3, clip.data(), 10, 0));
  EXPECT_EQ(mixer.FirstFree(2), -1);
  EXPECT_EQ(mixer.FirstFree(0), 0);

  EXPECT_FALSE(mixer.Start(4, clip.data(), 10, 0));
  EXPECT_FALSE(mixer.Start(-1, clip.data(), 10, 0));
  EXPECT_FALSE(mixer.Start(0, clip.data(), 0, 0)) << "no frames, nothing to play";
  EXPECT_FALSE(mixer.Playing(0));
  mixer.SetPaused(1, true);
  EXPECT_FALSE(mixer.Paused(1)) << "an idle channel cannot be paused";
  ASSERT_TRUE(mixer.Start(1, clip.data(), 10, 0));
  EXPECT_FALSE(mixer.Paused(1));

  // Channel 2 is still paused from above, and starting it again has to clear that.
  ASSERT_TRUE(mixer.Start(2, clip.data(), 10, -1));
  EXPECT_FALSE(mixer.Paused(2)) << "a new start is not paused";
  mixer.Halt(3);
  EXPECT_FALSE(mixer.Playing(3));
  EXPECT_TRUE(mixer.Playing(2));
  // -1 halts every channel: here it ends channel 1 and the endless loop on channel 2.
  mixer.Halt(-1);
  EXPECT_FALSE(mixer.AnyPlaying());
}

}  // namespace
