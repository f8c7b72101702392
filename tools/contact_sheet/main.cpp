// contact_sheet OUT.png [--assets DIR]
//
// Draws every card face of both styles, every card back and every table background, taken from
// the resource catalogue as the game takes them, into one labelled PNG, with the engine's own
// headless renderer. Faces are shown at the portrait table's size and again at the smallest size
// a layout draws them, so the indices can be judged where they are hardest to read.
#include <SDL.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app.h"
#include "engine/assets.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/text.h"
#include "layout/adaptive_layout.h"
#include "res/resouces_manager.h"

namespace {

constexpr int kStyles = 2;
constexpr int kSuits = 4;
constexpr int kRanks = 6;
constexpr int kBacks = 7;

constexpr const char* kSuitNames[kSuits] = {"hearts", "spades", "clubs", "diamonds"};
constexpr const char* kRankNames[kRanks] = {"8", "9", "10", "J", "Q", "K"};
constexpr const char* kStyleNames[kStyles] = {"classic", "large print"};

// Sizes on the sheet, in pixels.
constexpr int kMargin = 30;
constexpr int kGap = 12;
constexpr int kCardW = 170, kCardH = 258;   // the portrait table's card at 1080 × 1920
constexpr int kSmallW = 78, kSmallH = 118;  // the landscape table's card in a 960 × 540 window
constexpr int kPortraitW = 216, kPortraitH = 384;
constexpr int kLandscapeW = 384, kLandscapeH = 216;
constexpr int kRowLabelW = 130;
constexpr int kLabelH = 26;
constexpr int kTitleH = 44;
constexpr int kSectionGap = 36;

constexpr int kStyleBlockW = kRowLabelW + kRanks * (kCardW + kGap);
constexpr int kSheetW = 2 * kMargin + kStyles * kStyleBlockW + kSectionGap;

constexpr eng::Color kPaper{0.22f, 0.23f, 0.25f, 1};
constexpr eng::Color kInk{0.95f, 0.95f, 0.95f, 1};
constexpr eng::Color kDim{0.70f, 0.72f, 0.75f, 1};

// The layout id the catalogue reads; set to a landscape id to take the landscape pictures.
class SheetLayout final : public AdaptiveLayout {
 public:
  int CurrentLayout() const override { return layout; }
  void AddLinser(Listener, int) override {}
  int layout = 0;
};

struct Options {
  std::string out;
  std::string assets;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--assets" && i + 1 < argc) {
      o.assets = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && o.out.empty()) {
      o.out = arg;
    } else {
      return std::nullopt;
    }
  }
  if (o.out.empty()) return std::nullopt;
  return o;
}

// Builds the sheet as a tree of nodes placed in sheet pixels (origin top left, y down).
class Sheet {
 public:
  Sheet(eng::Node& root, eng::Assets& assets) : root_(root), assets_(assets) {
    white_ = SolidSprite(1, 1, [](int, int) { return 0xFFFFFFFFu; }, "white");
    // Card-sized, so the squares are drawn one to one and stay crisp.
    const auto square = [](int x, int y) { return ((x / 10 + y / 10) % 2) ? 0xFF9A9A9Au : 0xFFDADADAu; };
    checker_ = SolidSprite(kCardW, kCardH, square, "checker");
  }

  eng::Node* Box(std::string name, int x, int y, int w, int h) {
    eng::Node* node = root_.AddChild(std::move(name));
    node->set_anchors({0, 1}, {0, 1});
    node->set_pivot({0, 1});
    node->set_size_delta({static_cast<float>(w), static_cast<float>(h)});
    node->set_anchored_position(eng::Vec2{static_cast<float>(x), static_cast<float>(-y)});
    return node;
  }

  void Fill(int x, int y, int w, int h, eng::Color color) {
    auto* image = Box("fill", x, y, w, h)->AddComponent<eng::Image>();
    image->set_sprite(white_);
    image->set_color(color);
  }

  void Checker(int x, int y, int w, int h) {
    Box("checker", x, y, w, h)->AddComponent<eng::Image>()->set_sprite(checker_);
  }

  // A picture, or a red box with the reason when the catalogue gave none.
  void Picture(const eng::SpritePtr& sprite, int x, int y, int w, int h, const std::string& what) {
    if (!sprite) {
      std::fprintf(stderr, "contact_sheet: no picture for %s\n", what.c_str());
      ++missing_;
      Fill(x, y, w, h, {0.8f, 0.1f, 0.1f, 1});
      Label("missing", x, y + h / 2 - 12, w, 24, 18, kInk, eng::TextAlign::Center);
      return;
    }
    Box(what, x, y, w, h)->AddComponent<eng::Image>()->set_sprite(sprite);
  }

  void Label(std::string text, int x, int y, int w, int h, int size, eng::Color color,
             eng::TextAlign align = eng::TextAlign::Left, bool bold = false) {
    auto* t = Box("label", x, y, w, h)->AddComponent<eng::Text>();
    t->set_text(std::move(text));
    t->set_font_size(size);
    t->set_color(color);
    t->set_align(align);
    t->set_bold(bold);
    t->set_wrap(false);
  }

  void Title(std::string text, int x, int y) {
    Label(std::move(text), x, y, kSheetW - x, kTitleH - 8, 30, kInk, eng::TextAlign::Left, true);
  }

  int missing() const { return missing_; }

 private:
  template <typename PixelFn>
  eng::SpritePtr SolidSprite(int w, int h, PixelFn pixel, std::string name) {
    eng::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) return nullptr;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = pixel(x, y);
    return assets_.MakeSprite(*s, std::move(name));
  }

  eng::Node& root_;
  eng::Assets& assets_;
  eng::SpritePtr white_, checker_;
  int missing_ = 0;
};

// A photo stand-in for the player's own back: a colour ramp with a grid, so the frame's window
// and the crop show clearly.
eng::SurfacePtr SamplePhoto() {
  constexpr int w = 600, h = 800;
  eng::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  if (!s) return nullptr;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
      const bool line = x % 50 < 3 || y % 50 < 3;
      p[0] = line ? 255 : static_cast<Uint8>(40 + 200 * x / w);
      p[1] = line ? 255 : static_cast<Uint8>(60 + 120 * y / h);
      p[2] = line ? 255 : 170;
      p[3] = 255;
    }
  return s;
}

// Both styles side by side: a column per rank, a row per suit; returns the bottom edge.
int FaceSection(Sheet& sheet, ResoucesManager& res, int top) {
  sheet.Title("Card faces (GetCardFront suit, rank, mode; mode 0 = style 0, mode 1 = style 1)", kMargin, top);
  const int headerY = top + kTitleH;
  int bottom = headerY;
  for (int style = 0; style < kStyles; ++style) {
    const int left = kMargin + style * (kStyleBlockW + kSectionGap);
    const std::string heading = "style " + std::to_string(style) + " - " + kStyleNames[style];
    sheet.Label(heading, left, headerY, kStyleBlockW, 32, 26, kInk, eng::TextAlign::Left, true);
    const int gridX = left + kRowLabelW, gridY = headerY + 40;
    for (int rank = 0; rank < kRanks; ++rank)
      sheet.Label(std::string("rank ") + std::to_string(rank) + " = " + kRankNames[rank],
                  gridX + rank * (kCardW + kGap), gridY, kCardW, kLabelH, 20, kDim, eng::TextAlign::Center);
    const int rowH = kCardH + kLabelH + kGap;
    for (int suit = 0; suit < kSuits; ++suit) {
      const int y = gridY + kLabelH + 4 + suit * rowH;
      sheet.Label("suit " + std::to_string(suit), left, y + kCardH / 2 - 30, kRowLabelW - 8, 28, 22, kInk);
      sheet.Label(kSuitNames[suit], left, y + kCardH / 2, kRowLabelW - 8, 28, 22, kDim);
      for (int rank = 0; rank < kRanks; ++rank) {
        const int x = gridX + rank * (kCardW + kGap);
        const std::string what = "style " + std::to_string(style) + " / " + kSuitNames[suit] + " / " + kRankNames[rank];
        sheet.Picture(res.GetCardFront(suit, rank, style), x, y, kCardW, kCardH, what);
        sheet.Label(ResoucesManager::FaceSpriteName(style, suit, rank), x, y + kCardH + 2, kCardW, kLabelH - 4, 18,
                    kDim, eng::TextAlign::Center);
      }
      bottom = y + rowH;
    }
  }
  return bottom;
}

// Every face again at the smallest size a layout draws cards: one row per style.
int SmallFaceSection(Sheet& sheet, ResoucesManager& res, int top) {
  sheet.Title("Card faces at the smallest drawn size (78 x 118, landscape 960 x 540 window)", kMargin, top);
  int y = top + kTitleH;
  for (int style = 0; style < kStyles; ++style) {
    sheet.Label("style " + std::to_string(style), kMargin, y + kSmallH / 2 - 14, kRowLabelW - 8, 28, 22, kInk);
    for (int suit = 0; suit < kSuits; ++suit)
      for (int rank = 0; rank < kRanks; ++rank) {
        const int i = suit * kRanks + rank;
        const int x = kMargin + kRowLabelW + i * (kSmallW + 8) + suit * 14;
        const std::string what =
            "small style " + std::to_string(style) + " / " + kSuitNames[suit] + " / " + kRankNames[rank];
        sheet.Picture(res.GetCardFront(suit, rank, style), x, y, kSmallW, kSmallH, what);
      }
    y += kSmallH + kGap + 4;
  }
  return y;
}

// The built-in backs, the frame of the player's own back (over a checkerboard, so its
// transparent window shows) and a back framed from a sample photo.
int BackSection(Sheet& sheet, ResoucesManager& res, eng::Assets& assets, int top) {
  sheet.Title("Card backs (GetCardBack 0-6), the frame cardBackRim, and a user back framed from a sample photo",
              kMargin, top);
  const int y = top + kTitleH;
  res.LoadCardBacks();
  int x = kMargin;
  for (int i = 0; i < kBacks; ++i, x += kCardW + kGap) {
    sheet.Picture(res.GetCardBack(i), x, y, kCardW, kCardH, "back " + std::to_string(i));
    sheet.Label("back " + std::to_string(i), x, y + kCardH + 2, kCardW, kLabelH - 4, 20, kDim, eng::TextAlign::Center);
  }
  x += kSectionGap;
  eng::Archive* rimArchive = assets.Open("cardbackrim");
  sheet.Checker(x, y, kCardW, kCardH);
  sheet.Picture(rimArchive ? rimArchive->Sprite("cardBackRim") : nullptr, x, y, kCardW, kCardH, "cardBackRim");
  sheet.Label("cardBackRim", x, y + kCardH + 2, kCardW, kLabelH - 4, 20, kDim, eng::TextAlign::Center);
  x += kCardW + kGap;
  if (const eng::SurfacePtr photo = SamplePhoto(); photo && res.AddUserCardBack(*photo, ResoucesManager::kAppend)) {
    sheet.Picture(res.GetCardBack(res.CardBackCount() - 1), x, y, kCardW, kCardH, "user back");
  } else {
    sheet.Picture(nullptr, x, y, kCardW, kCardH, "user back");
  }
  sheet.Label("user back (sample)", x, y + kCardH + 2, kCardW, kLabelH - 4, 20, kDim, eng::TextAlign::Center);
  return y + kCardH + kLabelH + kGap;
}

// The built-in backgrounds, portrait pictures in one row and landscape pictures in the next.
int BackgroundSection(Sheet& sheet, ResoucesManager& res, SheetLayout& layout, int top) {
  sheet.Title("Backgrounds (GetBGSprite 0-4 in layout 0, portrait, and layout 2, landscape)", kMargin, top);
  int y = top + kTitleH;
  struct Orientation {
    int layout, w, h;
    const char* name;
  };
  for (const Orientation o : {Orientation{0, kPortraitW, kPortraitH, "portrait"},
                              Orientation{2, kLandscapeW, kLandscapeH, "landscape"}}) {
    layout.layout = o.layout;
    for (int i = 0; i < ResoucesManager::kBuiltInBackgrounds; ++i) {
      const int x = kMargin + i * (o.w + kSectionGap);
      const std::string what = "bg " + std::to_string(i) + " " + o.name;
      sheet.Picture(res.GetBGSprite(i), x, y, o.w, o.h, what);
      sheet.Label(what, x, y + o.h + 2, o.w, kLabelH - 4, 20, kDim, eng::TextAlign::Center);
    }
    y += o.h + kLabelH + kGap;
  }
  return y;
}

int Height() {
  const int faces = kTitleH + 40 + kLabelH + 4 + kSuits * (kCardH + kLabelH + kGap);
  const int small = kTitleH + kStyles * (kSmallH + kGap + 4);
  const int backs = kTitleH + kCardH + kLabelH + kGap;
  const int backgrounds = kTitleH + kPortraitH + kLandscapeH + 2 * (kLabelH + kGap);
  return 2 * kMargin + faces + small + backs + backgrounds + 3 * kSectionGap;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::fputs("usage: contact_sheet OUT.png [--assets DIR]\n", stderr);
    return 2;
  }
  const std::optional<std::filesystem::path> folder = eng::Assets::FindFolder(options->assets);
  if (!folder) {
    std::fputs("contact_sheet: no asset folder found\n", stderr);
    return 1;
  }

  eng::AppConfig config;
  config.title = "contact sheet";
  config.width = kSheetW;
  config.height = Height();
  config.headless = true;
  config.fixed_step = 1.0f / 60.0f;
  eng::App app(config);
  if (!app.ok()) return 1;

  eng::Assets assets(*folder, app.sdl_renderer());
  SheetLayout layout;
  ResoucesManager res(assets, &layout);
  Sheet sheet(app.scene().root(), assets);
  sheet.Fill(0, 0, config.width, config.height, kPaper);

  int y = kMargin;
  y = FaceSection(sheet, res, y) + kSectionGap;
  y = SmallFaceSection(sheet, res, y) + kSectionGap;
  y = BackSection(sheet, res, assets, y) + kSectionGap;
  BackgroundSection(sheet, res, layout, y);

  app.Run(1);
  if (!app.Screenshot(options->out)) {
    std::fprintf(stderr, "contact_sheet: cannot write %s\n", options->out.c_str());
    return 1;
  }
  if (sheet.missing() > 0) {
    std::fprintf(stderr, "contact_sheet: %d pictures missing (drawn as red boxes)\n", sheet.missing());
    return 1;
  }
  return 0;
}
