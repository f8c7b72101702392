// artbuild <artdir> <outBundleDir>: renders the artwork sources into the game's asset archives.
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <exception>

#include "archives.h"

// Times one BuildArchives call and turns its outcome into an exit code: 0 with a summary line on
// stdout, 1 when a std::exception escapes, with its message on stderr, and 2 when there are not
// exactly two arguments.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: artbuild <artdir> <outBundleDir>\n", stderr);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  try {
    const artbuild::BuildCounts counts = artbuild::BuildArchives(argv[1], argv[2]);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    fmt::print("artbuild: {} archives, {} pictures, {} sounds in {:.2f} s\n", counts.archives, counts.pictures,
               counts.sounds, took.count());
    return 0;
  } catch (const std::exception& e) {
    fmt::print(stderr, "artbuild: {}\n", e.what());
    return 1;
  }
}
