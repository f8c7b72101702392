// The catalogue's inputs: every archive of the built asset folder loads whole and without a
// complaint, as the game opens them, and the backgrounds the catalogue fills from archives that
// hold one picture, a decoy picture, or not the picture it needs.
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/log.h"
#include "fake_services.h"
#include "res/resouces_manager.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

std::string Lines(const eng::LogCapture& log) {
  std::string all;
  for (const auto& line : log.lines()) all += "\n  " + line;
  return all;
}

std::vector<std::string> ArchiveNames(const fs::path& bundle) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(bundle))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Loads one manifest entry as the game would and checks it gave something usable.
void ExpectLoads(eng::Archive& archive, const eng::AssetInfo& info, std::set<std::string>& cellNames) {
  SCOPED_TRACE(info.name);
  switch (info.type) {
    case eng::AssetType::Sprite: {
      const eng::SpritePtr sprite = archive.Sprite(info.name);
      ASSERT_NE(sprite, nullptr);
      EXPECT_TRUE(sprite->texture && sprite->rect.w > 0 && sprite->rect.h > 0);
      break;
    }
    case eng::AssetType::Atlas: {
      const auto& cells = archive.LoadAtlas(info.name);
      EXPECT_FALSE(cells.empty());
      for (const auto& cell : cells) {
        EXPECT_TRUE(cell->texture && cell->rect.w > 0 && cell->rect.h > 0) << cell->name;
        // A bare reference finds the first cell of the name: a second one could never be drawn.
        EXPECT_TRUE(cellNames.insert(cell->name).second) << "cell '" << cell->name << "' named twice";
      }
      break;
    }
    case eng::AssetType::Template:
      EXPECT_NE(archive.LoadTemplate(info.name), nullptr);
      break;
    case eng::AssetType::Audio: {
      const auto path = archive.AudioPath(info.name);
      ASSERT_TRUE(path.has_value());
      EXPECT_TRUE(fs::is_regular_file(*path) && fs::file_size(*path) > 0) << *path;
      break;
    }
    case eng::AssetType::Font:
      EXPECT_TRUE(fs::is_regular_file(info.file) && fs::file_size(info.file) > 0) << info.file;
      break;
  }
}

// Every entry of every manifest: a refused entry, a name listed twice, a picture that does not
// decode, an atlas cell off its sheet or a template sprite that resolves nowhere is logged by the
// loader, so the whole walk must stay silent.
TEST(BuiltAssetArchives, EveryManifestEntryLoadsWithoutComplaint) {
  const fs::path bundle = testing_support::BuiltAssets() / "Bundle";
  ASSERT_TRUE(fs::is_directory(bundle)) << bundle;
  testing_support::Harness h;
  eng::Assets assets(testing_support::BuiltAssets(), h.app().sdl_renderer());
  // Templates are loaded with the shared panel resources open, as the catalogue loads them.
  ASSERT_NE(assets.Open("panelres"), nullptr);

  const std::vector<std::string> names = ArchiveNames(bundle);
  // The walk must at least reach every archive the catalogue opens.
  for (const char* needed : {"bg0", "bg1", "bg2", "bg3", "bg4", "cardback", "cardbackrim", "cardfront0", "cardfront1",
                             "panelres", "sound"})
    EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    eng::LogCapture log;
    eng::Archive* archive = assets.Open(name);
    ASSERT_NE(archive, nullptr);
    EXPECT_FALSE(archive->assets().empty());
    std::set<std::string> cellNames;
    for (const eng::AssetInfo& info : archive->assets()) ExpectLoads(*archive, info, cellNames);
    EXPECT_TRUE(log.lines().empty()) << Lines(log);
    if (name != "panelres") assets.Release(name);
  }
}

void SavePicture(const fs::path& file, int w, int h, Uint8 red) {
  eng::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, red, 40, 90, 255));
  ASSERT_EQ(IMG_SavePNG(s.get(), file.c_str()), 0) << IMG_GetError();
}

// Background archives written for the case: a sprite entry is a 6 × 10 picture.
class ResoucesManagerBackgroundArchiveTest : public ::testing::Test {
 protected:
  void Archive(const std::string& name, const std::vector<std::string>& sprites) {
    const fs::path dir = h.temp() / "Bundle" / name;
    fs::create_directories(dir);
    std::string manifest = R"({ "assets": [)";
    for (size_t i = 0; i < sprites.size(); ++i) {
      SavePicture(dir / (sprites[i] + ".png"), 6, 10, static_cast<Uint8>(20 * i));
      manifest += std::string(i ? ", " : " ") + R"({ "name": ")" + sprites[i] + R"(", "type": "sprite", "file": ")" +
                  sprites[i] + R"(.png" })";
    }
    std::ofstream(dir / "manifest.json") << manifest << " ] }";
  }

  testing_support::Harness h;
  eng::Assets assets{h.temp(), h.app().sdl_renderer()};
  fakes::ManualLayout layout;
  ResoucesManager res{assets, &layout};
};

TEST_F(ResoucesManagerBackgroundArchiveTest, OnePictureServesBothOrientationsAndOnlyTheNamedPictureIsTaken) {
  Archive("bg1", {"bg1"});
  Archive("bg2", {"pattern", "bg2_landscape", "bg2"});
  Archive("bg3", {"bg3_landscape"});
  struct Case {
    int index;
    const char* portrait;   // null: no picture, logged
    const char* landscape;
  };
  for (const Case c : {Case{1, "bg1", "bg1"}, Case{2, "bg2", "bg2_landscape"}, Case{3, nullptr, nullptr},
                       Case{4, nullptr, nullptr}}) {
    SCOPED_TRACE(c.index);
    eng::LogCapture log;
    layout.layout = 0;
    const eng::SpritePtr portrait = res.GetBGSprite(c.index);
    layout.layout = 3;
    const eng::SpritePtr landscape = res.GetBGSprite(c.index);
    if (!c.portrait) {
      EXPECT_EQ(portrait, nullptr);
      EXPECT_EQ(landscape, nullptr);
      EXPECT_FALSE(log.lines().empty());
      EXPECT_FALSE(res.Background(c.index)->load);
      continue;
    }
    ASSERT_TRUE(portrait && landscape);
    EXPECT_EQ(portrait->name, c.portrait);
    EXPECT_EQ(landscape->name, c.landscape);
    EXPECT_TRUE(log.lines().empty()) << Lines(log);
  }
}

}  // namespace
