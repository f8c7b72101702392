// The resource catalogue against the built asset folder (card faces of every suit, backs,
// backgrounds, archive releases, panel templates), the framing of the player's own card back,
// the reading of the player's pictures, and the table background's cover fit, layout swap and
// tap.
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "fake_services.h"
#include "res/card_back_frame.h"
#include "res/resouces_manager.h"
#include "res/ui_backgroud.h"
#include "res/user_picture.h"
#include "support/harness.h"
#include "table_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Rgba {
  uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

void PrintTo(const Rgba& c, std::ostream* os) { *os << "(" << +c.r << "," << +c.g << "," << +c.b << "," << +c.a << ")"; }

eng::SurfacePtr MakeSurface(int w, int h, Rgba fill = {0, 0, 0, 0}) {
  eng::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      p[0] = fill.r, p[1] = fill.g, p[2] = fill.b, p[3] = fill.a;
    }
  return s;
}

void Set(SDL_Surface& s, int x, int y, Rgba c) {
  auto* p = static_cast<uint8_t*>(s.pixels) + y * s.pitch + x * 4;
  p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

Rgba At(const SDL_Surface& s, int x, int y) {
  const auto* p = static_cast<const uint8_t*>(s.pixels) + y * s.pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

// A photo whose pixel (x, y) is (x, y, 99, 255), so an output pixel tells where it was taken.
eng::SurfacePtr CoordinatePhoto(int w, int h) {
  auto s = MakeSurface(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Set(*s, x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 99, 255});
  return s;
}

void WriteFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}

// A PNG signature and IHDR chunk declaring w × h, followed by `tail`.
std::vector<uint8_t> PngHeader(uint32_t w, uint32_t h, std::vector<uint8_t> tail = {}) {
  std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  Put32(b, w);
  Put32(b, h);
  b.insert(b.end(), {8, 6, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF});
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

// The catalogue over the built asset folder, on the harness's renderer.
class ResoucesManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fs::is_directory(testing_support::BuiltAssets() / "Bundle")); }

  // Draws the sprite with the renderer: fails (or trips the sanitizer) if its texture is gone.
  void ExpectDrawable(const eng::SpritePtr& sprite) {
    ASSERT_TRUE(sprite && sprite->texture && sprite->texture->get());
    EXPECT_EQ(SDL_RenderCopy(h.app().sdl_renderer(), sprite->texture->get(), &sprite->rect, nullptr), 0) << sprite->name;
  }

  testing_support::Harness h;
  eng::Assets assets{testing_support::BuiltAssets(), h.app().sdl_renderer()};
  fakes::ManualLayout layout;
  ResoucesManager res{assets, &layout};
};

TEST_F(ResoucesManagerTest, InstanceIsTheLiveCatalogue) {
  EXPECT_EQ(ResoucesManager::Instance(), &res);
  {
    ResoucesManager other(assets);
    EXPECT_EQ(ResoucesManager::Instance(), &other);
  }
  EXPECT_EQ(ResoucesManager::Instance(), nullptr);
}

TEST_F(ResoucesManagerTest, EveryFaceOfEverySuitAndModeIsItsSheetSprite) {
  // Sheet numbers of rank 0 by game suit: hearts 33, spades 46, clubs 7, diamonds 20.
  const int firstNumber[4] = {33, 46, 7, 20};
  struct Mode {
    int mode, style;
  };
  const CardSprites& sprites = res;
  for (const Mode m : {Mode{0, 0}, Mode{1, 1}, Mode{7, 1}, Mode{-1, 1}}) {
    for (int suit = 0; suit < 4; ++suit) {
      for (int number = 0; number < 6; ++number) {
        SCOPED_TRACE(testing::Message() << "mode " << m.mode << " suit " << suit << " rank " << number);
        const auto face = res.GetCardFront(suit, number, m.mode);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->name, std::to_string(m.style) + "_" + std::to_string(firstNumber[suit] + number));
        ExpectDrawable(face);
        EXPECT_EQ(sprites.FaceSprite(suit, number, m.mode), face);
      }
    }
  }
}

TEST_F(ResoucesManagerTest, FacesOutsideTheDeckAreRefusedAndLogged) {
  eng::LogCapture log;
  for (const auto& [suit, number] : {std::pair{4, 0}, std::pair{-1, 0}, std::pair{0, 6}, std::pair{0, -1}}) {
    EXPECT_EQ(res.GetCardFront(suit, number, 0), nullptr) << suit << " " << number;
  }
  EXPECT_EQ(log.Count("no card face"), 4u);
}

TEST_F(ResoucesManagerTest, ArchivesCloseAfterTheirDelaysAndHandedOutPicturesStayDrawable) {
  struct Case {
    std::string archive;
    float delay;
    std::function<eng::SpritePtr()> take;
  };
  const std::vector<Case> cases = {
      {"cardfront1", 3.0f, [&] { return res.GetCardFront(2, 5, 1); }},
      {"bg3", 1.0f, [&] { return res.GetBGSprite(3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    const auto sprite = c.take();
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(assets.IsOpen(c.archive));
    h.Seconds(c.delay - 0.1f);
    EXPECT_TRUE(assets.IsOpen(c.archive));
    h.Seconds(0.2f);
    EXPECT_FALSE(assets.IsOpen(c.archive));
    ExpectDrawable(sprite);
    // Loaded once: asking again opens no archive and answers the same picture.
    EXPECT_EQ(c.take(), sprite);
    EXPECT_FALSE(assets.IsOpen(c.archive));
  }
}

// Card pictures are kept at the detail the card height needs, and taken again finer (only) when
// cards grow; they still draw as whole pictures of the same rectangles.
TEST_F(ResoucesManagerTest, CardPicturesFollowTheCardHeight) {
  float cardHeight = 240;  // under half the art's height: the half-size level is enough
  res.SetCardHeightSource([&] { return cardHeight; });
  res.LoadCardBacks();
  auto keptLevel = [&](const eng::SpritePtr& s) { return s->texture->SoftPixels(h.app().sdl_renderer())->base_level(); };
  const auto face = res.GetCardFront(0, 0, 0);
  const auto back = res.GetCardBack(0);
  ASSERT_TRUE(face && back);
  EXPECT_EQ(res.CardPictureDetail(), 1);
  EXPECT_EQ(keptLevel(face), 1);
  EXPECT_EQ(keptLevel(back), 1);
  EXPECT_EQ(face->texture->width(), 2072);

  cardHeight = 120;  // smaller still: what is held is fine enough
  EXPECT_FALSE(res.RefreshCardDetail());
  EXPECT_EQ(res.GetCardFront(0, 0, 0), face);

  cardHeight = 600;
  EXPECT_EQ(res.CardPictureDetail(), 0);
  EXPECT_TRUE(res.RefreshCardDetail());
  const auto finerFace = res.GetCardFront(0, 0, 0);
  const auto finerBack = res.GetCardBack(0);
  EXPECT_EQ(keptLevel(finerFace), 0);
  EXPECT_EQ(keptLevel(finerBack), 0);
  // Every back changes together, also those nothing showed before.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(keptLevel(res.GetCardBack(i)), 0) << i;
  EXPECT_EQ(finerFace->rect.x, face->rect.x);
  EXPECT_EQ(finerFace->rect.h, face->rect.h);
  EXPECT_EQ(res.CardBackCount(), 7);
  ExpectDrawable(finerFace);
  ExpectDrawable(face);
  EXPECT_FALSE(res.RefreshCardDetail());
}

// Pictures that can no longer be read when cards grow leave the cards with the ones they show.
TEST(ResoucesManagerCardDetail, PicturesThatCannotBeReadAgainAreKept) {
  testing_support::Harness h;
  testing_support::TempDir temp;
  fs::create_directories(temp.path() / "Bundle");
  for (const char* archive : {"cardfront0", "cardback"})
    fs::copy(testing_support::BuiltAssets() / "Bundle" / archive, temp.path() / "Bundle" / archive, fs::copy_options::recursive);
  eng::Assets assets(temp.path(), h.app().sdl_renderer());
  ResoucesManager res(assets);
  float cardHeight = 240;
  res.SetCardHeightSource([&] { return cardHeight; });
  res.LoadCardBacks();
  const auto face = res.GetCardFront(1, 2, 0);
  const auto back = res.GetCardBack(3);
  ASSERT_TRUE(face && back);

  fs::remove(temp.path() / "Bundle" / "cardfront0" / "card0.png");
  fs::remove(temp.path() / "Bundle" / "cardback" / "cardback2.png");
  cardHeight = 600;
  eng::LogCapture log;
  EXPECT_FALSE(res.RefreshCardDetail());
  EXPECT_GT(log.Count("cannot load"), 0u);
  EXPECT_EQ(res.GetCardFront(1, 2, 0), face);
  EXPECT_EQ(res.GetCardBack(3), back);
  EXPECT_EQ(res.CardBackCount(), 7);
}

TEST_F(ResoucesManagerTest, BackgroundPictureFollowsTheLayout) {
  for (const auto& [id, name] : {std::pair{0, "bg2"}, std::pair{1, "bg2"}, std::pair{2, "bg2_landscape"},
                                std::pair{3, "bg2_landscape"}}) {
    layout.layout = id;
    const auto picture = res.GetBGSprite(2);
    ASSERT_NE(picture, nullptr) << id;
    EXPECT_EQ(picture->name, name) << id;
  }
  EXPECT_EQ(res.GetBGSprite(2)->rect.w, 1920);
}

TEST_F(ResoucesManagerTest, UserBackgroundIsAppendedThenReplacedAndServesBothOrientations) {
  auto photo = MakeSurface(30, 40, {10, 20, 30, 255});
  const auto first = assets.MakeSprite(*photo, "first");
  const auto second = assets.MakeSprite(*photo, "second");
  ASSERT_TRUE(res.AddUserBackground(first, ResoucesManager::kAppend));
  EXPECT_EQ(res.BgSpritesCount(), 6);
  ASSERT_TRUE(res.AddUserBackground(second, 5));
  EXPECT_EQ(res.BgSpritesCount(), 6);
  for (int id : {0, 2}) {
    layout.layout = id;
    EXPECT_EQ(res.GetBGSprite(5), second) << id;
  }

  eng::LogCapture log;
  EXPECT_FALSE(res.AddUserBackground(nullptr, 5));
  EXPECT_FALSE(res.AddUserBackground(first, -1));
  EXPECT_EQ(res.GetBGSprite(5), second);
  EXPECT_EQ(res.GetBGSprite(6), nullptr);
  EXPECT_EQ(res.GetBGSprite(-1), nullptr);
  EXPECT_EQ(log.Count("ResoucesManager"), 4u);
}

TEST_F(ResoucesManagerTest, CardBacksInArchiveOrderAndOneUserBackThatReplacesOnlyItself) {
  res.LoadCardBacks();
  ASSERT_EQ(res.CardBackCount(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(res.GetCardBack(i)->name, "cardback" + std::to_string(i));
  const auto lastBuiltIn = res.GetCardBack(6);

  auto photo = CoordinatePhoto(40, 60);
  // An id inside the list while it holds no user back still appends: built-in backs stay.
  ASSERT_TRUE(res.AddUserCardBack(*photo, 3));
  ASSERT_EQ(res.CardBackCount(), 8);
  EXPECT_EQ(res.GetCardBack(6), lastBuiltIn);
  const auto first = res.GetCardBack(7);
  EXPECT_EQ(first->name, ResoucesManager::USER_CB);
  EXPECT_EQ(first->rect.w, 340);
  EXPECT_EQ(first->rect.h, 515);
  ExpectDrawable(first);

  ASSERT_TRUE(res.AddUserCardBack(*photo, 7));
  EXPECT_EQ(res.CardBackCount(), 8);
  EXPECT_NE(res.GetCardBack(7), first);
  EXPECT_EQ(static_cast<const CardSprites&>(res).BackSprite(7), res.GetCardBack(7));

  eng::LogCapture log;
  const auto newest = res.GetCardBack(7);
  auto empty = MakeSurface(0, 0);
  auto huge = MakeSurface(kMaxUserPictureSide + 1, 1);
  EXPECT_FALSE(res.AddUserCardBack(*empty, 7));
  EXPECT_FALSE(res.AddUserCardBack(*huge, 7));
  EXPECT_EQ(res.CardBackCount(), 8);
  EXPECT_EQ(res.GetCardBack(7), newest);
  EXPECT_EQ(log.Count("card-back photo"), 2u);
  EXPECT_EQ(res.GetCardBack(8), nullptr);
}

// Only the back the table shows stays decoded at rest; another is decoded while something
// shows it (the theme panel, say) and let go once nothing does. A back that cannot be read is
// logged once, not once per card.
TEST_F(ResoucesManagerTest, CardBacksAreDecodedWhileShownAndTheTablesBackStays) {
  res.LoadCardBacks();
  ASSERT_EQ(res.CardBackCount(), 7);
  const CardSprites& table = res;
  std::weak_ptr<const eng::Sprite> shown = table.BackSprite(3);
  std::weak_ptr<const eng::Sprite> other = res.GetCardBack(5);
  ASSERT_FALSE(shown.expired());
  ASSERT_FALSE(other.expired());
  h.Seconds(1.1f);  // the archive closes: only what is held stays
  EXPECT_FALSE(assets.IsOpen("cardback"));
  EXPECT_FALSE(shown.expired());
  EXPECT_TRUE(other.expired());
  EXPECT_EQ(table.BackSprite(3), shown.lock());

  const auto again = res.GetCardBack(5);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->name, "cardback5");
  ExpectDrawable(again);
  // The table turns to that back: the one it showed before may go.
  EXPECT_EQ(table.BackSprite(5), again);
  h.Seconds(1.1f);
  EXPECT_TRUE(shown.expired());

  testing_support::TempDir temp;
  fs::create_directories(temp.path() / "Bundle");
  fs::copy(testing_support::BuiltAssets() / "Bundle" / "cardback", temp.path() / "Bundle" / "cardback",
           fs::copy_options::recursive);
  fs::remove(temp.path() / "Bundle" / "cardback" / "cardback2.png");
  eng::Assets broken(temp.path(), h.app().sdl_renderer());
  ResoucesManager partial(broken);
  partial.LoadCardBacks();
  eng::LogCapture log;
  for (int card = 0; card < 3; ++card) EXPECT_EQ(static_cast<const CardSprites&>(partial).BackSprite(2), nullptr);
  EXPECT_EQ(log.Count("cannot load"), 1u);
  // The others keep their places in the list.
  ASSERT_NE(partial.GetCardBack(3), nullptr);
  EXPECT_EQ(partial.GetCardBack(3)->name, "cardback3");
}

TEST_F(ResoucesManagerTest, UserBackAddedBeforeTheBuiltInBacksStaysLast) {
  auto photo = CoordinatePhoto(40, 60);
  ASSERT_TRUE(res.AddUserCardBack(*photo, ResoucesManager::kAppend));
  const auto user = res.GetCardBack(0);
  res.LoadCardBacks();
  res.LoadCardBacks();
  ASSERT_EQ(res.CardBackCount(), 8);
  EXPECT_EQ(res.GetCardBack(0)->name, "cardback0");
  EXPECT_EQ(res.GetCardBack(7), user);
}

TEST_F(ResoucesManagerTest, MissingPanelTemplateIsLoggedAndAnswersNone) {
  eng::LogCapture log;
  // The one panel id no panel reports or opens, so the built folder never ships its template;
  // asked twice, it is refused twice.
  EXPECT_EQ(res.PanelPfb(UIPanelType::rule), nullptr);
  EXPECT_EQ(res.PanelPfb(UIPanelType::rule), nullptr);
  EXPECT_EQ(log.Count("no template 'rule'"), 2u);
  EXPECT_EQ(res.panelCount(), 0);
}

// A folder with the built shared resources and card backs, plus panel archives "theme" and
// "settings" whose templates use the shared atlas.
class ResoucesManagerPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path built = testing_support::BuiltAssets() / "Bundle";
    fs::create_directories(bundle);
    for (const char* archive : {"panelres", "cardback"})
      fs::copy(built / archive, bundle / archive, fs::copy_options::recursive);
    for (const std::string name : {"theme", "settings"}) {
      fs::create_directories(bundle / name);
      std::ofstream(bundle / name / "manifest.json")
          << R"({ "assets": [ { "name": ")" << name << R"(", "type": "template", "file": "t.json" } ] })";
      std::ofstream(bundle / name / "t.json") << R"({ "name": ")" << name << R"(", "image": { "sprite": "UI/panel_frame" } })";
    }
    res.LoadCardBacks();
  }

  testing_support::Harness h;
  fs::path bundle = h.temp() / "Bundle";
  eng::Assets assets{h.temp(), h.app().sdl_renderer()};
  ResoucesManager res{assets};
};

TEST_F(ResoucesManagerPanelTest, TemplatesResolveTheSharedAtlasAndTheirArchivesCloseOnSchedule) {
  const auto theme = res.PanelPfb(UIPanelType::theme);
  ASSERT_NE(theme, nullptr);
  EXPECT_NE(theme->Sprite("UI/panel_frame"), nullptr);
  EXPECT_EQ(res.panelCount(), 1);
  h.Seconds(1.1f);
  EXPECT_FALSE(assets.IsOpen("cardback"));
  EXPECT_TRUE(assets.IsOpen("theme"));
  EXPECT_EQ(res.CardBackCount(), 7);
  h.Seconds(9.0f);
  EXPECT_FALSE(assets.IsOpen("theme"));

  // The shared resources stay while 18 templates or fewer were loaded before a load.
  for (int i = 0; i < 17; ++i) ASSERT_NE(res.PanelPfb(UIPanelType::settings), nullptr);
  h.Seconds(2.0f);
  EXPECT_TRUE(assets.IsOpen("panelres"));
  ASSERT_NE(res.PanelPfb(UIPanelType::settings), nullptr);
  EXPECT_EQ(res.panelCount(), 19);
  h.Seconds(1.1f);
  EXPECT_FALSE(assets.IsOpen("panelres"));

  // The next template opens them again.
  ASSERT_NE(res.PanelPfb(UIPanelType::settings), nullptr);
  EXPECT_TRUE(assets.IsOpen("panelres"));
}

TEST(ResourceCardBackFrame, CropKeepsTheCardAspectCentred) {
  struct Case {
    float aspect;
    bool cropSides;
    float share, offset;
  };
  for (const Case c : {Case{kCardWidthOverHeight, false, 1, 0}, Case{2 * kCardWidthOverHeight, true, 0.5f, 0.25f},
                       Case{kCardWidthOverHeight / 2, false, 0.5f, 0.25f}, Case{kCardWidthOverHeight / 4, false, 0.25f, 0.375f}}) {
    const CardBackCrop crop = CropForAspect(c.aspect);
    EXPECT_EQ(crop.cropSides, c.cropSides) << c.aspect;
    EXPECT_FLOAT_EQ(crop.share, c.share) << c.aspect;
    EXPECT_FLOAT_EQ(crop.offset, c.offset) << c.aspect;
  }
}

// A 24 × 20 frame: opaque bands over rows 0-2 and 17-19 (row 1 with a transparent notch at
// x = 8), opaque side borders at columns 0-1 and 22-23, one half-covered pixel at (15, 10), and
// a transparent window elsewhere whose colour no photo pixel has.
class ResourceCardBackFrameTest : public ::testing::Test {
 protected:
  static constexpr int W = 24, H = 20;
  static constexpr Rgba kBand{200, 0, 0, 255}, kBorder{0, 200, 0, 255}, kNotch{1, 2, 3, 0}, kHalf{50, 50, 50, 128},
      kWindow{7, 7, 7, 0};

  ResourceCardBackFrameTest() : frame(MakeSurface(W, H, kWindow)) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        if (y < 3 || y >= 17) Set(*frame, x, y, kBand);
        else if (x < 2 || x >= 22) Set(*frame, x, y, kBorder);
      }
    Set(*frame, 8, 1, kNotch);
    Set(*frame, 15, 10, kHalf);
  }

  static bool KeepsFrame(int x, int y) { return y < 3 || y >= 17 || x < 4 || x >= 21 || (x == 15 && y == 10); }

  eng::SurfacePtr frame;
};

TEST_F(ResourceCardBackFrameTest, FrameStaysAndTheWindowShowsTheCentredCrop) {
  struct Case {
    int photoW, photoH;
    int minX, maxX, minY, maxY;  // the photo area the window may show
    std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> samples;  // (x, y) -> photo (x, y)
  };
  const std::vector<Case> cases = {
      // Wide photo (aspect 2): sides cropped to the middle third, rows taken whole.
      {100, 50, 33, 66, 0, 49, {{{4, 3}, {38, 7}}, {{20, 15}, {61, 37}}, {{13, 9}, {51, 22}}}},
      // Tall photo (aspect 0.2): top and bottom cropped, columns taken whole.
      {20, 100, 0, 19, 34, 65, {{{4, 3}, {3, 39}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.photoW << " x " << c.photoH);
    auto photo = CoordinatePhoto(c.photoW, c.photoH);
    const auto out = FrameCardBack(*frame, *photo);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->w, W);
    ASSERT_EQ(out->h, H);
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const Rgba got = At(*out, x, y);
        if (KeepsFrame(x, y)) {
          EXPECT_EQ(got, At(*frame, x, y)) << x << "," << y;
          continue;
        }
        EXPECT_EQ(got.b, 99) << x << "," << y;
        EXPECT_EQ(got.a, 255) << x << "," << y;
        EXPECT_TRUE(got.r >= c.minX && got.r <= c.maxX && got.g >= c.minY && got.g <= c.maxY) << x << "," << y;
      }
    }
    for (const auto& [at, from] : c.samples) {
      const Rgba got = At(*out, at.first, at.second);
      EXPECT_EQ(std::pair(int{got.r}, int{got.g}), from) << at.first << "," << at.second;
    }
  }
}

TEST_F(ResourceCardBackFrameTest, EmptyPhotoIsRefused) {
  eng::LogCapture log;
  auto empty = MakeSurface(0, 0);
  EXPECT_EQ(FrameCardBack(*frame, *empty), nullptr);
  EXPECT_EQ(FrameCardBack(*empty, *frame), nullptr);
  EXPECT_EQ(log.Count("Card back:"), 2u);
}

TEST(ResourceUserPicture, HeaderSizesOfPngAndJpeg) {
  // SOI, an APP0 segment, then a baseline frame header of 100 rows × 200 columns.
  const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x4A, 0x46, 0xFF, 0xC0, 0x00, 0x0B,
                                     0x08, 0x00, 0x64, 0x00, 0xC8, 0x01, 0x01, 0x11, 0x00};
  auto scanFirst = jpeg;
  scanFirst[9] = 0xDA;
  auto overlong = jpeg;
  overlong[5] = 0x40;
  auto cutPng = PngHeader(3, 5);
  cutPng.resize(20);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::optional<PictureSize> size;
  };
  const std::vector<Case> cases = {
      {"png", PngHeader(3, 5), PictureSize{3, 5}},
      {"jpeg", jpeg, PictureSize{200, 100}},
      {"png cut short", cutPng, std::nullopt},
      {"png width beyond int", PngHeader(0x80000000u, 5), std::nullopt},
      {"jpeg scan before frame", scanFirst, std::nullopt},
      {"jpeg segment past the end", overlong, std::nullopt},
      {"text", {'h', 'e', 'l', 'l', 'o'}, std::nullopt},
      {"nothing", {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadPictureSize(c.bytes), c.size) << c.what;
}

TEST(ResourceUserPicture, PicturesDecodeAndBrokenEmptyOrHugeOnesAreRefusedAndLogged) {
  testing_support::TempDir dir;
  auto picture = MakeSurface(4, 6, {10, 200, 30, 255});
  ASSERT_EQ(IMG_SavePNG(picture.get(), (dir.path() / "ok.png").c_str()), 0);
  ASSERT_EQ(IMG_SaveJPG(picture.get(), (dir.path() / "ok.jpg").c_str(), 90), 0);
  for (const char* name : {"ok.png", "ok.jpg"}) {
    const auto loaded = LoadUserPicture(dir.path() / name);
    ASSERT_NE(loaded, nullptr) << name;
    EXPECT_EQ(loaded->w, 4);
    EXPECT_EQ(loaded->h, 6);
    EXPECT_EQ(loaded->format->format, static_cast<uint32_t>(SDL_PIXELFORMAT_RGBA32));
  }

  struct Case {
    const char* file;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"empty-file", {}, "not a PNG or JPEG"},
      {"text", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}, "not a PNG or JPEG"},
      {"corrupt", PngHeader(10, 10, std::vector<uint8_t>(64, 0x5A)), "cannot be decoded"},
      {"zero-width", PngHeader(0, 10), "refused"},
      {"huge", PngHeader(100000, 100000), "refused"},
      {"too-many-pixels", PngHeader(8192, 8193), "refused"},
  };
  for (const Case& c : cases) {
    WriteFile(dir.path() / c.file, c.bytes);
    eng::LogCapture log;
    EXPECT_EQ(LoadUserPicture(dir.path() / c.file), nullptr) << c.file;
    EXPECT_TRUE(log.Contains(c.file) && log.Contains(c.reason)) << c.file;
  }
  eng::LogCapture log;
  EXPECT_EQ(LoadUserPicture(dir.path() / "missing"), nullptr);
  EXPECT_TRUE(log.Contains("cannot be read"));
}

TEST(UIBackgroudCover, PictureCoversTheScreenKeepingItsAspect) {
  struct Case {
    eng::Vec2 picture, screen, canvas, size;
  };
  const float tall = 1920.0f / 1080.0f;
  for (const Case& c : {
           Case{{1080, 1920}, {540, 960}, {540, 960}, {540, 960}},
           Case{{1920, 1080}, {960, 540}, {960, 540}, {960, 540}},
           Case{{1080, 1920}, {960, 540}, {960, 540}, {960, 960 * tall}},  // portrait picture, landscape screen
           Case{{1920, 1080}, {540, 960}, {540, 960}, {960 * tall, 960}},  // landscape picture, portrait screen
           Case{{1080, 1920}, {1080, 1920}, {540, 960}, {540, 960}},       // a scaled canvas
           Case{{340, 515}, {1080, 1920}, {1080, 1920}, {1920 * 340.0f / 515, 1920}},  // wider than the screen
       }) {
    const eng::Vec2 got = BackgroundCoverSize(c.picture, c.screen, c.canvas);
    EXPECT_NEAR(got.x, c.size.x * 1.001f, 0.01f) << c.picture.x << "x" << c.picture.y << " on " << c.screen.x;
    EXPECT_NEAR(got.y, c.size.y * 1.001f, 0.01f) << c.picture.x << "x" << c.picture.y << " on " << c.screen.x;
  }
  EXPECT_EQ(BackgroundCoverSize({0, 10}, {540, 960}, {540, 960}), (eng::Vec2{540, 960}));
  EXPECT_EQ(BackgroundCoverSize({10, 10}, {0, 0}, {540, 960}), (eng::Vec2{540, 960}));
}

// The background as the scene holds it: a node under the screen root, over the built assets.
class UIBackgroudTest : public ::testing::Test {
 protected:
  UIBackgroudTest() {
    hooks.bottomBarShown = [this] { return barShown; };
    hooks.showBottomBar = [this](bool show) { calls.push_back(show ? "show bar" : "hide bar"); };
    hooks.stopHint = [this] { calls.push_back("stop hint"); };
    hooks.getUnMoveShow = [this] { return shown; };
    hooks.shinrk = [this](Card& c) { calls.push_back("shinrk " + std::to_string(c.GetId())); };
    node = h.app().scene().root().AddChild("Background");
    background = node->AddComponent<UIBackgroud>(res, layout, hooks);
    h.Frames(1);
  }

  testing_support::Harness h;
  eng::Assets assets{testing_support::BuiltAssets(), h.app().sdl_renderer()};
  fakes::ManualLayout layout;
  ResoucesManager res{assets, &layout};
  BackgroundTapHooks hooks;
  bool barShown = false;
  GameHeap* shown = nullptr;
  std::vector<std::string> calls;
  eng::Node* node = nullptr;
  UIBackgroud* background = nullptr;
};

TEST_F(UIBackgroudTest, CoversTheScreenAndSwapsPicturesWithTheLayout) {
  background->SetBackground(1);
  ASSERT_NE(background->backGroundImage()->sprite(), nullptr);
  EXPECT_EQ(background->backGroundImage()->sprite()->name, "bg1");
  EXPECT_NEAR(node->size().x, 540 * 1.001f, 0.01f);
  EXPECT_NEAR(node->size().y, 960 * 1.001f, 0.01f);

  h.app().scene().SetScreenSize({960, 540});
  layout.Change(2);
  EXPECT_EQ(background->bgIndex(), 1);
  EXPECT_EQ(background->backGroundImage()->sprite()->name, "bg1_landscape");
  EXPECT_NEAR(node->size().x, 960 * 1.001f, 0.01f);
  EXPECT_NEAR(node->size().y, 540 * 1.001f, 0.01f);

  eng::LogCapture log;
  background->SetBackground(9);
  EXPECT_TRUE(log.Contains("no background 9"));
  EXPECT_EQ(background->bgIndex(), 0);
  EXPECT_EQ(background->backGroundImage()->sprite()->name, "bg0_landscape");
}

TEST_F(UIBackgroudTest, TapTogglesTheBarStopsTheHintAndClosesAShownGroup) {
  background->SetBackground(0);
  h.Tap({0, 0});
  barShown = true;
  h.Tap({0, 0});
  EXPECT_EQ(calls, (std::vector<std::string>{"show bar", "stop hint", "hide bar", "stop hint"}));

  // A landscape column whose unmovable 5-4 of hearts shows as a group under a 3 of spades.
  table_fixture::FourSuitTable t;
  GameHeap& gh = t.table.GHS()[0];
  layout.layout = 2;
  gh.Attach(nullptr, &layout, nullptr);
  t.Lay(gh, {}, {&t.C(5, 0), &t.C(4, 0)}, {&t.C(3, 1)});
  gh.SetUnMoveShow(&t.C(4, 0));
  ASSERT_TRUE(gh.IsUnMoveShow());
  shown = &gh;
  calls.clear();
  h.Tap({0, 0});
  EXPECT_FALSE(gh.IsUnMoveShow());
  EXPECT_EQ(calls, (std::vector<std::string>{"hide bar", "stop hint", "shinrk " + std::to_string(t.C(3, 1).GetId())}));

  calls.clear();
  background->SetRaycastTarget(false);
  h.Tap({0, 0});
  EXPECT_TRUE(calls.empty());
  background->SetRaycastTarget(true);
  h.Tap({0, 0});
  EXPECT_FALSE(calls.empty());
}

}  // namespace
