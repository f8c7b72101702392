// A tap's card sound: the wall-clock time from the call to the mixer having mixed the buffer
// that holds the sound's first frame, on SDL's disk audio driver, which plays at the pace of a
// real device (one 512-frame buffer every 11.6 ms). Taps land at random points of the buffer
// cycle; "fresh" taps find the device open, "after idle" taps find it closed after the quiet
// spell and open it again first (the game opens it at the press already, so a tap's release
// then finds it open; this is the cost when nothing did). And the mixing of one buffer.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "audio/android_autio.h"
#include "audio/game_sounds.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/mixer.h"
#include "engine/node.h"
#include "engine/task.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void TapToSound(benchmark::State& state, bool afterIdle) {
  const fs::path raw = fs::temp_directory_path() / ("bench-sound-" + std::to_string(getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  const char* assetsDir = std::getenv("MARROWFIN_ASSETS");
  eng::Audio audio;
  if (!assetsDir || !audio.Open()) {
    state.SkipWithError("no asset folder or no disk audio");
    return;
  }
  eng::TaskRunner tasks;
  eng::Node root("Root");
  eng::Assets assets(assetsDir, nullptr);
  GameSounds sounds(root, &audio, tasks, assets, [] { return true; });
  std::mt19937 random(7);
  double longest = 0;
  for (auto _ : state) {
    if (afterIdle) {
      audio.Tick(eng::Audio::kIdleSeconds);
    } else {
      SDL_Delay(std::uniform_int_distribution<Uint32>(1, 12)(random));
    }
    const auto called = Clock::now();
    sounds.PlayFlipCard();
    const int channel = AndroidAutio::Instance()->last_channel();
    const uint64_t issued = audio.start_frame(channel);
    while (audio.mixed_frames() <= issued) {
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - called).count();
    longest = std::max(longest, seconds);
    state.SetIterationTime(seconds);
    audio.Stop(channel);
  }
  state.counters["longest_ms"] = longest * 1000;
  audio.Close();
  std::error_code ec;
  fs::remove(raw, ec);
}

void BM_TapToSound(benchmark::State& state) { TapToSound(state, false); }
void BM_TapToSoundAfterIdle(benchmark::State& state) { TapToSound(state, true); }

// The mixing thread's work for one device buffer with `range(0)` channels sounding: what the
// audio callback costs every 11.6 ms while anything plays.
void BM_MixBuffer(benchmark::State& state) {
  const auto channels = static_cast<int>(state.range(0));
  std::vector<int16_t> clip(2 * 44100);
  std::mt19937 random(3);
  for (int16_t& s : clip) s = static_cast<int16_t>(std::uniform_int_distribution<int>(-8000, 8000)(random));
  eng::Mixer mixer;
  std::vector<eng::Mixer::Voice> voices(static_cast<size_t>(channels));
  mixer.Swap(voices);
  for (int c = 0; c < channels; ++c) {
    mixer.Start(c, clip.data(), clip.size() / 2, -1);
    mixer.SetVolume(c, c % 2 ? 0.5f : 1.0f);
  }
  std::vector<int16_t> out(2 * eng::Audio::kChunkSize);
  for (auto _ : state) {
    mixer.Mix(out.data(), eng::Audio::kChunkSize);
    benchmark::DoNotOptimize(out.data());
  }
}

BENCHMARK(BM_MixBuffer)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_TapToSound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_TapToSoundAfterIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
BENCHMARK_MAIN();
