#pragma once
// Runs the game binary (MARROWFIN_BINARY) headless at 540x960 over a script and answers the JSON
// lines it printed, for the end-to-end tests; `options` go on its command line as they stand.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

inline std::vector<nlohmann::json> RunGameScript(const std::filesystem::path& dataDir, const std::string& script,
                                                 const std::string& options = "") {
  const auto file = dataDir.parent_path() / "script.txt";
  std::ofstream(file) << script;
  const std::string cmd = std::string(std::getenv("MARROWFIN_BINARY")) + " --headless --size 540x960 " + options +
                          " --data-dir '" + dataDir.string() + "' --script '" + file.string() + "' 2>/dev/null";
  std::vector<nlohmann::json> out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[1 << 16];
  std::string line;
  while (fgets(buf, sizeof buf, p)) {
    line += buf;
    if (!line.empty() && line.back() == '\n') {
      out.push_back(nlohmann::json::parse(line, nullptr, false));
      line.clear();
    }
  }
  pclose(p);
  return out;
}
