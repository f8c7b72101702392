// The real game's own pictures through its scripted mode: pictures dropped on the window while
// the theme panel is open are taken, and chosen again at the next start.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/surface.h"
#include "game_script_run.h"
#include "support/harness.h"

namespace {

using nlohmann::json;

std::vector<json> RunGame(const std::filesystem::path& dataDir, const std::string& script) {
  return RunGameScript(dataDir, script, "");
}

// The ".jpg" extension alone selects JPEG at quality 90, and anything else is written as PNG. A
// failed ASSERT returns from this helper only, so the calling test carries on without its picture.
void Picture(const std::filesystem::path& file, int w, int h) {
  eng::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 200, 90, 30, 255));
  const bool jpeg = file.extension() == ".jpg";
  ASSERT_EQ(jpeg ? IMG_SaveJPG(s.get(), file.c_str(), 90) : IMG_SavePNG(s.get(), file.c_str()), 0);
}

}  // namespace

TEST(ThemeScript, DroppedPicturesBecomeTheOwnBackgroundAndBackAndStayChosen) {
  testing_support::TempDir tmp;
  const auto data = tmp.path() / "data";
  // The leading dash, the spaces and the accented letter must all come through the script, where
  // the path stands unquoted on the drop line.
  const auto wide = tmp.path() / "-a wide photo é.jpg";
  const auto tall = tmp.path() / "tall photo.png";
  Picture(wide, 1200, 700);
  Picture(tall, 500, 800);
  // The first drop comes before menu2 is pressed and the second after it, so one picture sets
  // "background" and the other "back".
  const auto out = RunGame(data, "frames 60\nbutton CloseButton\nframes 30\nbutton theme\nframes 40\ndrop " + wide.string() +
                                 "\nframes 5\nbutton menu2\nframes 10\ndrop " + tall.string() + "\nframes 5\nstate\nquit\n");
  ASSERT_FALSE(out.empty());
  const json& theme = out.back()["theme"];
  EXPECT_EQ(theme["background"], 5);
  EXPECT_EQ(theme["back"], 7);
  EXPECT_TRUE(std::filesystem::exists(data / "files" / "userdefined-background"));
  EXPECT_TRUE(std::filesystem::exists(data / "files" / "userdefined_backcard"));

  // This run shares the data folder but drops nothing, so an equal theme has to come from what the
  // first run stored there.
  const auto again = RunGame(data, "frames 120\nstate\nquit\n");
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again.back()["theme"], theme);
}
