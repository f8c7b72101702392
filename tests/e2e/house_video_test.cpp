// The rewarded house video through the real binary's scripted mode: watched to the end it grants
// the reward, closed early (here with the back key, which the game beneath never sees) it grants
// nothing; its countdown is in the state.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/harness.h"

namespace {

using nlohmann::json;

std::vector<json> Answers(const std::filesystem::path& dir, const std::string& script) {
  const auto file = dir / "script.txt";
  std::ofstream(file) << script;
  const std::string cmd = std::string(std::getenv("MARROWFIN_BINARY")) + " --headless --size 540x960 --data-dir " +
                          (dir / "data").string() + " --script " + file.string() + " 2>/dev/null";
  std::vector<json> out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[1 << 16];
  std::string line;
  while (fgets(buf, sizeof buf, p)) {
    line += buf;
    if (line.back() != '\n') continue;
    const json j = json::parse(line, nullptr, false);
    // Only the state lines and errors matter here.
    if (j.is_object() && (j.contains("ads") || j.contains("error"))) out.push_back(j);
    line.clear();
  }
  pclose(p);
  return out;
}

TEST(HouseVideo, WatchedToTheEndGrantsTheRewardAndClosedEarlyGrantsNothing) {
  testing_support::TempDir tmp;
  const auto out = Answers(tmp.path(),
                           "frames 60\nbutton CloseButton\nframes 30\n"
                           "video\nframes 30\nstate\nframes 300\nstate\nbutton CloseButton\nframes 2\nstate\n"
                           "video\nframes 150\nstate\nkey back\nframes 400\nstate\nquit\n");
  ASSERT_EQ(out.size(), 5u) << (out.empty() ? json() : out.back()).dump();
  struct Expect {
    bool video;
    int secondsLeft, rewards, dismissals;
  };
  const Expect expected[] = {{true, 5, 0, 0}, {true, 0, 1, 0}, {false, 0, 1, 1}, {true, 3, 1, 1}, {false, 0, 1, 2}};
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i]["ads"]["video"], expected[i].video) << i;
    EXPECT_EQ(out[i]["ads"]["videoSecondsLeft"], expected[i].secondsLeft) << i;
    EXPECT_EQ(out[i]["ads"]["interstitial"], false) << i;
    EXPECT_EQ(out[i]["scriptVideo"]["rewards"], expected[i].rewards) << i;
    EXPECT_EQ(out[i]["scriptVideo"]["dismissals"], expected[i].dismissals) << i;
  }
  EXPECT_TRUE(out.back()["panelStack"].empty()) << "the back key did not reach the game: no quit question";
}

}  // namespace
