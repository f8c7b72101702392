// Own pictures as they are taken: scaled to what the screen needs, thumbnails of the centred
// card-shaped part, stored by a rename that a kill at any moment cannot leave half done.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "res/picture_scale.h"
#include "res/user_picture.h"
#include "res/user_picture_import.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
};

// Three upright bands: red, green, blue from left to right.
eng::SurfacePtr Bands(int w, int h) {
  eng::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto* q = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      const int band = x * 3 / w;
      q[0] = band == 0 ? 255 : 0, q[1] = band == 1 ? 255 : 0, q[2] = band == 2 ? 255 : 0, q[3] = 255;
    }
  return s;
}

Rgb At(const SDL_Surface& s, int x, int y) {
  const auto* q = static_cast<const uint8_t*>(s.pixels) + y * s.pitch + x * 4;
  return {q[0], q[1], q[2]};
}

}  // namespace

TEST(PictureScale, ThumbnailsTakeTheCentredCardShapedPartAndScalingKeepsTheProportions) {
  // A wide picture loses its sides: the thumbnail's left edge is the green middle band.
  const auto wide = Bands(900, 300);
  const auto thumb = Tailor(*wide);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->w, kThumbnailWidth);
  EXPECT_EQ(thumb->h, kThumbnailHeight);
  EXPECT_EQ(At(*thumb, 2, 100).g, 255);
  EXPECT_EQ(At(*thumb, kThumbnailWidth - 3, 100).g, 255);
  // A tall one keeps its width: all three bands show.
  const auto tall = Bands(300, 900);
  const auto tallThumb = Tailor(*tall);
  EXPECT_EQ(At(*tallThumb, 2, 100).r, 255);
  EXPECT_EQ(At(*tallThumb, kThumbnailWidth - 3, 100).b, 255);

  struct Case {
    int w, h, shortSide, outW, outH;
  };
  for (const Case& c : {Case{4000, 3000, 1920, 2560, 1920}, Case{3000, 4000, 960, 960, 1280},
                        Case{800, 600, 1920, 800, 600}}) {
    const auto in = Bands(c.w, c.h);
    const auto out = ScaleDownToShortSide(*in, c.shortSide);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::pair(out->w, out->h), std::pair(c.outW, c.outH)) << c.w << "x" << c.h;
  }
  // A background covers the screen's longer side both ways; a card back only the frame.
  EXPECT_EQ(NeededShortSide(UserPictureKind::Background, 4000, 3000, 1920), 1920);
  EXPECT_EQ(NeededShortSide(UserPictureKind::CardBack, 4000, 3000, 1920), 515);
  EXPECT_EQ(NeededShortSide(UserPictureKind::CardBack, 3000, 4000, 1920), 387);
}

TEST(PictureScale, JpegCompletenessFollowsSegmentsAndScans) {
  testing_support::TempDir dir;
  const auto picture = Bands(64, 48);
  const fs::path file = dir.path() / "p.jpg";
  ASSERT_EQ(IMG_SaveJPG(picture.get(), file.c_str(), 90), 0);
  std::string bytes(fs::file_size(file), '\0');
  FILE* f = std::fopen(file.c_str(), "rb");
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
  const auto span = [](const std::string& s) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  EXPECT_TRUE(JpegIsComplete(span(bytes)));
  EXPECT_TRUE(JpegIsComplete(span(bytes + std::string(5000, 'v'))));  // a video after the picture
  EXPECT_FALSE(JpegIsComplete(span(bytes.substr(0, bytes.size() - 2))));
  EXPECT_FALSE(JpegIsComplete(span(bytes.substr(0, bytes.size() / 2))));
  EXPECT_FALSE(JpegIsComplete(span(bytes.substr(0, 20))));
}

TEST(UserPictureImport, APreparedPictureIsStoredWholeAndARefusedOneLeavesTheOldFile) {
  testing_support::TempDir dir;
  const fs::path source = dir.path() / "-photo with spaces é.jpg";
  ASSERT_EQ(IMG_SaveJPG(Bands(1200, 800).get(), source.c_str(), 90), 0);
  const fs::path destination = dir.path() / "files" / "userdefined-background";
  const PreparedUserPicture taken = PrepareUserPicture(source, UserPictureKind::Background, 600, destination);
  ASSERT_TRUE(taken.ok()) << taken.error;
  EXPECT_EQ(std::pair(taken.picture->w, taken.picture->h), std::pair(900, 600));
  ASSERT_NE(taken.thumbnail, nullptr);
  const auto stored = LoadUserPicture(destination);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(std::pair(stored->w, stored->h), std::pair(900, 600));
  EXPECT_FALSE(fs::exists(PendingPicturePath(destination)));

  const fs::path broken = dir.path() / "broken.png";
  std::FILE* f = std::fopen(broken.c_str(), "wb");
  std::fputs("\x89PNG\r\n\x1a\nnot really", f);
  std::fclose(f);
  const auto before = fs::file_size(destination);
  const PreparedUserPicture refused = PrepareUserPicture(broken, UserPictureKind::Background, 600, destination);
  EXPECT_FALSE(refused.ok());
  EXPECT_FALSE(refused.error.empty());
  EXPECT_EQ(fs::file_size(destination), before);

  // A folder that cannot be written: refused, nothing left behind.
  const fs::path unwritable = dir.path() / "ro";
  fs::create_directories(unwritable);
  fs::permissions(unwritable, fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(unwritable.c_str(), W_OK) != 0) {
    std::string error;
    EXPECT_FALSE(StorePictureAtomically(*taken.picture, true, unwritable / "x", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(unwritable / "x"));
  }
  fs::permissions(unwritable, fs::perms::owner_all);
}

TEST(UserPictureImport, AKillDuringTheWriteLeavesTheOldPictureReadable) {
  testing_support::TempDir dir;
  const fs::path destination = dir.path() / "userdefined-background";
  const auto old = Bands(300, 200);
  std::string error;
  ASSERT_TRUE(StorePictureAtomically(*old, false, destination, error)) << error;
  // Large enough that its encoding takes a while: the kill lands while the new file is written.
  const auto big = Bands(4000, 3000);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string childError;
    for (;;) StorePictureAtomically(*big, false, destination, childError);
  }
  const fs::path pending = PendingPicturePath(destination);
  std::error_code ec;
  for (int i = 0; i < 100000 && !(fs::exists(pending, ec) && fs::file_size(pending, ec) > 0); ++i)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Whichever picture the file holds now, it is a whole one.
  const auto stored = LoadUserPicture(destination);
  ASSERT_NE(stored, nullptr);
  const std::pair size(stored->w, stored->h);
  EXPECT_TRUE(size == std::pair(300, 200) || size == std::pair(4000, 3000));
  // The next store replaces a left-over new file and leaves none.
  ASSERT_TRUE(StorePictureAtomically(*old, false, destination, error)) << error;
  EXPECT_FALSE(fs::exists(pending));
  EXPECT_NE(LoadUserPicture(destination), nullptr);
}
