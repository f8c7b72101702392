#pragma once
// What every harness shares: the input as text, a quiet log and a loud failed check.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// Refused input is logged on every run; writing millions of lines would only slow the fuzzer.
// Messages are still composed, so the logging path itself is exercised.
inline void QuietLog() {
  SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
}

// A broken promise of the reader under test: libFuzzer saves the input that broke it.
inline void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz
