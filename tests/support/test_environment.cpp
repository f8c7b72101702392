// Every test binary runs headless against the built asset folder, whether started by ctest, by
// scripts/test or by hand; variables already set win.
#include <cstdlib>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("MARROWFIN_ASSETS", MARROWFIN_TEST_ASSETS, 0);
    setenv("MARROWFIN_BINARY", MARROWFIN_TEST_BINARY, 0);
    setenv("MARROWFIN_SOURCE", MARROWFIN_TEST_SOURCE, 0);
  }
};

const TestEnvironment kEnvironment;

}  // namespace
