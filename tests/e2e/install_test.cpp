// `cmake --install` into a temporary prefix lays out a desktop application that the desktop's
// own validators accept, with icons of the sizes their folders promise, and the installed
// program finds its assets from where it was installed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/harness.h"

namespace fs = std::filesystem;

namespace {

// code stays -1 unless the command exited by itself, so a failed popen or a death by signal can't
// pass for exit code 0.
struct Ran {
  std::string out;
  int code = -1;
};

// Runs cmd through the shell, so callers put single quotes around their paths. Standard error is
// folded into out, which lets a failed check print the tool's own complaint.
Ran Shell(const std::string& cmd) {
  Ran r;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Width and height from a PNG's header, or {0, 0}.
std::array<uint32_t, 2> PngSize(const fs::path& file) {
  // A PNG opens with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type, so
  // the width starts at byte 16 and the height at byte 20.
  std::ifstream in(file, std::ios::binary);
  unsigned char h[24] = {};
  // A missing or short file ends here, and {0, 0} equals none of the sizes the icon test expects.
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return {0, 0};
  // Big-endian: bytes 0, 0, 2, 0 give 2 << 8 = 512. Each byte is widened to uint32_t before its
  // shift, as a plain unsigned char would be promoted to signed int.
  const auto be = [&](int at) { return uint32_t{h[at]} << 24 | uint32_t{h[at + 1]} << 16 | uint32_t{h[at + 2]} << 8 | h[at + 3]; };
  return {be(16), be(20)};
}

// One install serves all the tests of the suite, so a test must leave the installed files as it
// found them.
class Install : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new testing_support::TempDir;
    const Ran installed = Shell(std::string("'") + MARROWFIN_CMAKE + "' --install '" + MARROWFIN_BUILD_DIR + "' --prefix '" +
                              prefix().string() + "'");
    ASSERT_EQ(installed.code, 0) << installed.out;
  }
  static void TearDownTestSuite() {
    delete prefix_;
    prefix_ = nullptr;
  }
  // Valid only between SetUpTestSuite and TearDownTestSuite, since it dereferences prefix_.
  static const fs::path& prefix() { return prefix_->path(); }
  static inline testing_support::TempDir* prefix_ = nullptr;
  static constexpr const char* kId = "org.marrowfin.Spider";
};

TEST_F(Install, TheDesktopFilesValidateAndTheIconsHaveTheirSizes) {
  const fs::path share = prefix() / "share";
  struct Check {
    std::string tool;
    fs::path file;
  };
  // The tool goes to the shell unquoted so that its options split into words. A tool that isn't
  // installed makes the shell exit with 127, which fails the test.
  for (const Check& c : {Check{"desktop-file-validate", share / "applications" / (std::string(kId) + ".desktop")},
                         Check{"appstreamcli validate --no-net --explain", share / "metainfo" / (std::string(kId) + ".metainfo.xml")}}) {
    SCOPED_TRACE(c.file.string());
    ASSERT_TRUE(fs::exists(c.file));
    const Ran v = Shell(c.tool + " '" + c.file.string() + "'");
    EXPECT_EQ(v.code, 0) << v.out;
    // The printed marks are checked as well as the exit code, so a finding reported with exit code
    // 0 still fails.
    EXPECT_EQ(v.out.find("E:"), std::string::npos) << v.out;
    EXPECT_EQ(v.out.find("W:"), std::string::npos) << v.out;
  }
  EXPECT_TRUE(fs::exists(share / "icons" / "hicolor" / "scalable" / "apps" / (std::string(kId) + ".svg")));
  for (uint32_t size : {16u, 32u, 48u, 64u, 128u, 256u, 512u}) {
    const std::string dir = std::to_string(size) + "x" + std::to_string(size);
    const fs::path icon = share / "icons" / "hicolor" / dir / "apps" / (std::string(kId) + ".png");
    EXPECT_EQ(PngSize(icon), (std::array<uint32_t, 2>{size, size})) << icon;
  }
}

TEST_F(Install, TheInstalledProgramAnswersAndFindsItsAssets) {
  const fs::path program = prefix() / "bin" / "marrowfin";
  ASSERT_TRUE(fs::exists(program));
  const Ran version = Shell("'" + program.string() + "' --version");
  EXPECT_EQ(version.code, 0);
  // rfind from position 0 matches only at the very start, so any output ahead of the name fails,
  // even on standard error.
  EXPECT_EQ(version.out.rfind("marrowfin ", 0), 0u) << version.out;
  const Ran help = Shell("'" + program.string() + "' --help");
  EXPECT_EQ(help.code, 0);
  for (const char* mention : {"--version", "--data-dir", "F3"}) EXPECT_NE(help.out.find(mention), std::string::npos) << mention;

  EXPECT_TRUE(fs::exists(prefix() / "share" / "marrowfin" / "assets" / "Language" / "English.json"));
  // No asset folder given: the program takes the one installed beside it.
  const Ran played = Shell("env -u MARROWFIN_ASSETS '" + program.string() + "' --headless --frames 5 --data-dir '" +
                         (prefix() / "data").string() + "'");
  EXPECT_EQ(played.code, 0) << played.out;
  EXPECT_NE(played.out.find("start picture shown"), std::string::npos) << played.out;
}

}  // namespace
