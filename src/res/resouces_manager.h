#pragma once
// The resource catalogue: the one place the game takes its pictures and panel templates from.
// It holds the two card-face styles, the list of card backs and the list of table backgrounds
// (each with a portrait and a landscape picture), opens the asset archives they come from and
// releases each archive a while after use through the delayed-call service; releasing keeps
// every picture and template already taken. The player's own background and card back are
// appended to the lists, so that a theme choice is always an index into a list. One per game
// scene, reached through Instance().
#include <SDL.h>

#include <array>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets.h"
#include "engine/handle.h"
#include "engine/template.h"
#include "engine/texture.h"
#include "layout/adaptive_layout.h"
#include "res/card_sprites.h"
#include "ui/panel_source.h"
#include "ui/ui_panel_type.h"

// The pictures of one table background. A built-in entry gets each picture on first need, so
// `load` may be set with one of them still null.
struct BackgroundSprites {
  bool load = false;
  eng::SpritePtr Portrait;
  eng::SpritePtr Landscape;
  // The mip level each picture is kept from (0: the whole picture).
  int portraitDetail = 0;
  int landscapeDetail = 0;
};

class ResoucesManager final : public eng::Trackable, public CardSprites, public PanelSource {
 public:
  // File names of the player's own pictures in the private files folder.
  static constexpr std::string_view USER_BG = "userdefined-background";
  static constexpr std::string_view USER_CB = "userdefined_backcard";
  // Built-in table backgrounds 0-4, each from its archive "bg<N>".
  static constexpr int kBuiltInBackgrounds = 5;
  // Faces per style: ranks 0-5 of suits 0-3, entry suit × 6 + rank.
  static constexpr int kFaceCount = 24;
  // Callers append a user picture by passing this id.
  static constexpr int kAppend = INT_MAX;

  // Opens archives from `assets` (which must outlive the catalogue) and reads the current layout
  // from `layout` (must outlive it too; none: always portrait). The built-in backgrounds start
  // without pictures. Publishes the instance.
  explicit ResoucesManager(eng::Assets& assets, AdaptiveLayout* layout = nullptr);
  ~ResoucesManager() override;
  ResoucesManager(const ResoucesManager&) = delete;
  ResoucesManager& operator=(const ResoucesManager&) = delete;

  // The catalogue of the running scene, or none.
  static ResoucesManager* Instance();

  // The folder of the asset archives: the asset folder's "Bundle/".
  const std::filesystem::path& path() const { return path_; }
  int BgSpritesCount() const { return static_cast<int>(bgSprites.size()); }
  int CardBackCount() const { return static_cast<int>(cardBack.size()); }
  int panelCount() const { return panelCount_; }

  // Once, when the scene starts: every sprite of the "cardback" archive, in its order, becomes
  // the head of the card-back list (ahead of a user back added before). Their pictures are
  // decoded when first asked for, and kept while anything holds them: the back the table shows
  // (the last one BackSprite gave) always, the others while the theme panel shows them, say.
  void LoadCardBacks();

  // Starts decoding, on threads, the pictures the first table shows: the sheet of face style
  // `cardFrontStyle`, the shared interface atlas and built-in background `background` in the
  // current orientation. The loads that need them later take the pixels; others are skipped.
  void PrefetchStartPictures(int cardFrontStyle, int background);

  // Loads face style i (0 or 1) unless it is loaded, letting go of the other style; other
  // values do nothing. The style's archive is released 3 s later.
  void LoadCardFront(int i);
  // The height in screen pixels that cards are drawn at now. With it, faces and built-in backs
  // are kept only at the detail that height needs; without it, at full detail.
  void SetCardHeightSource(std::function<float()> pixels);
  // The shared panel resources ("panelres") opened, with the interface atlas kept at the
  // detail the screen draws it at; null (logged) when the archive cannot be opened.
  eng::Archive* OpenInterfaceAtlas();
  // After the screen changed: takes the interface atlas again, in place, where it is held
  // coarser than the screen now draws it.
  void RefreshInterfaceDetail();
  // The screen's size in pixels now. With it, built-in backgrounds are kept only at the detail
  // that covering the screen needs; without it, at full detail.
  void SetScreenSource(std::function<eng::Vec2()> pixels);
  // The finest mip level the card pictures are drawn at for the current card height.
  int CardPictureDetail() const;
  // After the card height changed: loads the faces and built-in backs again where they are held
  // coarser than cards now need. The backs change together or not at all: unless every one of
  // them can be read at the finer detail, those given out stay. True when any picture changed,
  // so cards must take theirs again.
  bool RefreshCardDetail();
  bool CardFrontLoaded(int style) const;
  // The face of (suit 0-3, rank 0-5): mode 0 takes style 0, any other mode style 1. Game suit s
  // lies in sheet row (s + 2) mod 4 of the style's 13-per-suit numbering, so the sprite is
  // "<style>_<((s + 2) mod 4) × 13 + 7 + rank>". A style not loaded yet is loaded now. Null
  // (logged) for a suit or rank out of range or a face missing from the archive.
  eng::SpritePtr GetCardFront(int suit, int number, int mode) const;
  // Entry `mode` of the card-back list; null (logged) outside the list or for a built-in back
  // whose picture cannot be read (logged once until the card height changes).
  eng::SpritePtr GetCardBack(int mode) const;

  // The picture of background `index` for the current layout: the landscape picture in layouts
  // 2 and 3, the portrait one otherwise. A built-in entry's picture for that orientation is
  // loaded on first need from its archive "bg<N>" ("bg<N>" portrait, "bg<N>_landscape"
  // landscape, or the one picture for both), which is released 1 s later, at the detail the
  // screen needs (again when the screen grew). The built-in pictures not shown now (the other
  // backgrounds, the other orientation) are let go: only the one asked for stays. Null (logged)
  // for an index outside the list or a background whose archive cannot give its picture.
  eng::SpritePtr GetBGSprite(int index);
  // Entry `index` of the background list as it stands (pictures possibly not loaded yet), or
  // none outside the list.
  const BackgroundSprites* Background(int index) const;

  // Stores `userSpirte` as both pictures of entry `id` when id < BgSpritesCount, else appends
  // it. A missing or empty picture, or a negative id, is logged and refused (false).
  bool AddUserBackground(eng::SpritePtr userSpirte, int id);
  // Frames `photo` with the card-back frame picture and stores the new back: it replaces the
  // last entry when id < CardBackCount and that entry is the player's own back, else it is
  // appended. A photo that is empty or beyond the user-picture limits, or a frame that cannot
  // be read, is logged and refused (false), leaving the list as it was.
  bool AddUserCardBack(SDL_Surface& photo, int id);

  // The template of panel `t` from the archive named as the id's text, with the shared panel
  // resources ("panelres") opened first. Schedules the archive's release after 10 s, the card
  // backs' after 1 s for the theme panel, and the shared resources' after 1 s once 18 templates
  // were loaded before. Null (logged) when there is no such template.
  std::shared_ptr<const eng::Template> PanelPfb(UIPanelType t) override;
  // The floating window's template ("floatwindow", released after 10 s); null (logged) if none.
  std::shared_ptr<const eng::Template> FloatingWindowPfb();
  // The message strip's template ("message", released after 3 s); null (logged) if none.
  std::shared_ptr<const eng::Template> MessagePanel() override;
  // A template of the table's own interface (the ghost card, the hint caption, the magic
  // button) from "tableui", released after 10 s; null (logged) if none.
  std::shared_ptr<const eng::Template> TablePfb(std::string_view name);

  // The theme panel's 170 × 258 thumbnail of background `index`: a built-in one made once from
  // its portrait picture, the player's own one as set below. Null (logged) when it cannot be had.
  eng::SpritePtr BackgroundThumbnail(int index);
  // Makes the built-in backgrounds' thumbnails that are not made yet, decoding their pictures
  // side by side on threads of their own; answers when all are made.
  void PrepareBackgroundThumbnails();
  // The thumbnail of the player's own background (index kBuiltInBackgrounds and up).
  void SetUserBackgroundThumbnail(eng::SpritePtr thumbnail) { userBgThumbnail_ = std::move(thumbnail); }
  // A sprite of a whole picture made on the CPU; null (logged) when the texture cannot be made.
  eng::SpritePtr MakeSprite(SDL_Surface& pixels, std::string name) const { return assets_.MakeSprite(pixels, std::move(name)); }
  eng::SpritePtr MakeSprite(eng::DecodedPicture picture, std::string name) const {
    return assets_.MakeSprite(std::move(picture), std::move(name));
  }
  // Whether pictures are drawn by the software compositor (PreparePicture's `forSoftware`).
  bool DrawsInSoftware() const { return assets_.decodes_for_software(); }

  // CardSprites: GetCardFront and GetCardBack.
  eng::SpritePtr FaceSprite(int suit, int number, int style) const override;
  eng::SpritePtr BackSprite(int style) const override;

  // The name of the face sprite of (suit, rank) in `style`; empty outside the ranges.
  static std::string FaceSpriteName(int style, int suit, int number);

 private:
  using FaceSet = std::array<eng::SpritePtr, kFaceCount>;

  const FaceSet& Faces(int style) const;
  std::vector<eng::SpritePtr> LoadBuiltInCardBacks(int detail);
  eng::SpritePtr BuiltInCardBack(int index) const;
  bool RefreshCardBacks(int detail);
  bool FillBackground(int index, bool landscape);
  // The finest mip level the interface atlas is drawn at: the interface is designed 1080 units
  // across its short side and fitted to the screen's.
  int InterfaceDetail() const;
  // The finest mip level a built-in background picture is drawn at on the screen now.
  int BackgroundDetail(bool landscapeArt) const;
  // Lets go of every built-in background picture but the one entry `index` shows now.
  void ReleaseUnshownBackgrounds(int index, bool landscape);
  SDL_Surface* CardBackRim();
  void OpenPanelResources();
  std::shared_ptr<const eng::Template> LoadTemplate(std::string_view archive, std::string_view name,
                                                    float releaseAfter);
  // Releases the archive after `seconds` through the delayed-call service (at once without one);
  // the release is dropped if the catalogue is gone by then.
  void ScheduleRelease(std::string archive, float seconds) const;

  eng::Assets& assets_;
  AdaptiveLayout* layout_;
  std::filesystem::path path_;

  std::vector<BackgroundSprites> bgSprites;
  // Styles load on first need, also from the const picture lookups the cards use: the cache
  // does not change what the catalogue answers.
  mutable std::array<std::optional<FaceSet>, 2> cardFront_;
  mutable std::array<int, 2> cardFrontDetail_{};
  // The card-back list: the player's own back held here; the built-in entries empty, their
  // pictures reached through the names and the weak cache below.
  std::vector<eng::SpritePtr> cardBack;
  int builtInCardBacks_ = 0;
  int cardBackDetail_ = 0;
  std::vector<std::string> builtInBackNames_;
  mutable std::vector<std::weak_ptr<const eng::Sprite>> builtInBacks_;
  // Backs that could not be read at the current detail: not tried (and logged) again per card.
  mutable std::vector<bool> builtInBackFailed_;
  // The built-in back the table shows, so that it stays decoded while no card shows its back.
  mutable eng::SpritePtr shownBack_;
  mutable int shownBackIndex_ = -1;
  std::function<float()> cardHeight_;
  std::function<eng::Vec2()> screen_;
  eng::SurfacePtr cardBackRim_;
  std::array<eng::SpritePtr, kBuiltInBackgrounds> bgThumbnails_;
  eng::SpritePtr userBgThumbnail_;
  eng::Handle<eng::Archive> ab_PanelRes;
  int panelCount_ = 0;
};
