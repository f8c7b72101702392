// The theme panel on the whole scene: the toggles matched to the catalogue, coin locks through
// the confirmation, the player's own pictures through a drop, their reload at the next start,
// and refused files leaving everything as it was.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "engine/button.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/toggle.h"
#include "core/card.h"
#include "flow/game.h"
#include "flow/game_controller.h"
#include "res/resouces_manager.h"
#include "res/ui_backgroud.h"
#include "res/user_picture.h"
#include "platform/reward_video.h"
#include "game_scene_fixture.h"
#include "ui/ui_get_coin_panel.h"
#include "ui/ui_manager.h"
#include "ui/ui_confirm_panel.h"
#include "ui/ui_message.h"
#include "ui/ui_theme_panel.h"

namespace {

namespace fs = std::filesystem;

// A picture with a different colour in each third across, so crops and scaling show.
eng::SurfacePtr Photo(int w, int h) {
  eng::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  auto* p = static_cast<uint8_t*>(s->pixels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Rows are addressed by pitch and not by w * 4, because SDL may pad them. RGBA32 puts the
      // bytes in the order red, green, blue, alpha on every platform.
      uint8_t* q = p + y * s->pitch + x * 4;
      // Integer division gives 0, 1 or 2: at w = 1600, x = 533 gives 1599 / 1600 = 0 and x = 534
      // gives 1602 / 1600 = 1.
      const int third = x * 3 / w;
      q[0] = third == 0 ? 220 : 20, q[1] = third == 1 ? 220 : 20, q[2] = third == 2 ? 220 : 20, q[3] = 255;
    }
  return s;
}

// The extension picks the format: exactly ".jpg" is written as JPEG at quality 90, anything else
// as PNG. Both SDL_image calls return 0 on success.
void Save(const eng::SurfacePtr& s, const fs::path& file) {
  const bool jpeg = file.extension() == ".jpg";
  ASSERT_EQ(jpeg ? IMG_SaveJPG(s.get(), file.c_str(), 90) : IMG_SavePNG(s.get(), file.c_str()), 0) << file;
}

// A file that cannot be opened gives an empty string and no error, so a caller that compares
// contents should first make sure that they are not empty.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is destroyed at the end of the statement, so the bytes are written out and
// the file closed before the function returns.
void WriteBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// A reward video under the test's control. Showing it only counts the call and stores the first
// callback; the test calls finish itself to end the video when it wants. The second callback is
// dropped.
class FakeVideo final : public RewardVideo {
 public:
  bool loaded = false;
  int shown = 0;
  std::function<void()> finish;
  bool IsRewardLoaded() const override { return loaded; }
  void ShowRewardVideo(std::function<void()> f, std::function<void()>) override {
    ++shown;
    finish = std::move(f);
  }
};

class ThemeScene : public GameSceneFixture {
 public:
  ThemeScene(int w = 540, int h = 960) : GameSceneFixture(w, h) {}

  // Looks the panel up on each call instead of keeping a pointer, so the helpers built on it still
  // work after Restart. It is null while the panel has not been created.
  UIThemePanel* Theme() { return dynamic_cast<UIThemePanel*>(UI().PanelIfCreated(UIPanelType::theme)); }
  void OpenTheme() {
    ASSERT_TRUE(PressAndSettle("theme"));
    ASSERT_NE(Theme(), nullptr);
  }
  fs::path Files() const { return h.temp() / "data" / "files"; }
  // Drops the file and waits, frame by frame, until the panel has taken or refused it.
  void Drop(const fs::path& file) {
    ASSERT_TRUE(host->Drop(file.string()));
    // The loop has an upper bound so that a stuck drop fails the check below instead of hanging
    // the test. The yield gives other threads a chance to run between frames.
    for (int i = 0; i < 200000 && host->DropBusy(); ++i) {
      h.Frames(1);
      std::this_thread::yield();
    }
    ASSERT_FALSE(host->DropBusy());
    h.Frames(2);
  }
  // Any prefix other than "bg" and "face" means the card backs. An index past the end gives null,
  // which LockOf passes on, but the panel itself must already exist because Theme() is used
  // unchecked.
  eng::Toggle* Item(const char* prefix, int i) {
    const auto& list = std::string(prefix) == "bg" ? Theme()->bgToggles()
                       : std::string(prefix) == "face" ? Theme()->cardFrontToggles()
                                                       : Theme()->cardBackToggles();
    return i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].Get() : nullptr;
  }
  eng::Node* LockOf(eng::Toggle* t) { return t ? t->node().Find("lockMask") : nullptr; }
  eng::Image* TableBackground() {
    eng::Node* bg = h.app().scene().root().Find("Background");
    auto* b = bg ? bg->GetComponent<UIBackgroud>() : nullptr;
    return b ? b->backGroundImage() : nullptr;
  }
  std::string Message() {
    const auto* strip = dynamic_cast<const UIMessage*>(UI().uiMessage());
    return strip ? strip->text() : "";
  }
};

}  // namespace

TEST(ThemePanel, FreshInstallShowsTheCataloguesThumbnailsTheFirstChoicesAndThePricedLocks) {
  ThemeScene s;
  s.StartPlaying();
  s.OpenTheme();
  ResoucesManager* res = ResoucesManager::Instance();
  ASSERT_EQ(s.Theme()->bgToggles().size(), 5u);
  ASSERT_EQ(s.Theme()->cardFrontToggles().size(), 2u);
  ASSERT_EQ(s.Theme()->cardBackToggles().size(), 7u);
  const auto picture = [](eng::Toggle* t) { return t->node().Find("Picture")->GetComponent<eng::Image>()->sprite(); };
  for (int i = 0; i < 5; ++i) EXPECT_EQ(picture(s.Item("bg", i)), res->BackgroundThumbnail(i)) << i;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(picture(s.Item("back", i)), res->GetCardBack(i)) << i;
  for (int i = 0; i < 2; ++i) EXPECT_EQ(picture(s.Item("face", i)), res->GetCardFront(0, 5, i)) << i;
  // Without this the comparisons above could pass with null on both sides.
  EXPECT_NE(picture(s.Item("bg", 0)), nullptr);
  struct Case {
    const char* kind;
    int index;
    int price;  // 0: free, no lock
  };
  // The priced entries are the same ones that the locked lists at the end of the test name:
  // backgrounds 1 to 3, face 1, and backs 1, 2, 3, 5 and 6.
  const Case cases[] = {{"bg", 0, 0},   {"bg", 1, 239},   {"bg", 2, 119},   {"bg", 3, 299},   {"bg", 4, 0},
                        {"face", 0, 0}, {"face", 1, 299}, {"back", 0, 0},   {"back", 1, 239}, {"back", 2, 239},
                        {"back", 3, 119}, {"back", 4, 0}, {"back", 5, 239}, {"back", 6, 119}};
  for (const Case& c : cases) {
    eng::Node* lock = s.LockOf(s.Item(c.kind, c.index));
    ASSERT_EQ(lock != nullptr, c.price > 0) << c.kind << c.index;
    if (lock) {
      EXPECT_EQ(lock->Find("Price")->GetComponent<eng::Text>()->text(), std::to_string(c.price)) << c.kind << c.index;
    }
  }
  EXPECT_TRUE(s.Item("bg", 0)->is_on());
  EXPECT_TRUE(s.Item("face", 0)->is_on());
  EXPECT_TRUE(s.Item("back", 0)->is_on());
  const auto theme = s.State()["theme"];
  EXPECT_EQ(theme["background"], 0);
  EXPECT_EQ(theme["locked"]["background"], nlohmann::json({1, 2, 3}));
  EXPECT_EQ(theme["locked"]["face"], nlohmann::json({1}));
  EXPECT_EQ(theme["locked"]["back"], nlohmann::json({1, 2, 3, 5, 6}));
}

TEST(ThemePanel, ALockIsPaidThroughTheConfirmationOrOffersAVideoOrSaysCoinsAreShort) {
  struct Case {
    const char* what;
    int coins;
    bool video;
    bool unlocked;
  };
  // Card back 3 costs 119, so the cases sit on both sides of the price: 119 coins buy it and leave
  // 0, 118 are one short, and 0 with a loaded video leads to the offer.
  for (const Case& c : {Case{"exactly enough", 119, false, true}, Case{"short, no video", 118, false, false},
                        Case{"short, a video", 0, true, false}}) {
    SCOPED_TRACE(c.what);
    // Declared before the scene, which is given its address: locals are destroyed in reverse
    // order, so the video outlives the scene.
    FakeVideo video;
    video.loaded = c.video;
    ThemeScene s;
    // The same scene with the video in its options (the host goes first: its log capture is newer).
    s.host.reset();
    s.scene.reset();
    s.scene = std::make_unique<GameScene>(s.h.app(), *s.assets, DataManager::Instance(), &s.audio,
                                          GameSceneOptions{"en", s.Files(), &video});
    s.host = std::make_unique<GameScriptHost>(s.h.app(), *s.scene);
    s.StartPlaying();
    GameController::Instance()->SetCoinsCount(c.coins);
    s.OpenTheme();
    // The card backs are on page 2, so their page is opened before the lock is clicked.
    ASSERT_TRUE(s.Press("menu2"));
    eng::LogCapture log;
    s.LockOf(s.Item("back", 3))->GetComponent<eng::Button>()->Click();
    s.h.Frames(30);
    EXPECT_EQ(s.UI().GetTop(), UIPanelType::confirm);
    EXPECT_TRUE(s.PressAndSettle("yes"));
    s.h.Frames(30);
    // A price of 0 means that the back is no longer locked. The purchase also selects it, as the
    // setting below shows, while a refusal leaves the price, the setting and the coins alone.
    EXPECT_EQ(s.Data().GetResPrice("LOCK_CARDBACK", 3), c.unlocked ? 0 : 119);
    EXPECT_EQ(s.LockOf(s.Item("back", 3)) == nullptr, c.unlocked);
    EXPECT_EQ(s.Data().SettingCardBack(), c.unlocked ? 3 : 0);
    EXPECT_EQ(GameController::Instance()->CoinsCount(), c.unlocked ? 0 : c.coins);
    const auto panels = s.UI().OpenPanels();
    EXPECT_EQ(std::find(panels.begin(), panels.end(), UIPanelType::showres) != panels.end(), c.unlocked);
    if (!c.unlocked && !c.video) {
      EXPECT_EQ(s.Message(), "Not enough coins");
    }
    if (c.video) {
      // The second question offers the video's coins; yes shows the video, and its end the get-coins panel.
      EXPECT_EQ(s.UI().GetTop(), UIPanelType::confirm);
      EXPECT_NE(s.UI().GetPanel<UIConfirmPanel>(UIPanelType::confirm)->message().find("60"), std::string::npos);
      EXPECT_TRUE(s.PressAndSettle("yes"));
      // This has to be an ASSERT: if no video was shown, finish is an empty std::function and
      // calling it throws.
      ASSERT_EQ(video.shown, 1);
      video.finish();
      s.h.Frames(2);
      EXPECT_EQ(s.UI().GetTop(), UIPanelType::getcoin);
      EXPECT_EQ(s.UI().GetPanel<UIGetCoinPanel>(UIPanelType::getcoin)->Count, 60);
    }
    if (c.unlocked) {
      // Starts again to show that the purchase was stored: 3 is still the chosen back and has gone
      // from the locked list {1, 2, 3, 5, 6}.
      s.Restart();
      s.Start();
      EXPECT_EQ(s.State()["theme"]["back"], 3);
      EXPECT_EQ(s.State()["theme"]["locked"]["back"], nlohmann::json({1, 2, 5, 6}));
    }
  }
}

TEST(ThemePanel, OwnPicturesByDropKeepTheirProportionsReplaceEachOtherAndComeBackAtTheNextStart) {
  struct Case {
    const char* file;
    int w, h;
    int page;  // 0 backgrounds, 2 card backs
  };
  // Each page gets one wide and one tall picture, one of them PNG and one JPEG. The names add
  // spaces, a leading dash and a non-ASCII letter, which the path has to survive on its way
  // through the drop.
  for (const Case& c : {Case{"wide photo.png", 1600, 900, 0}, Case{"tall photo.jpg", 600, 900, 0},
                        Case{"-wide é.jpg", 1600, 900, 2}, Case{"tall photo.png", 600, 900, 2}}) {
    SCOPED_TRACE(c.file);
    ThemeScene s;
    s.StartPlaying();
    const fs::path file = s.h.temp() / c.file;
    Save(Photo(c.w, c.h), file);
    s.OpenTheme();
    if (c.page == 2) {
      ASSERT_TRUE(s.Press("menu2"));
    }
    // Twice: the second picture replaces the first, leaving one own toggle.
    for (int round = 0; round < 2; ++round) {
      s.Drop(file);
      ASSERT_FALSE(s.Theme()->TakingPicture());
    }
    ResoucesManager* res = ResoucesManager::Instance();
    if (c.page == 0) {
      // The five built-in backgrounds take 0 to 4, so the own picture is number 5 and the count
      // becomes 6. It is still 6 after the second round, because that drop replaced the picture.
      // For the card backs the same holds with 7 and 8.
      EXPECT_EQ(s.State()["theme"]["background"], 5);
      ASSERT_EQ(s.Theme()->bgToggles().size(), 6u);
      EXPECT_TRUE(s.Item("bg", 5)->is_on());
      EXPECT_EQ(res->BgSpritesCount(), 6);
      const eng::SpritePtr shown = s.TableBackground()->sprite();
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown, res->GetBGSprite(5));
      // Kept in its proportions, scaled down no further than the screen's longer side.
      EXPECT_NEAR(static_cast<float>(shown->rect.w) / shown->rect.h, static_cast<float>(c.w) / c.h, 0.01f);
      EXPECT_LE(std::min(shown->rect.w, shown->rect.h), 960);
      EXPECT_TRUE(fs::exists(s.Files() / "userdefined-background"));
    } else {
      EXPECT_EQ(s.State()["theme"]["back"], 7);
      ASSERT_EQ(s.Theme()->cardBackToggles().size(), 8u);
      EXPECT_TRUE(s.Item("back", 7)->is_on());
      EXPECT_EQ(res->CardBackCount(), 8);
      EXPECT_TRUE(fs::exists(s.Files() / "userdefined_backcard"));
    }
    EXPECT_FALSE(fs::exists(PendingPicturePath(s.Files() / "userdefined-background")));

    s.Restart();
    s.Start();
    // The own pictures are read on a thread at start; on a busy machine that takes more frames.
    ASSERT_TRUE(FramesUntil(s, [] {
      const GameController* c = GameController::Instance();
      return c && c->LordBgOver() && c->LordCBOver();
    }));
    s.h.Frames(2);  // the start lays the table out with them in its next frame
    // Fetched again after Restart instead of using the pointer taken before it.
    res = ResoucesManager::Instance();
    if (c.page == 0) {
      EXPECT_EQ(res->BgSpritesCount(), 6);
      EXPECT_EQ(s.TableBackground()->sprite(), res->GetBGSprite(5));
    } else {
      EXPECT_EQ(res->CardBackCount(), 8);
      // Face-down cards show the own back.
      int faceDown = 0;
      for (const Card& card : s.scene->game().AllCards())
        if (!card.Front() && card.image()) {
          ++faceDown;
          EXPECT_EQ(card.image()->sprite(), res->GetCardBack(7));
        }
      // Without this the loop above would also pass if it had found no face-down card to compare.
      EXPECT_GT(faceDown, 0);
    }
    s.Press("CloseButton");
    s.h.Frames(30);
    s.OpenTheme();
    EXPECT_TRUE(c.page == 0 ? s.Item("bg", 5)->is_on() : s.Item("back", 7)->is_on());
    EXPECT_EQ(c.page == 0 ? s.Theme()->bgToggles().size() : s.Theme()->cardBackToggles().size(), c.page == 0 ? 6u : 8u);
  }
}

TEST(ThemePanel, ABadFileSaysSoAndLeavesThePictureAndSettingsAsTheyWere) {
  ThemeScene s;
  s.StartPlaying();
  s.OpenTheme();
  // A good picture is taken first, so that each bad file has an own picture, a stored file and a
  // setting that it could spoil. Their state here is what the loop compares with.
  const fs::path good = s.h.temp() / "good.png";
  Save(Photo(800, 600), good);
  s.Drop(good);
  ASSERT_EQ(s.Data().SettingBG(), 5);
  const std::string stored = Bytes(s.Files() / "userdefined-background");
  ASSERT_FALSE(stored.empty());
  const eng::SpritePtr shown = s.TableBackground()->sprite();

  const fs::path jpeg = s.h.temp() / "whole.jpg";
  Save(Photo(640, 480), jpeg);
  const std::string jpegBytes = Bytes(jpeg);
  // Builds only the start of a PNG: the signature and an IHDR chunk, without its checksum or any
  // image data. The sizes go in with the highest byte first, so 16385 becomes 00 00 40 01.
  // Literals with zero bytes are given an explicit length, since std::string would otherwise stop
  // at the first zero.
  const auto pngHeader = [](uint32_t w, uint32_t h) {
    std::string b = "\x89PNG\r\n\x1a\n";
    b += std::string("\0\0\0\x0dIHDR", 8);
    for (uint32_t v : {w, h})
      for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xFF);
    b += std::string("\x08\x06\0\0\0", 5);
    return b;
  };
  struct Case {
    const char* file;
    std::string bytes;  // none written: the path is a folder or missing
  };
  // 16385 is one more than 2^14, and 8192 x 8193 is one row more than 2^26 pixels although neither
  // side is above 8193. "\x01" and "\x02" are markers and are not written: they stand for a
  // missing file and a folder. An empty string is real content and makes an empty file.
  const Case cases[] = {
      {"words.png", "this is not a picture"},
      {"empty.jpg", ""},
      {"cut.jpg", jpegBytes.substr(0, jpegBytes.size() / 2)},
      {"corrupt.png", pngHeader(64, 64) + std::string(200, 'x')},
      {"too wide.png", pngHeader(16385, 16)},
      {"too many.png", pngHeader(8192, 8193)},
      {"missing.png", std::string("\x01", 1)},
      {"a folder", std::string("\x02", 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = s.h.temp() / c.file;
    if (c.bytes == "\x02")
      fs::create_directories(file);
    else if (c.bytes != "\x01")
      WriteBytes(file, c.bytes);
    // A new capture for each case, so a message found in it cannot come from an earlier file.
    eng::LogCapture log;
    s.Drop(file);
    EXPECT_EQ(s.Message(), "This picture cannot be used");
    EXPECT_TRUE(log.Contains("is not used")) << c.file;
    // Compared inside EXPECT_TRUE so that a failure does not print the bytes of a whole picture.
    EXPECT_TRUE(Bytes(s.Files() / "userdefined-background") == stored);
    EXPECT_EQ(s.Data().SettingBG(), 5);
    EXPECT_EQ(s.TableBackground()->sprite(), shown);
    EXPECT_EQ(s.Theme()->bgToggles().size(), 6u);
  }
}

TEST(ThemePanel, AStoredPictureThatCannotBeReadAtStartIsLoggedAndTheFirstBuiltInOneShows) {
  ThemeScene s;
  // The folder must exist first, because an ofstream does not create directories.
  fs::create_directories(s.Files());
  WriteBytes(s.Files() / "userdefined-background", "broken");
  // The setting points at the own picture, number 5, before the restart, so the start has to deal
  // with a choice whose file cannot be read.
  s.Data().SetSettingBG(5);
  s.Restart();
  eng::LogCapture log;
  s.Start();
  EXPECT_TRUE(log.Contains("LoadImage>>>"));
  ResoucesManager* res = ResoucesManager::Instance();
  // The broken picture adds no sprite: only 0 to 4 exist, number 5 has nothing behind it, and the
  // table shows number 0.
  EXPECT_EQ(res->BgSpritesCount(), 5);
  EXPECT_EQ(s.TableBackground()->sprite(), res->GetBGSprite(0));
}

TEST(ThemePanel, LandscapeShowsTheLandscapeSelectorOnTheSamePage) {
  ThemeScene s(1920, 1080);
  s.StartPlaying();
  s.OpenTheme();
  ASSERT_TRUE(s.Press("menuLan2"));
  EXPECT_EQ(s.Theme()->ShownPage(), 2);
  // Turning to portrait swaps the selector's buttons but must keep the page. Afterwards "menu1"
  // works and the landscape button "menuLan0" can no longer be pressed.
  s.h.app().Resize(540, 960);
  s.h.Frames(10);
  EXPECT_EQ(s.Theme()->ShownPage(), 2);
  EXPECT_TRUE(s.Press("menu1"));
  EXPECT_EQ(s.Theme()->ShownPage(), 1);
  EXPECT_FALSE(s.Press("menuLan0"));
}
