/*
 * Checks how asset archives are opened, searched and released, using small folders that each test
 * writes to disk first. A manifest.json under Bundle/<archive> lists the entries; Assets opens it
 * into an Archive, which then hands out sprites, atlas cells, templates, sound paths and raw
 * pixels by name. The files have to exist before the call that reads them, and a LogCapture has to
 * be alive before the call whose messages it checks. Many tests pass a null renderer, which still
 * gives sprites their rects and borders but no texture. Refusals are checked twice over, by the
 * empty result and by the logged reason.
 */
#include "engine/assets.h"

#include <gtest/gtest.h>

#include <array>

#include <fmt/format.h>

#include "asset_fixture.h"
#include "engine/log.h"
#include "engine/template.h"
#include "support/harness.h"

namespace {
namespace fs = std::filesystem;
using eng::Assets;
using eng::AssetType;
using fixture::WritePng;
using fixture::WriteText;

// A null sprite becomes "<null>" in the list, so a failed load shows up as a readable mismatch
// instead of a crash.
std::vector<std::string> Names(const std::vector<eng::SpritePtr>& sprites) {
  std::vector<std::string> names;
  for (const auto& s : sprites) names.push_back(s ? s->name : "<null>");
  return names;
}

// One archive "ui" with a picture, an atlas, a template and a sound, listed out of alphabetical
// order so that the manifest's order is what a test sees.
class AssetsTest : public ::testing::Test {
 protected:
  // Other tests rely on these exact values: zeta is 4x3, blue with a red first pixel, and the
  // sheet is 16 wide while its cells are 8 and 6. The writers create the folders as they go.
  // flip.wav holds plain text, which is enough because the tests only ask for its path.
  void SetUp() override {
    const fs::path ui = root() / "Bundle" / "ui";
    WritePng(ui / "zeta.png", 4, 3, {0, 0, 255, 255}, {255, 0, 0, 255});
    WritePng(ui / "sheet.png", 16, 16);
    WriteText(ui / "sheet.json", R"({ "sprites": [
        { "name": "btn_undo", "x": 8, "y": 0, "w": 8, "h": 4, "border": [1, 2, 3, 4] },
        { "name": "btn_hint", "x": 0, "y": 4, "w": 6, "h": 12 } ] })");
    WritePng(ui / "alpha.png", 2, 2);
    WriteText(ui / "Panel.json", R"({ "name": "Panel" })");
    WriteText(ui / "flip.wav", "not really a sound");
    WriteText(ui / "manifest.json", R"({ "assets": [
        { "name": "zeta", "type": "sprite", "file": "zeta.png", "border": [1, 0, 1, 0] },
        { "name": "UI", "type": "atlas", "file": "sheet.png", "rects": "sheet.json" },
        { "name": "Panel", "type": "template", "file": "Panel.json" },
        { "name": "flip", "type": "audio", "file": "flip.wav" },
        { "name": "alpha", "type": "sprite", "file": "alpha.png" } ] })");
  }
  const fs::path& root() const { return temp_.path(); }
  // GoogleTest builds a new fixture object for each test, so archives that one test adds under
  // root() do not appear in another.
  testing_support::TempDir temp_;
};

TEST_F(AssetsTest, ManifestOrderAtlasRectsAndSizesWithoutRenderer) {
  Assets assets(root(), nullptr);
  eng::Archive* ui = assets.Open("ui");
  ASSERT_NE(ui, nullptr);

  std::vector<std::pair<std::string, AssetType>> entries;
  for (const auto& a : ui->assets()) entries.emplace_back(a.name, a.type);
  const std::vector<std::pair<std::string, AssetType>> expected = {
      {"zeta", AssetType::Sprite}, {"UI", AssetType::Atlas}, {"Panel", AssetType::Template},
      {"flip", AssetType::Audio}, {"alpha", AssetType::Sprite}};
  EXPECT_EQ(entries, expected);

  // Atlas cells come in place of their atlas, in the atlas's own order.
  EXPECT_EQ(Names(ui->LoadAllSprites()), (std::vector<std::string>{"zeta", "btn_undo", "btn_hint", "alpha"}));

  // Held by reference so that the lookups further down can be compared with these same pointers;
  // equal pointers prove that a cell is shared and not built again.
  const auto& cells = ui->LoadAtlas("UI");
  ASSERT_EQ(cells.size(), 2u);
  const SDL_Rect undo = cells[0]->rect, hint = cells[1]->rect;
  EXPECT_EQ((std::array{undo.x, undo.y, undo.w, undo.h}), (std::array{8, 0, 8, 4}));
  EXPECT_EQ((std::array{hint.x, hint.y, hint.w, hint.h}), (std::array{0, 4, 6, 12}));
  EXPECT_EQ((std::array{cells[0]->border[0], cells[0]->border[1], cells[0]->border[2], cells[0]->border[3]}),
            (std::array{1.f, 2.f, 3.f, 4.f}));
  // btn_hint has no "border" key in sheet.json, and a missing border counts as none.
  EXPECT_FALSE(cells[1]->HasBorder());

  const eng::SpritePtr zeta = ui->Sprite("zeta");
  ASSERT_NE(zeta, nullptr);
  // Without a renderer there is nothing to upload to, yet the size below is still known from the
  // picture file.
  EXPECT_EQ(zeta->texture, nullptr);
  EXPECT_EQ(zeta->rect.w, 4);
  EXPECT_EQ(zeta->rect.h, 3);
  EXPECT_EQ(zeta->border[0], 1);
  // Found by bare name or through its atlas, and loaded once.
  EXPECT_EQ(ui->Sprite("btn_hint"), cells[1]);
  EXPECT_EQ(ui->Sprite("UI/btn_hint"), cells[1]);
  EXPECT_EQ(ui->Sprite("zeta"), zeta);

  EXPECT_EQ(ui->AudioPath("flip"), root() / "Bundle" / "ui" / "flip.wav");
  EXPECT_EQ(ui->FilesOf(AssetType::Template), (std::vector<fs::path>{root() / "Bundle" / "ui" / "Panel.json"}));
  EXPECT_EQ(assets.Open("ui"), ui) << "an open archive is answered, not opened twice";
}

TEST_F(AssetsTest, RendererBackedSpritesSurviveTheirArchive) {
  fixture::SoftwareRenderer renderer;
  ASSERT_NE(renderer.get(), nullptr) << SDL_GetError();
  // Declared after the renderer, so they are destroyed before it. The order matters because
  // SDL_DestroyRenderer also frees the textures that belong to the renderer, and a sprite must not
  // outlive that.
  eng::SpritePtr zeta, undo;
  {
    Assets assets(root(), renderer.get());
    eng::Archive* ui = assets.Open("ui");
    ASSERT_NE(ui, nullptr);
    zeta = ui->Sprite("zeta");
    undo = ui->Sprite("btn_undo");
    ASSERT_NE(zeta, nullptr);
    ASSERT_NE(undo, nullptr);
    assets.Release("ui");
    EXPECT_FALSE(assets.IsOpen("ui"));
    EXPECT_EQ(assets.Find("ui"), nullptr);
    // Opening again reads the archive afresh.
    ASSERT_NE(assets.Open("ui"), nullptr);
    // The first zeta is still held here, so its address cannot have been reused; a different
    // pointer really means a new sprite.
    EXPECT_NE(assets.Find("ui")->Sprite("zeta"), zeta);
  }
  // The archive and its owner are gone; the sprites and their textures are not.
  ASSERT_NE(zeta->texture, nullptr);
  ASSERT_NE(zeta->texture->get(), nullptr);
  // Starting from zero makes a failed query show up as a wrong size in the checks below.
  int w = 0, h = 0;
  SDL_QueryTexture(zeta->texture->get(), nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 3);
  // The width is that of the whole 16-pixel sheet, not the 8 of the undo cell; the cell's own
  // place is kept in its rect.
  EXPECT_EQ(undo->texture->width(), 16) << "atlas cells share the sheet's texture";
}

TEST_F(AssetsTest, PixelsAreDecodedAsRgba) {
  Assets assets(root(), nullptr);
  eng::Archive* ui = assets.Open("ui");
  ASSERT_NE(ui, nullptr);
  eng::SurfacePtr pixels = ui->LoadPixels("zeta");
  ASSERT_NE(pixels, nullptr);
  // Has to hold before the bytes are read: RGBA32 means red, green, blue, alpha in memory order on
  // either endianness, four bytes a pixel. So p[0] to p[3] are pixel (0, 0) and p[4] to p[7] are
  // pixel (1, 0).
  ASSERT_EQ(pixels->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
  const auto* p = static_cast<const Uint8*>(pixels->pixels);
  EXPECT_EQ((std::array{p[0], p[1], p[2], p[3]}), (std::array<Uint8, 4>{255, 0, 0, 255}));  // the corner
  EXPECT_EQ((std::array{p[4], p[5], p[6], p[7]}), (std::array<Uint8, 4>{0, 0, 255, 255}));  // the fill
}

TEST_F(AssetsTest, BrokenArchivesAreRefusedAndNamed) {
  const fs::path bundle = root() / "Bundle";
  // The list is never closed, so this fails as JSON, while the next manifest parses but has no
  // "assets" list.
  WriteText(bundle / "notjson" / "manifest.json", R"({ "assets": [ )");
  WriteText(bundle / "nolist" / "manifest.json", R"({ "files": [] })");
  struct Case {
    const char* archive;
    const char* logged;
  };
  // Four ways to fail: no such folder, malformed JSON, a missing list, and a name that climbs out
  // of Bundle. The first three are reported by manifest path, the last by the quoted name itself.
  for (const Case& c : {Case{"absent", "Bundle/absent/manifest.json"}, Case{"notjson", "Bundle/notjson/manifest.json"},
                        Case{"nolist", "Bundle/nolist/manifest.json"}, Case{"../ui", "\"../ui\""}}) {
    SCOPED_TRACE(c.archive);
    // A fresh capture for each case keeps one archive's message from satisfying the check of
    // another.
    eng::LogCapture log;
    Assets assets(root(), nullptr);
    EXPECT_EQ(assets.Open(c.archive), nullptr);
    EXPECT_TRUE(log.Contains(c.logged));
  }
}

TEST_F(AssetsTest, BrokenEntriesAreSkippedAndNamedWhileTheRestLoads) {
  const fs::path dir = root() / "Bundle" / "mixed";
  WritePng(dir / "sheet.png", 8, 8);
  // On the 8x8 sheet "inside" fits exactly. "outside" starts at 4 and is 8 long, so it would end
  // at 12. "unsized" lacks "w" and "h".
  WriteText(dir / "cells.json", R"({ "sprites": [ { "name": "inside", "x": 0, "y": 0, "w": 8, "h": 8 },
                                                   { "name": "outside", "x": 4, "y": 4, "w": 8, "h": 8 },
                                                   { "name": "unsized", "x": 0, "y": 0 } ] })");
  WriteText(dir / "broken.json", "{ \"name\": ");
  WriteText(dir / "manifest.json", R"({ "assets": [
      { "name": "gone", "type": "sprite", "file": "missing.png" },
      { "name": "song", "type": "video", "file": "song.mp4" },
      { "name": "sheet", "type": "atlas", "file": "sheet.png", "rects": "cells.json" },
      { "name": "Broken", "type": "template", "file": "broken.json" },
      "just a string" ] })");
  eng::LogCapture log;
  Assets assets(root(), nullptr);
  eng::Archive* a = assets.Open("mixed");
  ASSERT_NE(a, nullptr);
  // The three kept are gone, sheet and Broken. An entry whose file is missing or malformed still
  // counts here, because its file is judged only when it is loaded.
  EXPECT_EQ(a->assets().size(), 3u) << "the unknown type and the non-object entry are dropped";
  EXPECT_TRUE(log.Contains("unknown type \"video\""));
  // Entries are numbered from zero, so the fifth one, the bare string, is entry 4. In the same way
  // the third cell is reported below as cell 2.
  EXPECT_TRUE(log.Contains("entry 4 refused"));

  EXPECT_EQ(a->Sprite("gone"), nullptr);
  EXPECT_TRUE(log.Contains("Bundle/mixed/missing.png"));

  // Bad cells cost only themselves; the atlas still loads with the one that fits.
  EXPECT_EQ(Names(a->LoadAtlas("sheet")), (std::vector<std::string>{"inside"}));
  EXPECT_TRUE(log.Contains("Bundle/mixed/cells.json: cell 'outside' lies outside the 8x8 sheet"));
  EXPECT_TRUE(log.Contains("Bundle/mixed/cells.json: cell 2 refused"));

  EXPECT_EQ(a->LoadTemplate("Broken"), nullptr);
  EXPECT_TRUE(log.Contains("Template Bundle/mixed/broken.json: malformed file"));
  EXPECT_EQ(a->LoadTemplate("Nothing"), nullptr);
  EXPECT_TRUE(log.Contains("archive 'mixed' has no template 'Nothing'"));
}

TEST_F(AssetsTest, ManifestPathsCannotLeaveTheArchive) {
  // A real picture just outside the archive, which an escaping path would reach.
  WritePng(root() / "Bundle" / "secret.png", 2, 2);
  WritePng(root() / "Bundle" / "esc" / "sub" / "ok.png", 2, 2);
  // The raw string is broken off once to splice in an absolute path, known only at run time.
  // "deep" enters sub and then climbs two levels, ending one above the archive. "atlas" names a
  // good picture, but its rects path escapes, and that alone refuses the entry. In "ok" the folder
  // x does not exist; the path comes down to sub/ok.png once its dots are resolved.
  WriteText(root() / "Bundle" / "esc" / "manifest.json", R"({ "assets": [
      { "name": "up", "type": "sprite", "file": "../secret.png" },
      { "name": "deep", "type": "sprite", "file": "sub/../../secret.png" },
      { "name": "abs", "type": "sprite", "file": ")" + (root() / "Bundle" / "secret.png").string() + R"(" },
      { "name": "empty", "type": "sprite", "file": "" },
      { "name": "atlas", "type": "atlas", "file": "sub/ok.png", "rects": "../../rects.json" },
      { "name": "ok", "type": "sprite", "file": "sub/./x/../ok.png" } ] })");
  eng::LogCapture log;
  Assets assets(root(), nullptr);
  eng::Archive* a = assets.Open("esc");
  ASSERT_NE(a, nullptr);
  for (const char* name : {"up", "deep", "abs", "empty", "atlas"}) {
    SCOPED_TRACE(name);
    // A null Info shows that the entry was dropped when the manifest was read, not merely that its
    // picture failed to load.
    EXPECT_EQ(a->Info(name), nullptr);
    EXPECT_TRUE(log.Contains(std::string("'") + name + "'"));
  }
  EXPECT_TRUE(log.Contains("\"../secret.png\" leaves the archive folder"));
  ASSERT_NE(a->Sprite("ok"), nullptr) << "a path that stays inside is fine however it is written";
  EXPECT_EQ(a->assets().size(), 1u);
}

TEST_F(AssetsTest, ReadTextStaysInsideTheAssetFolder) {
  WriteText(root() / "Language" / "en.json", R"({"k": "v"})");
  // The file really exists, so the refusals below come from the path and not from a missing file.
  WriteText(root().parent_path() / "outside.txt", "secret");
  eng::LogCapture log;
  Assets assets(root(), nullptr);
  EXPECT_EQ(assets.ReadText("Language/en.json"), std::optional<std::string>(R"({"k": "v"})"));
  EXPECT_EQ(assets.ReadText("Language/xx.json"), std::nullopt);
  EXPECT_TRUE(log.Contains("Language/xx.json"));
  EXPECT_EQ(assets.ReadText("../outside.txt"), std::nullopt);
  EXPECT_EQ(assets.ReadText((root().parent_path() / "outside.txt").string()), std::nullopt);
  // One for the relative path and one for the absolute. The missing xx.json lies inside the folder
  // and so does not add a third.
  EXPECT_EQ(log.Count("not a path inside the asset folder"), 2u);
  // It was written beside the temporary folder, not in it, so it is removed by hand. The checks
  // above are EXPECTs, which carry on after a failure, so this line is still reached.
  fs::remove(root().parent_path() / "outside.txt");
}

TEST(AssetFolder, ChosenInOrderOfPreference) {
  testing_support::TempDir temp;
  const fs::path explicitDir = temp.path() / "given", envDir = temp.path() / "env";
  const fs::path besideDir = temp.path() / "bin", prefixDir = temp.path() / "usr";
  // The first two are asset folders themselves, while the program's folder and the prefix are only
  // starting points, below which "assets" and "share/marrowfin/assets" are looked for.
  for (const fs::path& p : {explicitDir, envDir, besideDir / "assets", prefixDir / "share" / "marrowfin" / "assets"})
    fs::create_directories(p);
  const std::string missing = (temp.path() / "missing").string();
  struct Case {
    const char* what;
    eng::AssetFolderSearch search;
    std::optional<fs::path> expected;
    // Null means that the choice must be made without logging anything.
    const char* logged;
  };
  // Each search lists the requested folder, the environment's, the program's and the install
  // prefix, in falling preference. An empty entry is passed over silently, while a requested or
  // environment folder that does not exist is logged and the search goes on. In the moved install
  // the prefix leads nowhere, but the program sits in usr/bin, so the copy is found at
  // ../share/marrowfin/assets.
  const Case cases[] = {
      {"explicit first", {explicitDir, envDir, besideDir, prefixDir}, explicitDir, nullptr},
      {"environment next", {"", envDir, besideDir, prefixDir}, envDir, nullptr},
      {"a missing request is named", {missing, envDir, besideDir, prefixDir}, envDir, "given by --assets does not exist"},
      {"beside the program", {"", missing, besideDir, prefixDir}, besideDir / "assets", "given by MARROWFIN_ASSETS"},
      {"the installed copy", {"", "", temp.path() / "nobin", prefixDir}, prefixDir / "share" / "marrowfin" / "assets", nullptr},
      {"an install moved to another prefix", {"", "", prefixDir / "bin", temp.path() / "elsewhere"},
       prefixDir / "share" / "marrowfin" / "assets", nullptr},
      {"nothing at all", {"", "", "", ""}, std::nullopt, "no asset folder found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::LogCapture log;
    EXPECT_EQ(Assets::ChooseFolder(c.search), c.expected);
    if (c.logged) {
      EXPECT_TRUE(log.Contains(c.logged));
    } else {
      EXPECT_TRUE(log.lines().empty());
    }
    // Only the two "given by" messages speak of a particular folder, and both cases use the same
    // missing path. The "no asset folder found" case has no path to name.
    if (c.logged && std::string_view(c.logged).find("given by") != std::string_view::npos) {
      EXPECT_TRUE(log.Contains(missing)) << "the missing folder is named";
    }
  }
}

TEST_F(AssetsTest, SpriteReferencesResolveAcrossOpenArchives) {
  WritePng(root() / "Bundle" / "theme" / "icon.png", 2, 2);
  WriteText(root() / "Bundle" / "theme" / "manifest.json",
            R"({ "assets": [ { "name": "icon", "type": "sprite", "file": "icon.png" } ] })");
  Assets assets(root(), nullptr);
  eng::Archive* ui = assets.Open("ui");
  eng::Archive* theme = assets.Open("theme");
  ASSERT_NE(ui, nullptr);
  ASSERT_NE(theme, nullptr);
  const eng::SpritePtr undo = ui->Sprite("btn_undo");
  const eng::SpritePtr icon = theme->Sprite("icon");
  // "ui" is the archive and "UI" the atlas inside it. A bare name is looked up in the home archive
  // alone, so "icon" fails from ui. With a prefix, the first part may be an archive or an atlas,
  // and the atlas may belong to another open archive, as "UI/btn_undo" asked from theme shows. A
  // full archive/atlas/cell reference needs no home.
  struct Case {
    const char* ref;
    eng::Archive* home;
    eng::SpritePtr expected;
  };
  for (const Case& c : {Case{"icon", theme, icon}, Case{"icon", ui, nullptr}, Case{"theme/icon", ui, icon},
                        Case{"UI/btn_undo", theme, undo}, Case{"ui/UI/btn_undo", nullptr, undo},
                        Case{"ui/btn_undo", theme, undo}, Case{"UI/nothing", theme, nullptr}, Case{"", ui, nullptr}}) {
    SCOPED_TRACE(c.ref);
    EXPECT_EQ(assets.FindSprite(c.ref, c.home), c.expected);
  }
  // The test still holds the undo sprite, so the failed lookup shows that references go through
  // open archives and not through whatever sprites are alive.
  assets.Release("ui");
  EXPECT_EQ(assets.FindSprite("UI/btn_undo", theme), nullptr) << "a released archive no longer serves lookups";
}

TEST_F(AssetsTest, PrefetchedPicturesMatchPlainLoadsAndFailuresAreLoggedOnceByTheLoad) {
  // Flattens rect and border into plain numbers, because sprites from two separate Assets are
  // different objects and cannot be compared by pointer. Cutting borders to int loses nothing
  // here, as the fixture's are whole.
  const auto describe = [](const std::vector<eng::SpritePtr>& sprites) {
    std::vector<std::array<int, 8>> out;
    for (const auto& s : sprites)
      out.push_back({s->rect.x, s->rect.y, s->rect.w, s->rect.h, int(s->border[0]), int(s->border[1]),
                     int(s->border[2]), int(s->border[3])});
    return out;
  };
  Assets plain(root(), nullptr);
  Assets ahead(root(), nullptr);
  // Panel is a template and "nothing" is not listed at all; neither may disturb the pictures
  // fetched along with them.
  ahead.TryOpen("ui")->Prefetch({"alpha", "UI", "zeta", "Panel", "nothing"});
  EXPECT_EQ(Names(ahead.Find("ui")->LoadAllSprites()), Names(plain.Open("ui")->LoadAllSprites()));
  EXPECT_EQ(describe(ahead.Find("ui")->LoadAllSprites()), describe(plain.Find("ui")->LoadAllSprites()));

  const fs::path dir = root() / "Bundle" / "broken";
  WriteText(dir / "cells.json", R"({ "sprites": [ { "name": "c", "x": 0, "y": 0, "w": 1, "h": 1 } ] })");
  WriteText(dir / "manifest.json", R"({ "assets": [
      { "name": "gone", "type": "sprite", "file": "gone.png" },
      { "name": "sheet", "type": "atlas", "file": "nosheet.png", "rects": "cells.json" } ] })");
  eng::LogCapture log;
  Assets assets(root(), nullptr);
  // TryOpen answers null without a message, and the Open of the same name further down is what
  // logs it. That is why the count of "archive 'absent' not found" is one and not two.
  EXPECT_EQ(assets.TryOpen("absent"), nullptr);
  eng::Archive* broken = assets.TryOpen("broken");
  ASSERT_NE(broken, nullptr);
  broken->Prefetch({"gone", "sheet"});
  // Both pictures are missing and have already been asked for by now. The failures surface only
  // when Sprite and LoadAtlas need them, once each.
  EXPECT_EQ(log.Count("Assets:"), 0u) << "work ahead of need reports nothing itself";
  EXPECT_EQ(broken->Sprite("gone"), nullptr);
  EXPECT_TRUE(broken->LoadAtlas("sheet").empty());
  EXPECT_EQ(assets.Open("absent"), nullptr);
  EXPECT_EQ(log.Count("sprite 'gone' from Bundle/broken/gone.png"), 1u);
  EXPECT_EQ(log.Count("atlas 'sheet' from Bundle/broken/nosheet.png"), 1u);
  EXPECT_EQ(log.Count("archive 'absent' not found"), 1u);
}

// Pictures are sized from their headers and refused beyond the limits before anything is decoded,
// whoever decodes them: the parse-only loader, the software compositor's, and raw pixel reads.
TEST_F(AssetsTest, PicturesBeyondTheLimitsOrOfOtherFormatsAreRefusedBeforeDecoding) {
  const fs::path dir = root() / "Bundle" / "pics";
  // WritePicture creates the folder and the two header writers below do not, so a picture has to
  // be written first.
  fixture::WritePicture(dir / "wide.png", 16385, 1, "png");
  fixture::WritePicture(dir / "tall.jpg", 1, 16385, "jpg");
  // The two huge files hold headers and no pixels, so a message with their exact size can only
  // come from reading the header. Their sides are far shorter than 16385, but 8193 x 8193 is
  // 67,125,249 texels, against 16385 for the wide strip; the cases strain both length and area.
  fixture::WritePngHeader(dir / "huge.png", 8193, 8193);
  fixture::WriteJpegHeader(dir / "huge.jpg", 9000, 9000);
  fixture::WritePicture(dir / "photo.bmp", 4, 4, "bmp");
  fixture::WritePicture(dir / "fine.jpg", 64, 32, "jpg");
  WriteText(dir / "manifest.json", R"({ "assets": [
      { "name": "wide", "type": "sprite", "file": "wide.png" },
      { "name": "tall", "type": "sprite", "file": "tall.jpg" },
      { "name": "hugePng", "type": "sprite", "file": "huge.png" },
      { "name": "hugeJpeg", "type": "sprite", "file": "huge.jpg" },
      { "name": "bmp", "type": "sprite", "file": "photo.bmp" },
      { "name": "fine", "type": "sprite", "file": "fine.jpg" } ] })");
  const struct {
    const char* sprite;
    const char* refusal;  // null: loads
  } cases[] = {{"wide", "16385x1 texels is refused"},    {"tall", "1x16385 texels is refused"},
               {"hugePng", "8193x8193 texels is refused"}, {"hugeJpeg", "9000x9000 texels is refused"},
               {"bmp", "not a PNG or JPEG picture"},      {"fine", nullptr}};
  // Lives outside the loop so that it outlasts the Assets made with it.
  fixture::SoftwareRenderer software;
  // The cast is needed because a braced list must have a single element type, and a bare nullptr
  // beside an SDL_Renderer* would not give one.
  for (SDL_Renderer* renderer : {static_cast<SDL_Renderer*>(nullptr), software.get()}) {
    Assets assets(root(), renderer);
    eng::Archive* pics = assets.Open("pics");
    ASSERT_NE(pics, nullptr);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.sprite) + (renderer ? " for the compositor" : " without a renderer"));
      eng::LogCapture log;
      const eng::SpritePtr sprite = pics->Sprite(c.sprite);
      const eng::SurfacePtr pixels = pics->LoadPixels(c.sprite);
      if (!c.refusal) {
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->rect.w, 64);
        EXPECT_EQ(sprite->rect.h, 32);
        EXPECT_NE(pixels, nullptr);
        continue;
      }
      EXPECT_EQ(sprite, nullptr);
      EXPECT_EQ(pixels, nullptr);
      // The capture is new for each case, and both calls above run before any check, so the count
      // is exactly one message from each.
      EXPECT_EQ(log.Count(c.refusal), 2u) << "the sprite and the pixel read each say why";
    }
  }
}

TEST_F(AssetsTest, NineSliceBordersBeyondAnyPictureAreRefused) {
  const fs::path dir = root() / "Bundle" / "borders";
  WritePng(dir / "a.png", 8, 8);
  // The pair brackets the limit: 16385 is refused and 16384 is kept, even though the cells are
  // only 8x8. A border is therefore not measured against its own picture.
  WriteText(dir / "cells.json", R"({ "sprites": [
      { "name": "wide", "x": 0, "y": 0, "w": 8, "h": 8, "border": [0, 0, 16385, 0] },
      { "name": "edge", "x": 0, "y": 0, "w": 8, "h": 8, "border": [0, 16384, 0, 0] } ] })");
  WriteText(dir / "manifest.json", R"({ "assets": [
      { "name": "huge", "type": "sprite", "file": "a.png", "border": [1e30, 0, 0, 0] },
      { "name": "sheet", "type": "atlas", "file": "a.png", "rects": "cells.json" } ] })");
  eng::LogCapture log;
  Assets assets(root(), nullptr);
  eng::Archive* a = assets.Open("borders");
  ASSERT_NE(a, nullptr);
  const struct {
    const char* sprite;
    std::array<float, 4> border;
  } cases[] = {{"huge", {0, 0, 0, 0}}, {"sheet/wide", {0, 0, 0, 0}}, {"sheet/edge", {0, 16384, 0, 0}}};
  // A refused border does not cost the sprite; it loads with all four sides at zero. 16384 is
  // exact as a float, so plain equality works.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sprite);
    const eng::SpritePtr s = a->Sprite(c.sprite);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ((std::array{s->border[0], s->border[1], s->border[2], s->border[3]}), c.border);
  }
  EXPECT_TRUE(log.Contains("'huge' has a malformed \"border\""));
  EXPECT_TRUE(log.Contains("cell 'wide' has a malformed \"border\""));
  EXPECT_FALSE(log.Contains("cell 'edge'"));
}

// A hundred thousand entries, every thousandth repeating an earlier name: comparing each entry
// with every earlier one took minutes; a set of names opens it at once.
TEST_F(AssetsTest, AManifestOfAHundredThousandEntriesOpensWithOneWarningForItsRepeats) {
  constexpr int kEntries = 100000;
  std::string manifest = R"({ "assets": [)";
  for (int i = 0; i < kEntries; ++i) {
    // Entry 999 is named n499, entry 1999 n1499, and so on up to entry 99999, which makes 100
    // repeats, each of a name already seen.
    const int name = i % 1000 == 999 ? i - 500 : i;
    // The doubled braces are how fmt writes a literal brace. Every entry but the first is preceded
    // by a comma.
    manifest += (i ? "," : "") + fmt::format(R"({{"name":"n{}","type":"audio","file":"a"}})", name);
  }
  WriteText(root() / "Bundle" / "big" / "manifest.json", manifest + "] }");
  eng::LogCapture log;
  Assets assets(root(), nullptr);
  eng::Archive* big = assets.Open("big");
  ASSERT_NE(big, nullptr);
  // Repeats stay in the list, so entry numbers still match the manifest; only lookup by name
  // passes them over.
  ASSERT_EQ(big->assets().size(), static_cast<size_t>(kEntries));
  for (int i = 0; i < kEntries; ++i) {
    // No entry carries the names n999, n1999 and so on, so there is nothing to look up. For n499
    // the loop expects entry 499 and not 999: the first of two equal names wins.
    if (i % 1000 == 999) continue;
    ASSERT_EQ(big->Info("n" + std::to_string(i)), &big->assets()[static_cast<size_t>(i)]) << i;
  }
  EXPECT_EQ(log.Count("listed twice"), 1u);
  EXPECT_TRUE(log.Contains("100 entries in all repeat an earlier name"));
}

TEST_F(AssetsTest, TextFilesLargerThanAnyTheGameReadsAreRefused) {
  // 4 << 20 is 4194304, so this file is one byte too long and the next is exactly at the limit.
  // Neither is valid JSON, which does not matter because ReadText returns the text unparsed.
  WriteText(root() / "Language" / "big.json", std::string((4 << 20) + 1, 'x'));
  WriteText(root() / "Language" / "edge.json", std::string(4 << 20, 'x'));
  eng::LogCapture log;
  Assets assets(root(), nullptr);
  EXPECT_EQ(assets.ReadText("Language/big.json"), std::nullopt);
  EXPECT_TRUE(log.Contains("Language/big.json is larger than 4194304 bytes"));
  // With value_or a refused file gives size 0 and a plain failure, where value() would throw.
  EXPECT_EQ(assets.ReadText("Language/edge.json").value_or("").size(), size_t{4} << 20);
}

}  // namespace
