// The asset folder the build renders from art/: the archives the resource catalogue opens, the
// card faces in their sheet numbering, the frame of the player's own card back, the interface
// sprites and the sounds. Read through the engine's own asset loader, as the game reads them.
#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSuits = 4;
constexpr int kRanks = 6;
// Width divided by height; a face 340 pixels wide is therefore about 515 high.
constexpr double kCardAspect = 0.66046;

struct Rgba {
  uint8_t r, g, b, a;
};

// Pixel of a 32-bit RGBA surface (as the engine's loader answers them).
Rgba At(const SDL_Surface& s, int x, int y) {
  // Rows are stepped by pitch, which is in bytes and may include padding beyond w * 4. Neither
  // coordinate is checked, so callers have to stay inside the surface.
  const auto* p = static_cast<const uint8_t*>(s.pixels) + y * s.pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Strong red of the red suits, not the gold, skin or pink of the drawings.
bool IsSuitRed(Rgba c) { return c.a > 200 && c.r > 150 && c.g < 70 && c.b < 90; }

// The area is half open, x to x + w - 1 and y to y + h - 1, and has to lie within the surface, as
// At does no checking.
int CountPixels(const SDL_Surface& s, const SDL_Rect& area, const std::function<bool(Rgba)>& test) {
  int count = 0;
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x) count += test(At(s, x, y)) ? 1 : 0;
  return count;
}

// Xors in each byte and then multiplies, in the manner of FNV-1a, so the result depends on the
// order of the bytes as well as their values. Unsigned overflow simply wraps. Only the area's own
// bytes are read, so neighbouring cells and row padding have no influence.
uint64_t HashPixels(const SDL_Surface& s, const SDL_Rect& area) {
  uint64_t h = 1469598103934665603ull;
  for (int y = area.y; y < area.y + area.h; ++y) {
    const auto* row = static_cast<const uint8_t*>(s.pixels) + y * s.pitch + area.x * 4;
    for (int i = 0; i < area.w * 4; ++i) h = (h ^ row[i]) * 1099511628211ull;
  }
  return h;
}

// Opens the built asset folder anew for each test. The asserts in SetUp are fatal, so without a
// folder the test bodies do not run at all.
class ArtAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing_support::BuiltAssets();
    ASSERT_FALSE(folder_.empty()) << "MARROWFIN_ASSETS is not set";
    ASSERT_TRUE(fs::is_directory(folder_ / "Bundle")) << folder_;
  }

  eng::Archive* Open(const std::string& name) { return assets_->Open(name); }

  // The decoded sheet of an atlas entry.
  eng::SurfacePtr Sheet(eng::Archive& archive, const std::string& atlas) {
    // A missing entry is recorded as a failure here and answered with null, so callers assert on
    // the result before reading pixels. Sprite rectangles from the same atlas are positions in
    // this sheet.
    const eng::AssetInfo* info = archive.Info(atlas);
    EXPECT_NE(info, nullptr) << atlas;
    return info ? eng::Assets::LoadImageFile(info->file) : nullptr;
  }

  fs::path folder_;
  std::unique_ptr<eng::Assets> assets_ = std::make_unique<eng::Assets>(testing_support::BuiltAssets(), nullptr);
};

// The sheet number a game card's face is stored under (ranks 0-5 are the 8th to 13th card of a
// suit row; game suit s lives in row (s + 2) mod 4).
int SheetNumber(int suit, int rank) { return ((suit + 2) % 4) * 13 + 7 + rank; }

TEST_F(ArtAssets, EveryCatalogueArchiveListsItsAssetsWithTheirFiles) {
  struct Case {
    std::string archive;
    std::vector<std::pair<std::string, eng::AssetType>> assets;
  };
  std::vector<Case> cases = {
      {"cardbackrim", {{"cardBackRim", eng::AssetType::Sprite}}},
      {"cardfront0", {{"card0", eng::AssetType::Atlas}}},
      {"cardfront1", {{"card1", eng::AssetType::Atlas}}},
      {"panelres",
       {{"UI", eng::AssetType::Atlas}, {"UITopPanel", eng::AssetType::Template}, {"UIBottomPanel", eng::AssetType::Template}}},
      {"noviceguide",
       {{"noviceguide", eng::AssetType::Template},
        {"guide0", eng::AssetType::Sprite},
        {"guide1", eng::AssetType::Sprite},
        {"guide2", eng::AssetType::Sprite},
        {"guide3", eng::AssetType::Sprite},
        {"guide4", eng::AssetType::Sprite},
        {"guide5", eng::AssetType::Sprite}}},
      {"sound", {{"deal", eng::AssetType::Audio}, {"flip_card", eng::AssetType::Audio}, {"error", eng::AssetType::Audio}}},
  };
  Case backs{"cardback", {}};
  // Seven backs, cardback0 to cardback6.
  for (int i = 0; i < 7; ++i) backs.assets.push_back({"cardback" + std::to_string(i), eng::AssetType::Sprite});
  cases.push_back(backs);
  for (int n = 0; n < 5; ++n) {
    const std::string bg = "bg" + std::to_string(n);
    cases.push_back({bg, {{bg, eng::AssetType::Sprite}, {bg + "_landscape", eng::AssetType::Sprite}}});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    eng::Archive* archivePtr = Open(c.archive);
    ASSERT_NE(archivePtr, nullptr) << c.archive;
    eng::Archive& archive = *archivePtr;
    // The sizes must be equal, not merely sufficient: an extra asset fails too, and the loop below
    // can index both lists with the same i.
    ASSERT_EQ(archive.assets().size(), c.assets.size());
    for (size_t i = 0; i < c.assets.size(); ++i) {
      const eng::AssetInfo& info = archive.assets()[i];
      EXPECT_EQ(info.name, c.assets[i].first) << "manifest order";
      EXPECT_EQ(info.type, c.assets[i].second) << info.name;
      EXPECT_TRUE(fs::is_regular_file(info.file)) << info.file;
      // An atlas needs a second file, the one that holds the rectangles of its cells.
      if (info.type == eng::AssetType::Atlas) {
        EXPECT_TRUE(fs::is_regular_file(info.rects)) << info.rects;
      }
    }
  }
}

// Full size means 1080x1920 upright and 1920x1080 on its side.
TEST_F(ArtAssets, BackgroundsComeInBothOrientationsAtFullScreenSize) {
  for (int n = 0; n < 5; ++n) {
    const std::string bg = "bg" + std::to_string(n);
    SCOPED_TRACE(bg);
    eng::Archive* archivePtr = Open(bg);
    ASSERT_NE(archivePtr, nullptr) << bg;
    eng::Archive& archive = *archivePtr;
    const eng::SpritePtr portrait = archive.Sprite(bg);
    const eng::SpritePtr landscape = archive.Sprite(bg + "_landscape");
    ASSERT_TRUE(portrait && landscape);
    EXPECT_EQ(portrait->rect.w, 1080);
    EXPECT_EQ(portrait->rect.h, 1920);
    EXPECT_EQ(landscape->rect.w, 1920);
    EXPECT_EQ(landscape->rect.h, 1080);
  }
}

TEST_F(ArtAssets, EachFaceStyleHoldsTwentyFourDistinctFacesInTheSheetNumbering) {
  for (int style = 0; style < 2; ++style) {
    SCOPED_TRACE("style " + std::to_string(style));
    const std::string prefix = std::to_string(style) + "_";
    eng::Archive* archivePtr = Open("cardfront" + std::to_string(style));
    ASSERT_NE(archivePtr, nullptr) << "cardfront" + std::to_string(style);
    eng::Archive& archive = *archivePtr;
    const auto& cells = archive.LoadAtlas("card" + std::to_string(style));
    // Four suits of six ranks make 24 cells, so the sheet holds no cells for other ranks.
    ASSERT_EQ(cells.size(), size_t{kSuits * kRanks});
    const eng::SurfacePtr sheet = Sheet(archive, "card" + std::to_string(style));
    ASSERT_NE(sheet, nullptr);

    // Hashes of the faces seen in this style. It is declared inside the style loop, so the two
    // styles are not compared with each other.
    std::set<uint64_t> looks;
    for (int suit = 0; suit < kSuits; ++suit) {
      for (int rank = 0; rank < kRanks; ++rank) {
        // For style 1, suit 0 and rank 0 this is row 2, cell 2 * 13 + 7 + 0 = 33, giving "1_33";
        // suit 3 and rank 5 fall in row 1 at 13 + 7 + 5 = 25.
        const std::string name = prefix + std::to_string(SheetNumber(suit, rank));
        SCOPED_TRACE(name);
        const eng::SpritePtr face = archive.Sprite("card" + std::to_string(style) + "/" + name);
        ASSERT_NE(face, nullptr);
        const SDL_Rect r = face->rect;
        EXPECT_GE(r.w, 340) << "built at twice the largest drawn width";
        EXPECT_NEAR(static_cast<double>(r.w) / r.h, kCardAspect, 0.005);
        looks.insert(HashPixels(*sheet, r));
        // The index corner shows the suit's colour: red for hearts (0) and diamonds (3) only.
        const SDL_Rect corner{r.x, r.y, r.w / 4, r.h / 3};
        // The corner is a quarter of the width by a third of the height, 85x171 on a 340x515 face.
        // It is kept that small so that red in the middle of a black suit's picture does not
        // count.
        const int red = CountPixels(*sheet, corner, IsSuitRed);
        if (suit == 0 || suit == 3) {
          EXPECT_GT(red, 500) << "red suit drawn without red";
        } else {
          EXPECT_EQ(red, 0) << "black suit drawn with red";
        }
      }
    }
    // Equal pixels give equal hashes and collapse into one entry, so a face stored under two
    // numbers leaves fewer than 24.
    EXPECT_EQ(looks.size(), size_t{kSuits * kRanks}) << "two faces look the same";
  }
}

// The frame is laid over the player's own picture, so its inside has to be fully transparent and
// its edge fully opaque; a half-transparent pixel fails either way.
TEST_F(ArtAssets, CardBackRimIsOpaqueInItsBandsAndBorderAndClearInside) {
  eng::Archive* rimArchivePtr = Open("cardbackrim");
  ASSERT_NE(rimArchivePtr, nullptr) << "cardbackrim";
  eng::Archive& rimArchive = *rimArchivePtr;
  const eng::SurfacePtr rim = rimArchive.LoadPixels("cardBackRim");
  ASSERT_NE(rim, nullptr);
  const int w = rim->w, h = rim->h, mid = w / 2;
  EXPECT_NEAR(static_cast<double>(w) / h, kCardAspect, 0.005);

  // Points are given relative to the picture's size, so the test holds at whatever resolution the
  // frame is built. The bands are probed both near the edge and a twentieth of the height further
  // in.
  struct Probe {
    int x, y;
    bool opaque;
    const char* where;
  };
  const Probe probes[] = {
      {mid, 2, true, "top band"},           {mid, h / 20, true, "top band"},   {mid, h - 3, true, "bottom band"},
      {mid, h - h / 20, true, "bottom band"}, {1, h / 2, true, "left border"}, {w - 2, h / 2, true, "right border"},
      {mid, h / 2, false, "centre"},        {w / 5, h / 3, false, "inside"},   {w - w / 5, 2 * h / 3, false, "inside"},
  };
  for (const Probe& p : probes) {
    const uint8_t alpha = At(*rim, p.x, p.y).a;
    if (p.opaque) {
      EXPECT_EQ(alpha, 255) << p.where << " at " << p.x << "," << p.y;
    } else {
      EXPECT_EQ(alpha, 0) << p.where << " at " << p.x << "," << p.y;
    }
  }
  // The framing keeps whole rows while the middle pixel is opaque: the bands must end.
  int band = 0;
  while (band < h && At(*rim, mid, band).a != 0) ++band;
  EXPECT_GT(band, 0);
  // The count runs down the middle column from the top to the first clear pixel. A frame that
  // never cleared would give band == h and fail here.
  EXPECT_LT(band, h / 4);

  // The built-in backs share the frame's size and are solid all over their middle.
  eng::Archive* backsPtr = Open("cardback");
  ASSERT_NE(backsPtr, nullptr) << "cardback";
  eng::Archive& backs = *backsPtr;
  for (const eng::AssetInfo& info : backs.assets()) {
    SCOPED_TRACE(info.name);
    const eng::SurfacePtr back = backs.LoadPixels(info.name);
    ASSERT_NE(back, nullptr);
    // Same size in pixels as the frame, not just the same shape.
    EXPECT_EQ(back->w, w);
    EXPECT_EQ(back->h, h);
    // Leaves out an eighth on every side, so transparent pixels at the edges or corners of a card
    // do not count.
    const SDL_Rect middle{w / 8, h / 8, 3 * w / 4, 3 * h / 4};
    EXPECT_EQ(CountPixels(*back, middle, [](Rgba c) { return c.a != 255; }), 0);
  }
}

TEST_F(ArtAssets, UiAtlasHasEveryInterfaceSpriteDrawn) {
  // nineSlice tells whether the sprite must have a stretching border; the check works both ways,
  // so a border on a plain icon fails as well.
  struct Case {
    const char* name;
    bool nineSlice;
  };
  const Case cases[] = {
      // bottom bar and magic button
      {"icon_setting", false}, {"icon_theme", false}, {"icon_newgame", false}, {"icon_hint", false},
      {"icon_undo", false}, {"bar_bottom", true}, {"bar_top", true}, {"btn_magic", false}, {"icon_magic", false},
      {"badge", false},
      // coins and counters
      {"coin", false}, {"coin_stack", false}, {"counter_strip", true}, {"btn_plus", false},
      // switches, panels, buttons
      {"switch_on", false}, {"switch_off", false}, {"panel_frame", true}, {"panel_title", true},
      {"panel_inner", true}, {"btn_green", true}, {"btn_blue", true}, {"btn_orange", true}, {"btn_red", true},
      {"btn_gray", true}, {"btn_close", false}, {"tab_on", true}, {"tab_off", true},
      // stars, locks, page dots, theme selection
      {"star_on", false}, {"star_off", false}, {"lock", false}, {"lock_mask", true}, {"price_tag", true},
      {"page_dot", false}, {"check", false}, {"select_frame", true}, {"icon_add", false},
      // win banner, lights, rewards
      {"card_glow", true}, {"icon_video", false},
      {"badge_x10", false}, {"tips_bubble", true}, {"tips_arrow", false},
      // foundation particles and score marks
      {"particle_spade", false}, {"particle_heart", false}, {"particle_club", false}, {"particle_diamond", false},
      {"spark", false}, {"particle_star", false}, {"particle_dot", false}, {"score_1000", false},
      {"score_2500", false}, {"score_5000", false}, {"score_burst", false},
      // tutorial, slots, flat fills
      {"arrow_left", false}, {"arrow_right", false}, {"slot", true}, {"white", false},
  };
  eng::Archive* archivePtr = Open("panelres");
  ASSERT_NE(archivePtr, nullptr) << "panelres";
  eng::Archive& archive = *archivePtr;
  // Fatal when empty, since without cells each name below would fail on its own.
  ASSERT_FALSE(archive.LoadAtlas("UI").empty());
  const eng::SurfacePtr sheet = Sheet(archive, "UI");
  ASSERT_NE(sheet, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const eng::SpritePtr sprite = archive.Sprite(std::string("UI/") + c.name);
    ASSERT_NE(sprite, nullptr);
    const SDL_Rect r = sprite->rect;
    // More than a fiftieth of the cell has to be visible: over 200 pixels of a 100x100 cell. Alpha
    // up to 24 is too faint to count.
    EXPECT_GT(CountPixels(*sheet, r, [](Rgba p) { return p.a > 24; }), r.w * r.h / 50) << "mostly blank";
    EXPECT_EQ(sprite->HasBorder(), c.nineSlice);
    if (c.nineSlice) {
      const float* b = sprite->border;  // left, bottom, right, top
      // The borders keep their size when a sprite is stretched. Left plus right has to stay below
      // the width, or nothing would be left to stretch; the same goes for bottom plus top and the
      // height.
      EXPECT_LT(b[0] + b[2], r.w) << "no stretchable middle column";
      EXPECT_LT(b[1] + b[3], r.h) << "no stretchable middle row";
    }
  }
  // Score marks grow with the bonus: effect 0 small, 1 larger, 2 the largest.
  const auto area = [&](const char* name) {
    // A missing sprite has area 0. The loop above has already asserted all three marks, so 0
    // cannot pass here unnoticed as the smallest.
    const eng::SpritePtr s = archive.Sprite(std::string("UI/") + name);
    return s ? s->rect.w * s->rect.h : 0;
  };
  EXPECT_LT(area("score_1000"), area("score_2500"));
  EXPECT_LT(area("score_2500"), area("score_5000"));
}

// The win's own pictures and the large lights travel with the panels that show them, so that
// nothing of them is decoded while only the table shows; the interface atlas no longer holds them.
TEST_F(ArtAssets, TheWinsPicturesAndTheLightsComeWithThePanelsThatShowThem) {
  // Archive, atlas and the cells needed from it. The same cell name may appear in several
  // archives, because each panel brings its own copy.
  const std::tuple<const char*, const char*, std::vector<const char*>> archives[] = {
      {"win", "WinArt", {"win_trophy", "light_sweep", "light_rays", "light_glow"}},
      {"winani", "WinArt", {"win_rays", "win_trophy", "win_ribbon"}},
      {"showres", "Lights", {"light_rays", "light_glow"}},
      {"getcoin", "Lights", {"light_rays"}},
      {"usemagic", "Lights", {"light_glow"}}};
  for (const auto& [name, atlas, cells] : archives) {
    SCOPED_TRACE(name);
    eng::Archive* archive = Open(name);
    ASSERT_NE(archive, nullptr);
    // Decoded from this archive's own atlas, which shows that the panel does not depend on another
    // archive being open.
    const eng::SurfacePtr sheet = Sheet(*archive, atlas);
    ASSERT_NE(sheet, nullptr);
    for (const char* cell : cells) {
      SCOPED_TRACE(cell);
      const eng::SpritePtr sprite = archive->Sprite(std::string(atlas) + "/" + cell);
      ASSERT_NE(sprite, nullptr);
      const SDL_Rect r = sprite->rect;
      EXPECT_GT(CountPixels(*sheet, r, [](Rgba p) { return p.a > 24; }), r.w * r.h / 50) << "mostly blank";
    }
  }
  eng::Archive* ui = Open("panelres");
  ASSERT_NE(ui, nullptr);
  for (const char* cell : {"win_trophy", "win_rays", "win_ribbon", "light_sweep", "light_rays", "light_glow"}) {
    // Null is the expected answer here, so whatever the lookup logs about the missing name goes
    // into this capture.
    eng::LogCapture quiet;
    EXPECT_EQ(ui->Sprite(std::string("UI/") + cell), nullptr) << cell;
  }
}

TEST_F(ArtAssets, SoundsDecodeToShortAudibleClipsUnderTheirFileNames) {
  // An empty magic marks the MP3 file, whose start is not one fixed text and is checked
  // separately.
  struct Case {
    const char* name;
    const char* file;
    std::string magic;
    float minSeconds, maxSeconds;
  };
  const Case cases[] = {
      {"deal", "deal.ogg", "OggS", 0.8f, 3.0f},
      {"flip_card", "flip_card.mp3", "", 0.05f, 0.6f},
      {"error", "error.ogg", "OggS", 0.1f, 1.0f},
  };
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  {
    // The inner block makes the audio device and the clips go before SDL's audio subsystem is shut
    // down below.
    eng::Audio audio;
    ASSERT_TRUE(audio.Open());
    eng::Archive* archivePtr = Open("sound");
    ASSERT_NE(archivePtr, nullptr) << "sound";
    eng::Archive& archive = *archivePtr;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const auto path = archive.AudioPath(c.name);
      ASSERT_TRUE(path.has_value());
      EXPECT_EQ(path->filename(), c.file);
      std::ifstream in(*path, std::ios::binary);
      // Prefilled with zeros, so a file shorter than four bytes fails the comparison and not the
      // indexing.
      std::string head(4, '\0');
      in.read(head.data(), 4);
      if (!c.magic.empty()) {
        EXPECT_EQ(head, c.magic);
      } else {  // MP3: an ID3 tag or a frame sync
        // A frame begins with eleven set bits: a first byte 0xFF and the top three bits of the
        // second. The pair 0xFF 0xFB passes, as 0xFB & 0xE0 is 0xE0.
        const auto b0 = static_cast<uint8_t>(head[0]), b1 = static_cast<uint8_t>(head[1]);
        EXPECT_TRUE(head.rfind("ID3", 0) == 0 || (b0 == 0xFF && (b1 & 0xE0) == 0xE0)) << "not an MP3 stream";
      }
      const auto clip = audio.Load(path->string());
      ASSERT_NE(clip, nullptr);
      EXPECT_GE(clip->length(), c.minSeconds);
      EXPECT_LE(clip->length(), c.maxSeconds);
      int peak = 0;
      // Widened to int before abs, so a sample of -32768 counts as 32768, which int16_t cannot
      // hold, and then fails the clipping check.
      for (const int16_t s : clip->samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
      // The loudest sample has to exceed 8191, a quarter of full scale, and stay below 32767,
      // since a clip that touches the limit is taken to be cut off there.
      EXPECT_GT(peak, 32767 / 4) << "too quiet";
      EXPECT_LT(peak, 32767) << "clipped";
    }
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace
