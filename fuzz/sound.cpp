// A sound file as the audio layer loads it: any bytes decode into whole stereo frames of at most
// the longest sound allowed, or are refused with a reason, without fault.
#include "engine/sound_decode.h"
#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int kRate = 44100;
  std::string error;
  const auto samples = eng::DecodeSound({data, size}, kRate, error);
  if (!samples) {
    fuzz::Check(!error.empty(), "a refusal without a reason");
    return 0;
  }
  fuzz::Check(!samples->empty() && samples->size() % 2 == 0, "not whole stereo frames");
  // The limit is checked in the source's rate; converted, it may round up by a frame or so.
  fuzz::Check(samples->size() / 2 <= static_cast<size_t>(eng::kMaxSoundSeconds + 1) * kRate, "longer than allowed");
  return 0;
}
