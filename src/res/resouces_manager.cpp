#include "res/resouces_manager.h"

#include <algorithm>
#include <future>

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/soft_raster.h"
#include "flow/delay_manager.h"
#include "layout/table_geometry.h"
#include "res/card_back_frame.h"
#include "res/picture_scale.h"
#include "res/user_picture.h"

namespace {

ResoucesManager* g_instance = nullptr;

constexpr float kCardFrontRelease = 3.0f;
constexpr float kBackgroundRelease = 1.0f;
constexpr float kPanelRelease = 10.0f;
constexpr float kCardBackRelease = 1.0f;
constexpr float kPanelResRelease = 1.0f;
constexpr float kFloatingWindowRelease = 10.0f;
constexpr float kMessageRelease = 3.0f;
// The shared panel resources go once this many templates were loaded before.
constexpr int kPanelResKeep = 18;

constexpr int kSuits = 4;
constexpr int kRanks = 6;

std::string BackgroundArchive(int index) { return "bg" + std::to_string(index); }

// The interface's design units across the screen's short side.
constexpr float kInterfaceShortSide = 1080;
// The built-in backgrounds' pictures: portrait, and the landscape one its sides swapped.
constexpr float kBackgroundArtWidth = 1080;
constexpr float kBackgroundArtHeight = 1920;

bool HasArea(const eng::Sprite& s) { return s.rect.w > 0 && s.rect.h > 0; }

}  // namespace

ResoucesManager::ResoucesManager(eng::Assets& assets, AdaptiveLayout* layout)
    : assets_(assets), layout_(layout), path_(assets.folder() / "Bundle/"), bgSprites(kBuiltInBackgrounds) {
  g_instance = this;
}

ResoucesManager::~ResoucesManager() {
  if (g_instance == this) g_instance = nullptr;
}

ResoucesManager* ResoucesManager::Instance() { return g_instance; }

// --- start-up ---

void ResoucesManager::PrefetchStartPictures(int cardFrontStyle, int background) {
  if ((cardFrontStyle == 0 || cardFrontStyle == 1) && !CardFrontLoaded(cardFrontStyle))
    if (eng::Archive* archive = assets_.TryOpen(fmt::format("cardfront{}", cardFrontStyle)))
      archive->Prefetch({fmt::format("card{}", cardFrontStyle)}, CardPictureDetail());
  if (!ab_PanelRes)
    if (eng::Archive* archive = assets_.TryOpen("panelres")) archive->Prefetch({"UI"}, InterfaceDetail());
  if (background < 0 || background >= kBuiltInBackgrounds || bgSprites[static_cast<size_t>(background)].load) return;
  const std::string name = BackgroundArchive(background);
  eng::Archive* archive = assets_.TryOpen(name);
  if (!archive) return;
  // The picture FillBackground will take: the landscape one where the layout and archive have it.
  const int layout = layout_ ? layout_->CurrentLayout() : 0;
  const eng::AssetInfo* landscapeInfo = archive->Info(name + "_landscape");
  const bool landscape = (layout == 2 || layout == 3) && landscapeInfo && landscapeInfo->type == eng::AssetType::Sprite;
  archive->Prefetch({landscape ? landscapeInfo->name : name}, BackgroundDetail(landscape));
}

// --- card backs ---

void ResoucesManager::LoadCardBacks() {
  if (builtInCardBacks_ > 0) return;
  eng::Archive* archive = assets_.Open("cardback");
  if (!archive) return;
  // Only the names now: a back is decoded when something first shows it.
  for (const eng::AssetInfo& info : archive->assets())
    if (info.type == eng::AssetType::Sprite) builtInBackNames_.push_back(info.name);
  ScheduleRelease("cardback", kCardBackRelease);
  const size_t count = builtInBackNames_.size();
  cardBackDetail_ = CardPictureDetail();
  builtInBacks_.assign(count, {});
  builtInBackFailed_.assign(count, false);
  // Ahead of a user back added earlier, so that every index keeps its meaning.
  cardBack.insert(cardBack.begin(), count, nullptr);
  builtInCardBacks_ = static_cast<int>(count);
}

std::vector<eng::SpritePtr> ResoucesManager::LoadBuiltInCardBacks(int detail) {
  eng::Archive* archive = assets_.Open("cardback");
  if (!archive) return {};
  ScheduleRelease("cardback", kCardBackRelease);
  return archive->LoadAllSprites(detail);
}

eng::SpritePtr ResoucesManager::BuiltInCardBack(int index) const {
  const auto i = static_cast<size_t>(index);
  if (eng::SpritePtr kept = builtInBacks_[i].lock()) return kept;
  if (builtInBackFailed_[i]) return nullptr;
  eng::Archive* archive = assets_.Open("cardback");
  eng::SpritePtr back = archive ? archive->SpriteAt(builtInBackNames_[i], cardBackDetail_) : nullptr;
  if (archive) ScheduleRelease("cardback", kCardBackRelease);
  if (!back) {
    builtInBackFailed_[i] = true;
    return nullptr;
  }
  builtInBacks_[i] = back;
  return back;
}

bool ResoucesManager::RefreshCardBacks(int detail) {
  if (builtInCardBacks_ == 0 || cardBackDetail_ <= detail) return false;
  // Every back is read again, shown or not, so that none is left behind at the coarser detail.
  const auto builtIn = LoadBuiltInCardBacks(detail);
  // Unless every back loads again, the cards keep the pictures they show (a missing one would
  // shift the others' indices).
  if (builtIn.size() != static_cast<size_t>(builtInCardBacks_)) return false;
  cardBackDetail_ = detail;
  for (size_t i = 0; i < builtIn.size(); ++i) {
    builtInBacks_[i] = builtIn[i];
    builtInBackFailed_[i] = false;
  }
  if (shownBackIndex_ >= 0) shownBack_ = builtIn[static_cast<size_t>(shownBackIndex_)];
  return true;
}

void ResoucesManager::SetCardHeightSource(std::function<float()> pixels) { cardHeight_ = std::move(pixels); }

void ResoucesManager::SetScreenSource(std::function<eng::Vec2()> pixels) { screen_ = std::move(pixels); }

int ResoucesManager::InterfaceDetail() const {
  if (!screen_) return 0;
  const eng::Vec2 screen = screen_();
  return eng::MipLevelFor(kInterfaceShortSide, std::min(screen.x, screen.y));
}

int ResoucesManager::BackgroundDetail(bool landscapeArt) const {
  if (!screen_) return 0;
  const eng::Vec2 screen = screen_();
  const float w = landscapeArt ? kBackgroundArtHeight : kBackgroundArtWidth;
  const float h = landscapeArt ? kBackgroundArtWidth : kBackgroundArtHeight;
  // The picture covers the screen: the larger of the two scales is the one drawn.
  const float scale = std::max(screen.x / w, screen.y / h);
  return eng::MipLevelFor(h, h * scale);
}

int ResoucesManager::CardPictureDetail() const {
  return cardHeight_ ? eng::MipLevelFor(kCardArtHeight, cardHeight_()) : 0;
}

bool ResoucesManager::RefreshCardDetail() {
  const int detail = CardPictureDetail();
  bool changed = false;
  for (size_t style = 0; style < cardFront_.size(); ++style) {
    if (!cardFront_[style] || cardFrontDetail_[style] <= detail) continue;
    const FaceSet coarser = *cardFront_[style];
    const int coarserDetail = cardFrontDetail_[style];
    cardFront_[style].reset();
    const FaceSet& finer = Faces(static_cast<int>(style));
    // Faces that cannot be read again keep the pictures the cards already show.
    if (std::any_of(finer.begin(), finer.end(), [](const eng::SpritePtr& face) { return !face; })) {
      cardFront_[style] = coarser;
      cardFrontDetail_[style] = coarserDetail;
      continue;
    }
    changed = true;
  }
  if (RefreshCardBacks(detail)) changed = true;
  return changed;
}

eng::SpritePtr ResoucesManager::GetCardBack(int mode) const {
  if (mode < 0 || mode >= CardBackCount()) {
    eng::LogError(fmt::format("ResoucesManager: no card back {} (there are {})", mode, CardBackCount()));
    return nullptr;
  }
  if (mode < builtInCardBacks_) return BuiltInCardBack(mode);
  return cardBack[static_cast<size_t>(mode)];
}

SDL_Surface* ResoucesManager::CardBackRim() {
  if (!cardBackRim_) {
    // The frame is only read for its pixels, so its archive is not kept.
    if (eng::Archive* archive = assets_.Open("cardbackrim")) {
      cardBackRim_ = archive->LoadPixels("cardBackRim");
      assets_.Release("cardbackrim");
    }
  }
  return cardBackRim_.get();
}

bool ResoucesManager::AddUserCardBack(SDL_Surface& photo, int id) {
  if (!IsAcceptablePictureSize(photo.w, photo.h)) {
    eng::LogError(fmt::format("ResoucesManager: card-back photo of {} x {} refused", photo.w, photo.h));
    return false;
  }
  SDL_Surface* rim = CardBackRim();
  if (!rim) {
    eng::LogError("ResoucesManager: no card-back frame; the photo is not used");
    return false;
  }
  const eng::SurfacePtr framed = FrameCardBack(*rim, photo);
  if (!framed) return false;
  eng::SpritePtr sprite = assets_.MakeSprite(*framed, std::string(USER_CB));
  if (!sprite) return false;
  // Only the player's own back is ever replaced, never a built-in one.
  if (id < CardBackCount() && CardBackCount() > builtInCardBacks_)
    cardBack.back() = std::move(sprite);
  else
    cardBack.push_back(std::move(sprite));
  return true;
}

// --- card faces ---

std::string ResoucesManager::FaceSpriteName(int style, int suit, int number) {
  if (suit < 0 || suit >= kSuits || number < 0 || number >= kRanks) return {};
  return fmt::format("{}_{}", style, ((suit + 2) % kSuits) * 13 + 7 + number);
}

const ResoucesManager::FaceSet& ResoucesManager::Faces(int style) const {
  auto& slot = cardFront_[static_cast<size_t>(style)];
  if (slot) return *slot;
  // One face style shows at a time: the other one's pictures go with the last card showing them.
  cardFront_[static_cast<size_t>(1 - style)].reset();
  // Marked loaded even when the archive fails, so a broken install logs once, not per card.
  FaceSet& faces = slot.emplace();
  const std::string archiveName = fmt::format("cardfront{}", style);
  eng::Archive* archive = assets_.Open(archiveName);
  if (!archive) return faces;
  cardFrontDetail_[static_cast<size_t>(style)] = CardPictureDetail();
  archive->LoadAtlas(fmt::format("card{}", style), cardFrontDetail_[static_cast<size_t>(style)]);
  for (int i = 0; i < kFaceCount; ++i) faces[static_cast<size_t>(i)] = archive->Sprite(FaceSpriteName(style, i / kRanks, i % kRanks));
  ScheduleRelease(archiveName, kCardFrontRelease);
  return faces;
}

void ResoucesManager::LoadCardFront(int i) {
  if (i == 0 || i == 1) Faces(i);
}

bool ResoucesManager::CardFrontLoaded(int style) const {
  return (style == 0 || style == 1) && cardFront_[static_cast<size_t>(style)].has_value();
}

eng::SpritePtr ResoucesManager::GetCardFront(int suit, int number, int mode) const {
  if (suit < 0 || suit >= kSuits || number < 0 || number >= kRanks) {
    eng::LogError(fmt::format("ResoucesManager: no card face for suit {} rank {}", suit, number));
    return nullptr;
  }
  return Faces(mode == 0 ? 0 : 1)[static_cast<size_t>(suit * kRanks + number)];
}

eng::SpritePtr ResoucesManager::FaceSprite(int suit, int number, int style) const { return GetCardFront(suit, number, style); }

eng::SpritePtr ResoucesManager::BackSprite(int style) const {
  eng::SpritePtr back = GetCardBack(style);
  // The table asks here: its back stays decoded; the one it showed before may go.
  if (style >= 0 && style < builtInCardBacks_ && back) {
    shownBack_ = back;
    shownBackIndex_ = style;
  }
  return back;
}

// --- backgrounds ---

const BackgroundSprites* ResoucesManager::Background(int index) const {
  if (index < 0 || index >= BgSpritesCount()) return nullptr;
  return &bgSprites[static_cast<size_t>(index)];
}

eng::SpritePtr ResoucesManager::BackgroundThumbnail(int index) {
  if (index >= kBuiltInBackgrounds && index < BgSpritesCount()) return userBgThumbnail_;
  if (index < 0 || index >= kBuiltInBackgrounds) {
    eng::LogError(fmt::format("ResoucesManager: no background {} to make a thumbnail of", index));
    return nullptr;
  }
  eng::SpritePtr& thumbnail = bgThumbnails_[static_cast<size_t>(index)];
  if (thumbnail) return thumbnail;
  const std::string name = BackgroundArchive(index);
  eng::Archive* archive = assets_.Open(name);
  if (!archive) return nullptr;
  ScheduleRelease(name, kBackgroundRelease);
  // Pixels only: the full picture is not kept for a thumbnail.
  if (eng::SurfacePtr pixels = archive->LoadPixels(name))
    if (eng::SurfacePtr small = Tailor(*pixels)) thumbnail = assets_.MakeSprite(*small, name + "_thumbnail");
  return thumbnail;
}

void ResoucesManager::PrepareBackgroundThumbnails() {
  std::vector<std::pair<int, std::future<eng::SurfacePtr>>> pending;
  for (int i = 0; i < kBuiltInBackgrounds; ++i) {
    if (bgThumbnails_[static_cast<size_t>(i)]) continue;
    const std::string name = BackgroundArchive(i);
    eng::Archive* archive = assets_.Open(name);
    if (!archive) continue;
    ScheduleRelease(name, kBackgroundRelease);
    pending.emplace_back(i, std::async(std::launch::async, [archive, name]() -> eng::SurfacePtr {
                           eng::SurfacePtr pixels = archive->LoadPixels(name);
                           eng::SurfacePtr small = pixels ? Tailor(*pixels) : nullptr;
                           // SDL keeps an error text per thread; a thread SDL did not start frees it.
                           SDL_TLSCleanup();
                           return small;
                         }));
  }
  for (auto& [i, thumbnail] : pending)
    if (eng::SurfacePtr small = thumbnail.get())
      bgThumbnails_[static_cast<size_t>(i)] = assets_.MakeSprite(*small, BackgroundArchive(i) + "_thumbnail");
}

bool ResoucesManager::FillBackground(int index, bool landscape) {
  const std::string name = BackgroundArchive(index);
  eng::Archive* archive = assets_.Open(name);
  if (!archive) return false;
  ScheduleRelease(name, kBackgroundRelease);
  const eng::AssetInfo* portraitInfo = archive->Info(name);
  if (!portraitInfo || portraitInfo->type != eng::AssetType::Sprite) {
    eng::LogError(fmt::format("ResoucesManager: archive '{}' has no picture '{}'", name, name));
    return false;
  }
  // Only the picture this orientation shows is decoded: a full-screen picture is large.
  const eng::AssetInfo* landscapeInfo = archive->Info(name + "_landscape");
  const bool ownLandscape = landscapeInfo && landscapeInfo->type == eng::AssetType::Sprite;
  BackgroundSprites& entry = bgSprites[static_cast<size_t>(index)];
  if (landscape && ownLandscape) {
    const int detail = BackgroundDetail(true);
    eng::SpritePtr picture = archive->SpriteAt(landscapeInfo->name, detail);
    if (picture && HasArea(*picture)) {
      entry.load = true;
      entry.Landscape = std::move(picture);
      entry.landscapeDetail = detail;
      return true;
    }
  }
  // The portrait picture drawn in a landscape layout covers the screen at another scale.
  const int detail = BackgroundDetail(false);
  eng::SpritePtr portrait = archive->SpriteAt(name, detail);
  if (!portrait || !HasArea(*portrait)) {
    eng::LogError(fmt::format("ResoucesManager: archive '{}' has no picture '{}'", name, name));
    return false;
  }
  entry.load = true;
  entry.Portrait = portrait;
  entry.portraitDetail = detail;
  if (!ownLandscape || landscape) {
    entry.Landscape = std::move(portrait);
    entry.landscapeDetail = detail;
  }
  return true;
}

eng::SpritePtr ResoucesManager::GetBGSprite(int index) {
  if (!Background(index)) {
    eng::LogError(fmt::format("ResoucesManager: no background {} (there are {})", index, BgSpritesCount()));
    return nullptr;
  }
  const int layout = layout_ ? layout_->CurrentLayout() : 0;
  const bool landscape = layout == 2 || layout == 3;
  if (index < kBuiltInBackgrounds) ReleaseUnshownBackgrounds(index, landscape);
  BackgroundSprites& entry = bgSprites[static_cast<size_t>(index)];
  const eng::SpritePtr& picture = landscape ? entry.Landscape : entry.Portrait;
  // A screen grown since the picture was taken draws it finer than it is kept.
  const bool landscapeArt = landscape && picture != entry.Portrait;
  const bool tooCoarse = index < kBuiltInBackgrounds && picture &&
                         (landscape ? entry.landscapeDetail : entry.portraitDetail) > BackgroundDetail(landscapeArt);
  if ((!picture || tooCoarse) && !FillBackground(index, landscape)) return picture;
  return picture;
}

void ResoucesManager::ReleaseUnshownBackgrounds(int index, bool landscape) {
  for (int i = 0; i < kBuiltInBackgrounds && i < BgSpritesCount(); ++i) {
    BackgroundSprites& entry = bgSprites[static_cast<size_t>(i)];
    if (i != index) {
      entry = BackgroundSprites{};
      continue;
    }
    // One picture serving both orientations stays either way.
    if (entry.Portrait == entry.Landscape) continue;
    if (landscape) {
      entry.Portrait.reset();
    } else {
      entry.Landscape.reset();
    }
  }
}

bool ResoucesManager::AddUserBackground(eng::SpritePtr userSpirte, int id) {
  if (!userSpirte || !HasArea(*userSpirte)) {
    eng::LogError("ResoucesManager: an empty background picture is refused");
    return false;
  }
  if (id < 0) {
    eng::LogError(fmt::format("ResoucesManager: background id {} refused", id));
    return false;
  }
  BackgroundSprites record{true, userSpirte, userSpirte};
  if (id < BgSpritesCount())
    bgSprites[static_cast<size_t>(id)] = std::move(record);
  else
    bgSprites.push_back(std::move(record));
  return true;
}

// --- templates ---

void ResoucesManager::OpenPanelResources() {
  if (ab_PanelRes) return;
  eng::Archive* archive = assets_.Open("panelres");
  if (!archive) return;
  ab_PanelRes = archive;
  // Fonts need no loading: text finds its faces through the system's font configuration.
  archive->LoadAtlas("UI", InterfaceDetail());
}

eng::Archive* ResoucesManager::OpenInterfaceAtlas() {
  eng::Archive* archive = assets_.Open("panelres");
  if (archive) archive->LoadAtlas("UI", InterfaceDetail());
  return archive;
}

void ResoucesManager::RefreshInterfaceDetail() {
  // A closed archive keeps nothing to refine; its next opening takes the detail needed then.
  // Held coarser than needed, the atlas is decoded again into the texture every sprite shares.
  if (eng::Archive* archive = assets_.Find("panelres")) archive->RefineAtlas("UI", InterfaceDetail());
}

std::shared_ptr<const eng::Template> ResoucesManager::LoadTemplate(std::string_view archiveName, std::string_view name,
                                                                   float releaseAfter) {
  eng::Archive* archive = assets_.Open(archiveName);
  if (archive) {
    // The template's own pictures (the tutorial's pages) decode side by side, not one by one
    // while the template resolves them.
    std::vector<std::string> pictures;
    for (const eng::AssetInfo& info : archive->assets())
      if (info.type == eng::AssetType::Sprite) pictures.push_back(info.name);
    if (pictures.size() > 1) archive->Prefetch(pictures);
  }
  auto pfb = archive ? archive->LoadTemplate(name) : nullptr;
  if (archive) ScheduleRelease(std::string(archiveName), releaseAfter);
  if (!pfb) eng::LogError(fmt::format("ResoucesManager: no template '{}' in archive '{}'", name, archiveName));
  return pfb;
}

std::shared_ptr<const eng::Template> ResoucesManager::PanelPfb(UIPanelType t) {
  const std::string_view name = UIPanelTypeName(t);
  if (name.empty()) {
    eng::LogError(fmt::format("ResoucesManager: {} is no panel id", static_cast<int>(t)));
    return nullptr;
  }
  OpenPanelResources();
  auto pfb = LoadTemplate(name, name, kPanelRelease);
  if (!pfb) return nullptr;
  if (t == UIPanelType::theme) ScheduleRelease("cardback", kCardBackRelease);
  if (panelCount_++ >= kPanelResKeep) ScheduleRelease("panelres", kPanelResRelease);
  return pfb;
}

std::shared_ptr<const eng::Template> ResoucesManager::FloatingWindowPfb() {
  // Its sprites may come from the shared atlas, which must be open while it is parsed.
  OpenPanelResources();
  return LoadTemplate("floatwindow", "FloatingWindow", kFloatingWindowRelease);
}

std::shared_ptr<const eng::Template> ResoucesManager::TablePfb(std::string_view name) {
  OpenPanelResources();
  return LoadTemplate("tableui", name, kFloatingWindowRelease);
}

std::shared_ptr<const eng::Template> ResoucesManager::MessagePanel() {
  OpenPanelResources();
  return LoadTemplate("message", "Message", kMessageRelease);
}

void ResoucesManager::ScheduleRelease(std::string archive, float seconds) const {
  DelayManager* delays = DelayManager::Instance();
  if (!delays) {
    assets_.Release(archive);
    return;
  }
  eng::Assets* assets = &assets_;
  delays->DelayCallBack(
      seconds, [assets, archive = std::move(archive)] { assets->Release(archive); },
      DelayDependence{eng::Handle<eng::Trackable>(this)});
}
