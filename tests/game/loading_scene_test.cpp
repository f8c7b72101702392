// The start: the start picture is the first frame, stays over the scene built beneath it, and
// gives way to the dealt table in one frame, whether the player has own pictures and whether
// the language files can be read.
#include "flow/loading_scene.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/data_dir.h"
#include "data/data_manager.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/pref_store.h"
#include "engine/scene.h"
#include "engine/text.h"
#include "flow/game.h"
#include "flow/game_scene.h"
#include "res/resouces_manager.h"
#include "support/harness.h"
#include "support/pixels.h"
#include "text/language_manager.h"
#include "text/language_text.h"

namespace fs = std::filesystem;
using testing_support::Harness;

namespace {

// An asset folder that is the built one but for the named language files, which hold `text`.
fs::path AssetsWithLanguages(const fs::path& where, const std::vector<std::string>& damaged, const std::string& text) {
  const fs::path built = testing_support::BuiltAssets();
  fs::create_directories(where / "Language");
  for (const auto& entry : fs::directory_iterator(built))
    if (entry.path().filename() != "Language") fs::create_directory_symlink(entry.path(), where / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(built / "Language")) {
    const std::string name = entry.path().stem().string();
    if (std::find(damaged.begin(), damaged.end(), name) != damaged.end()) {
      std::ofstream(where / "Language" / entry.path().filename()) << text;
    } else {
      fs::create_symlink(entry.path(), where / "Language" / entry.path().filename());
    }
  }
  return where;
}

void WritePicture(const fs::path& file, Uint8 r, Uint8 g, Uint8 b) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 120, 180, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
  ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
  SDL_FreeSurface(s);
}

// Pixels of rows [top, bottom) that are the title's gold.
int GoldPixels(SDL_Surface* frame, int top, int bottom) {
  int gold = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < frame->w; ++x) {
      const SDL_Color c = testing_support::PixelAt(frame, x, y);
      gold += c.r > 180 && c.g > 120 && c.r > c.b + 80;
    }
  return gold;
}

// The start as main() runs it: the start picture and one frame, then the game scene.
class Start {
 public:
  Start(Harness& h, const fs::path& assetsDir, std::string language) : h_(h) {
    std::string error;
    data = OpenDataDir((h.temp() / "data").string(), error);
    DataManager::UseStore(data ? data->store.get() : nullptr);
    assets = std::make_unique<eng::Assets>(assetsDir, h.app().sdl_renderer());
    loading = LoadingScene::Create(h.app().scene().root(), *assets);
    picture = eng::Handle<eng::Node>(loading->picture());
    h.Frames(1);
    const fs::path shot = h.temp() / "first-frame.png";
    if (h.app().Screenshot(shot)) firstFrame.reset(IMG_Load(shot.string().c_str()));
    scene = std::make_unique<GameScene>(h.app(), *assets, DataManager::Instance(), nullptr,
                                        GameSceneOptions{language, h.temp() / "data" / "files", nullptr, picture.Get()});
  }
  ~Start() {
    h_.app().scene().BroadcastQuit();
    scene.reset();
    DataManager::UseStore(nullptr);
  }
  // Frames, one at a time, until the start picture is gone; the frames it took.
  int FramesUntilTheSwitch(bool& tableDealtInThatFrame) {
    int n = 0;
    while (picture.Get() && n < 1000) {
      EXPECT_FALSE(scene->game().Playing()) << "the table shows only once the picture is gone";
      h_.Frames(1);
      ++n;
    }
    tableDealtInThatFrame = scene->game().Playing();
    return n;
  }

  std::optional<OpenedDataDir> data;
  std::unique_ptr<eng::Assets> assets;
  LoadingScene* loading = nullptr;
  eng::Handle<eng::Node> picture;
  eng::SurfacePtr firstFrame;
  std::unique_ptr<GameScene> scene;

 private:
  Harness& h_;
};

TEST(LoadingScene, TheStartPictureIsTheFirstFrameAndGivesWayToTheTableInOneFrame) {
  struct Case {
    const char* name;
    bool ownPictures;
    std::vector<std::string> damaged;
    std::string language;
    MySystemLanguage loaded;
    bool keysShown;
  };
  const std::vector<Case> cases = {
      {"first start", false, {}, "fr", MySystemLanguage::French, false},
      {"own background and card back", true, {}, "fr", MySystemLanguage::French, false},
      {"the system language's file is damaged", false, {"French"}, "fr", MySystemLanguage::English, false},
      {"no language file can be read", false, {"French", "English"}, "fr", MySystemLanguage::English, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    const fs::path assets = AssetsWithLanguages(h.temp() / "assets", c.damaged, "{\"开始\": \"truncated");
    if (c.ownPictures) {
      fs::create_directories(h.temp() / "data" / "files");
      WritePicture(h.temp() / "data" / "files" / "userdefined-background", 200, 40, 40);
      WritePicture(h.temp() / "data" / "files" / "userdefined_backcard", 40, 40, 200);
    }
    eng::LogCapture log;
    Start start(h, assets, c.language);
    ASSERT_NE(start.firstFrame, nullptr);
    // The picture's gold title lies across the lower part of the first frame.
    EXPECT_GT(GoldPixels(start.firstFrame.get(), 720, 780), 500) << "the start picture's title";
    const int backgrounds = ResoucesManager::Instance()->BgSpritesCount();
    const int backs = ResoucesManager::Instance()->CardBackCount();

    bool dealt = false;
    const int frames = start.FramesUntilTheSwitch(dealt);
    EXPECT_TRUE(dealt) << "the switch and the table's first frame are one frame";
    EXPECT_LT(frames, 60) << "nothing waited for a table that cannot come";
    EXPECT_EQ(ResoucesManager::Instance()->BgSpritesCount(), backgrounds + (c.ownPictures ? 1 : 0));
    EXPECT_EQ(ResoucesManager::Instance()->CardBackCount(), backs + (c.ownPictures ? 1 : 0));
    EXPECT_FALSE(log.Contains("LoadImage>>>"));

    LanguageManager* language = LanguageManager::Instance();
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->GaveUp(), c.keysShown);
    if (!c.keysShown) {
      EXPECT_EQ(language->LoadedLanguage(), c.loaded);
    }
    for (const std::string& name : c.damaged) EXPECT_TRUE(log.Contains("/Language/" + name + ".json")) << name;
    h.Frames(60);
    // A bound text of the tutorial that opened: the key itself when no table could be read.
    bool sawBoundText = false;
    eng::Node& root = h.app().scene().root();
    std::vector<eng::Node*> stack{&root};
    while (!stack.empty() && !sawBoundText) {
      eng::Node* n = stack.back();
      stack.pop_back();
      for (const auto& child : n->children()) stack.push_back(child.get());
      auto* bound = n->GetComponent<LanguageText>();
      auto* text = n->GetComponent<eng::Text>();
      if (!bound || !text || bound->key().empty() || !n->ActiveInHierarchy()) continue;
      sawBoundText = true;
      if (c.keysShown) EXPECT_EQ(text->text(), bound->key());
      else EXPECT_NE(text->text(), bound->key());
      EXPECT_FALSE(text->text().empty()) << bound->key();
    }
    EXPECT_TRUE(sawBoundText);
  }
}

TEST(LoadingScene, ThePictureCoversTheScreenCroppedOnOneAxis) {
  struct Case {
    int w, h;
    eng::Vec2 size;
  };
  for (const Case& c : {Case{1080, 2400, {1350, 2400}}, Case{1536, 2048, {1536, 1536 * 1920.0f / 1080}},
                        Case{540, 960, {540, 960}}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Harness h(c.w, c.h);
    eng::Assets assets(testing_support::BuiltAssets(), h.app().sdl_renderer());
    LoadingScene* loading = LoadingScene::Create(h.app().scene().root(), assets);
    h.Frames(1);
    EXPECT_NEAR(loading->picture()->size().x, c.size.x, 0.5f);
    EXPECT_NEAR(loading->picture()->size().y, c.size.y, 0.5f);
    h.app().Resize(c.h, c.w);
    h.Frames(1);
    EXPECT_GE(loading->picture()->size().x, static_cast<float>(c.h) - 0.5f) << "a resized screen stays covered";
    EXPECT_GE(loading->picture()->size().y, static_cast<float>(c.w) - 0.5f);
  }
}

// Either shape of screen shows the whole title: the wide composition on a landscape screen, the
// tall one on a portrait screen, each only cropped where the art has room to spare.
TEST(LoadingScene, TheTitleStaysInViewOnEveryShapeOfScreen) {
  struct Case {
    int w, h;
    bool landscape;
  };
  for (const Case& c : {Case{1920, 1080, true}, Case{1280, 720, true}, Case{1024, 768, true}, Case{540, 960, false},
                        Case{1080, 1920, false}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Harness h(c.w, c.h);
    eng::Assets assets(testing_support::BuiltAssets(), h.app().sdl_renderer());
    LoadingScene* loading = LoadingScene::Create(h.app().scene().root(), assets);
    h.Frames(1);
    EXPECT_EQ(loading->landscape(), c.landscape);
    const fs::path shot = h.temp() / "start.png";
    ASSERT_TRUE(h.app().Screenshot(shot));
    eng::SurfacePtr frame(IMG_Load(shot.string().c_str()));
    ASSERT_NE(frame, nullptr);
    // The title's gold: the name is on screen, not cropped away.
    const int gold = GoldPixels(frame.get(), 0, frame->h);
    EXPECT_GT(gold, c.w * c.h / 250) << "the title is in view";
  }
}

}  // namespace
