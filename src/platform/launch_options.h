#pragma once
// The command line of the game binary.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct LaunchOptions {
  bool headless = false;
  int width = 540, height = 960;
  bool size_given = false;          // --size was on the command line (else a window takes its last size)
  std::optional<long> frames;       // run this many frames, then quit
  std::string screenshot;           // write the last frame here
  std::string assets_dir;           // the read-only asset folder
  std::string data_dir;             // the store and the private files folder
  std::optional<unsigned> seed;     // seeds the random generator (tests, scripted runs)
  std::optional<uint32_t> deal;     // the first new deal is the deal of this number
  std::string script;               // scripted mode: command file, "-" for standard input
  std::string language;             // CODE or CODE_COUNTRY, overrides the process locale
};

struct ParsedOptions {
  std::optional<LaunchOptions> options;  // empty when the command line was refused
  std::string error;                     // why it was refused
  bool help = false;
  bool version = false;
};

ParsedOptions ParseLaunchOptions(const std::vector<std::string>& args);
// The two usage lines, printed after a refused command line.
std::string LaunchUsage();
// The whole help of --help: what the game is, every option, the keys and where things live.
std::string LaunchHelp();
// "marrowfin VERSION" for --version.
std::string LaunchVersion();
