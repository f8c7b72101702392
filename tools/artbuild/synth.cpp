/*
 * Builds short mono clips by summing filtered noise and sine tones, then writes them as 16-bit
 * WAV, directly or as input for an external encoder. Synthesize picks a recipe, whose Add calls
 * lengthen the clip as needed and mix into it. Normalize comes last and sets the final loudness,
 * so the gains inside a recipe matter only relative to each other. The sounds of a recipe draw
 * from one Noise object, so adding or reordering calls changes the later ones too.
 */
#include "synth.h"

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <stdexcept>

extern char** environ;

namespace artbuild {
namespace {

constexpr double kTau = 2 * std::numbers::pi;

// A fixed-seed generator, so every build makes the same sounds.
class Noise {
 public:
  // The seed must not be zero: shifts and xors of zero give zero, and the generator would stay
  // there.
  explicit Noise(uint32_t seed) : state_(seed) {}
  double Next() {  // uniform in -1..1
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ / 2147483647.5 - 1.0;
  }
  // Maps -1..1 onto lo..hi: a Next() of 0 between 0.6 and 1.0 gives 0.8.
  double Between(double lo, double hi) { return lo + (Next() + 1) * 0.5 * (hi - lo); }

 private:
  uint32_t state_;
};

// Band-pass biquad (constant peak gain) whose centre may move from sample to sample.
class BandPass {
 public:
  BandPass(double rate, double q) : rate_(rate), q_(q) {}
  double Step(double in, double centre) {
    // The coefficients are recomputed for each sample while the history is kept, which lets the
    // centre glide. The centre must stay below half the sample rate. This filter's b1 is zero, so
    // x1_ does not appear in the sum.
    const double w = kTau * centre / rate_, alpha = std::sin(w) / (2 * q_), a0 = 1 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
    const double out = b0 * in + b2 * x2_ - a1 * y1_ - a2 * y2_;
    x2_ = x1_;
    x1_ = in;
    y2_ = y1_;
    y1_ = out;
    return out;
  }

 private:
  double rate_, q_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

void Resize(Clip& clip, double seconds) {
  // Only ever lengthens the clip, so a sound that ends early cannot cut off one already mixed in.
  clip.samples.resize(std::max(clip.samples.size(), static_cast<size_t>(seconds * clip.rate)), 0.f);
}

// One card hitting the table: a short band of paper noise and a soft low knock.
void AddFlick(Clip& clip, double start, double gain, double centre, Noise& noise) {
  const double length = 0.07;
  Resize(clip, start + length);
  BandPass paper(clip.rate, 0.9), body(clip.rate, 1.2);
  const size_t first = static_cast<size_t>(start * clip.rate);
  for (size_t i = 0; i < static_cast<size_t>(length * clip.rate); ++i) {
    const double t = static_cast<double>(i) / clip.rate;
    // Starts at 0 and rises within a few milliseconds, so the onset does not click; by 70 ms the
    // decay has reached about 0.002.
    const double envelope = (1 - std::exp(-t / 0.0012)) * std::exp(-t / 0.011);
    const double n = noise.Next();
    const double knock = std::sin(kTau * 150 * t) * std::exp(-t / 0.018);
    const double v = paper.Step(n, centre) * 1.6 + body.Step(n, 700) * 0.6 + knock * 0.25;
    clip.samples[first + i] += static_cast<float>(gain * envelope * v);
  }
}

// A card drawn across cloth: noise whose band rises while it swells and fades.
void AddSlide(Clip& clip, double start, double length, double gain, Noise& noise) {
  Resize(clip, start + length);
  BandPass band(clip.rate, 1.4);
  const size_t first = static_cast<size_t>(start * clip.rate);
  for (size_t i = 0; i < static_cast<size_t>(length * clip.rate); ++i) {
    const double u = static_cast<double>(i) / (length * clip.rate);
    // The exponent moves the peak forward: pow(u, 0.7) reaches 0.5 at u of about 0.37, so the
    // swell is shorter than the fade.
    const double envelope = std::sin(std::numbers::pi * std::pow(u, 0.7));
    clip.samples[first + i] += static_cast<float>(gain * envelope * envelope * band.Step(noise.Next(), 1800 + 2600 * u));
  }
}

// A mellow note with a slight downward bend, like a soft wooden knock.
void AddTone(Clip& clip, double start, double length, double freq, double gain) {
  Resize(clip, start + length);
  const size_t first = static_cast<size_t>(start * clip.rate);
  double phase = 0;
  for (size_t i = 0; i < static_cast<size_t>(length * clip.rate); ++i) {
    const double t = static_cast<double>(i) / clip.rate;
    // The phase is accumulated because the frequency changes with t: a 392 Hz note ends near 368
    // Hz, 6 percent lower, without jumps in the wave.
    phase += kTau * freq * (1 - 0.06 * t / length) / clip.rate;
    const double release = std::min(1.0, (length - t) / 0.012);  // no click at the cut
    const double envelope = (1 - std::exp(-t / 0.004)) * std::exp(-t / (length * 0.35)) * release;
    const double v = std::sin(phase) + 0.35 * std::sin(2 * phase) * std::exp(-t / 0.03) + 0.12 * std::sin(3 * phase);
    clip.samples[first + i] += static_cast<float>(gain * envelope * v);
  }
}

void Normalize(Clip& clip, double peak) {
  float top = 0;
  for (float s : clip.samples) top = std::max(top, std::abs(s));
  // A silent or empty clip is left alone, which avoids dividing by zero.
  if (top <= 0) return;
  const float scale = static_cast<float>(peak / top);
  for (float& s : clip.samples) s *= scale;
  const size_t fade = std::min<size_t>(clip.samples.size(), clip.rate / 200);  // 5 ms against clicks
  for (size_t i = 0; i < fade; ++i) clip.samples[clip.samples.size() - 1 - i] *= static_cast<float>(i) / fade;
}

Clip Deal() {
  Clip clip;
  Noise noise(0x5eed1);
  for (int card = 0; card < 30; ++card) {
    // Starts are about 43 ms apart while a flick lasts 70 ms, so neighbours overlap. The 0.01
    // offset exceeds the 0.006 jitter, which keeps the first start positive.
    const double t = 0.01 + card * 0.043 + noise.Between(-0.006, 0.006);
    AddFlick(clip, t, noise.Between(0.6, 1.0), noise.Between(2300, 3600), noise);
  }
  // Appends 50 ms of silence, so the fade in Normalize does not touch the last flick.
  Resize(clip, clip.samples.size() / static_cast<double>(clip.rate) + 0.05);
  Normalize(clip, 0.7);
  return clip;
}

// A tap's answer: the snap comes first, so the sound is heard the moment it starts, and a short
// slide trails it as the run settles.
Clip Card() {
  Clip clip;
  Noise noise(0xc4a2d);
  AddFlick(clip, 0.0, 1.0, 3000, noise);
  AddSlide(clip, 0.008, 0.07, 0.3, noise);
  AddFlick(clip, 0.07, 0.35, 2400, noise);
  Resize(clip, 0.16);
  Normalize(clip, 0.8);
  return clip;
}

Clip Error() {
  Clip clip;
  AddTone(clip, 0.0, 0.13, 392.0, 1.0);
  // Begins 20 ms before the first note ends, so the two join without a gap.
  AddTone(clip, 0.11, 0.22, 293.7, 0.9);
  Resize(clip, 0.36);
  Normalize(clip, 0.55);
  return clip;
}

// Runs a program found through PATH and waits for it. No shell is involved, so spaces in file
// names need no quoting. A non-zero exit status or death by a signal throws.
void Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) throw std::runtime_error(fmt::format("cannot run {} (is it installed?)", args[0]));
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(fmt::format("{} failed", args[0]));
}

// Writes the low byte first whatever the host's byte order: 0x0102 in 2 bytes becomes 02 01.
void PutLE(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

Clip Synthesize(const std::string& recipe) {
  if (recipe == "deal") return Deal();
  if (recipe == "card") return Card();
  if (recipe == "error") return Error();
  throw std::runtime_error(fmt::format("unknown sound recipe \"{}\"", recipe));
}

void WriteWav(const Clip& clip, const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::binary);
  if (!out) throw std::runtime_error(fmt::format("cannot write {}", file.string()));
  const uint32_t data_bytes = static_cast<uint32_t>(clip.samples.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own 8-byte chunk header: 4 for "WAVE", 24 for the format chunk
  // and 8 for the data header make 36.
  PutLE(out, 36 + data_bytes, 4);
  out.write("WAVEfmt ", 8);
  PutLE(out, 16, 4);
  PutLE(out, 1, 2);  // PCM
  PutLE(out, 1, 2);  // mono
  PutLE(out, clip.rate, 4);
  PutLE(out, clip.rate * 2, 4);
  PutLE(out, 2, 2);
  PutLE(out, 16, 2);
  out.write("data", 4);
  PutLE(out, data_bytes, 4);
  for (float s : clip.samples) {
    // Clamping first makes values outside -1..1 saturate instead of wrapping in the 16-bit cast.
    const long v = std::lround(std::clamp(s, -1.f, 1.f) * 32767);
    PutLE(out, static_cast<uint16_t>(static_cast<int16_t>(v)), 2);
  }
  if (!out) throw std::runtime_error(fmt::format("cannot write {}", file.string()));
}

void WriteSound(const Clip& clip, const std::filesystem::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".wav") return WriteWav(clip, file);
  // The full name is kept, so deal.ogg and deal.mp3 get different temporary files.
  const std::filesystem::path wav = file.string() + ".tmp.wav";
  WriteWav(clip, wav);
  try {
    if (ext == ".ogg") {
      Run({"oggenc", "--quiet", "-q", "5", "-o", file.string(), wav.string()});
    } else if (ext == ".mp3") {
      Run({"lame", "--quiet", "-b", "128", wav.string(), file.string()});
    } else {
      throw std::runtime_error(fmt::format("{}: unknown sound format", file.string()));
    }
  } catch (...) {
    // The temporary WAV is removed on failure too, before the original exception goes on to the
    // caller.
    std::filesystem::remove(wav);
    throw;
  }
  std::filesystem::remove(wav);
}

}  // namespace artbuild
