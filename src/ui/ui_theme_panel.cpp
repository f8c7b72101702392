/*
 * Builds and runs a panel with three pages of picture toggles. Init collects the widgets, connects
 * their listeners, adds locks and any own pictures, and then turns on the stored choices. A choice
 * takes one path: a toggle turns on, its listener stores the index and the matching service
 * redraws the table. Within a page, the position in the toggle list is the item's number in
 * settings, prices and resources, so the order of these lists must not change. An own picture is
 * chosen and prepared in coroutines, then enters the same lists right after the built-in items.
 */
#include "ui/ui_theme_panel.h"

#include <fmt/format.h>

#include <algorithm>

#include "data/data_manager.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/text.h"
#include "platform/gallery.h"
#include "platform/reward_video.h"
#include "res/resouces_manager.h"
#include "text/language_manager.h"
#include "text/language_setup.h"
#include "text/my_string.h"
#include "ui/ui_coin_count.h"
#include "engine/button.h"
#include "ui/ui_confirm_panel.h"
#include "ui/ui_manager.h"
#include "ui/ui_show_res_panel.h"

namespace {

constexpr int kShowFaceRank = 5;
// Indexed by page, like the item prefixes below and the toggle lists gathered in FindWidgets; all
// three must keep the order backgrounds, faces, backs.
constexpr const char* kLockKeys[] = {"LOCK_BG", "LOCK_CARDFACE", "LOCK_CARDBACK"};
constexpr const char* kItemPrefixes[] = {"bg", "face", "back"};

// Null when the toggle has no "Picture" child or that child carries no image; SetPicture then
// leaves the toggle as it is.
eng::Image* PictureOf(eng::Toggle& toggle) {
  eng::Node* picture = toggle.node().Find("Picture");
  return picture ? picture->GetComponent<eng::Image>() : nullptr;
}

void SetPicture(eng::Toggle* toggle, eng::SpritePtr sprite) {
  if (!toggle) return;
  if (eng::Image* image = PictureOf(*toggle)) image->set_sprite(std::move(sprite));
}

// Layouts 2 and 3 are the landscape ones; any other number, even one out of range, counts as
// portrait.
bool IsLandscape(int layout) { return layout == 2 || layout == 3; }

}  // namespace

UIThemePanel::UIThemePanel(ThemePanelServices services) : services_(std::move(services)) {}

// --- set-up ---

void UIThemePanel::FindWidgets() {
  // A widget that is missing still gets an empty handle in its list, so each of these lists has
  // kPages entries and entry i belongs to page i. Later code indexes them without a size check and
  // tests only the handle.
  eng::Node& root = node();
  menuToggles = eng::Handle<eng::Node>(root.Find("menuToggles"));
  menuTogglesLan = eng::Handle<eng::Node>(root.Find("menuTogglesLan"));
  for (int i = 0; i < kPages; ++i) {
    eng::Node* menu = menuToggles ? menuToggles->Find(fmt::format("menu{}", i)) : nullptr;
    eng::Node* menuLan = menuTogglesLan ? menuTogglesLan->Find(fmt::format("menuLan{}", i)) : nullptr;
    MenuToggles.emplace_back(menu ? menu->GetComponent<eng::Toggle>() : nullptr);
    MenuTogglesLan.emplace_back(menuLan ? menuLan->GetComponent<eng::Toggle>() : nullptr);
    eng::Node* page = root.Find(fmt::format("Page{}", i));
    panels.emplace_back(page);
    eng::ScrollView* scroll = page ? page->GetComponentInChildren<eng::ScrollView>() : nullptr;
    scrollRects.emplace_back(scroll);
    grids_.emplace_back(scroll ? scroll->content() : nullptr);
  }
  std::vector<eng::Handle<eng::Toggle>>* lists[] = {&bgToggles_, &cardFrontToggles_, &cardBackToggles_};
  for (int page = 0; page < kPages; ++page) {
    eng::Node* content = grids_[static_cast<size_t>(page)].Get();
    if (!content) {
      eng::LogError(fmt::format("UIThemePanel: page {} has no grid", page));
      continue;
    }
    // Items are numbered without gaps, and the first missing number ends the search: with bg0, bg1
    // and bg3 in the grid only two toggles are found.
    for (int i = 0;; ++i) {
      eng::Node* item = content->Find(fmt::format("{}{}", kItemPrefixes[page], i));
      auto* toggle = item ? item->GetComponent<eng::Toggle>() : nullptr;
      if (!toggle) break;
      lists[page]->emplace_back(toggle);
    }
  }
}

// The order matters: built-in toggles are counted before own ones are appended, listeners are
// connected before a stored choice is turned on, and the grids are laid out once the own toggles
// are in them.
void UIThemePanel::Init() {
  FindWidgets();
  // Taken while the lists hold only the built-in items. These counts later serve as the index of
  // the own picture, so they must not be read again after one is added.
  bgDefaultCount_ = static_cast<int>(bgToggles_.size());
  cbDefaultCount_ = static_cast<int>(cardBackToggles_.size());
  ResoucesManager* res = services_.resources;
  // A toggle's index is also its background's number, so a different count would pair them
  // wrongly. It is only logged, and set-up goes on.
  if (res && bgDefaultCount_ != ResoucesManager::kBuiltInBackgrounds)
    eng::LogError(fmt::format("UIThemePanel: {} background toggles for {} backgrounds", bgDefaultCount_,
                              ResoucesManager::kBuiltInBackgrounds));
  // Listeners keep a handle instead of a bare pointer, so an event that arrives after the panel is
  // gone does nothing.
  const eng::Handle<UIThemePanel> self(this);
  for (int i = 0; i < kPages; ++i)
    for (auto* list : {&MenuToggles, &MenuTogglesLan})
      if (eng::Toggle* t = (*list)[static_cast<size_t>(i)].Get())
        t->OnValueChanged().Add([self, i](bool on) {
          if (UIThemePanel* panel = self.Get()) panel->OnMenuToggleChange(i, on);
        });
  // Own pictures are added later by AddUserToggle and do not pass through RouteItems, so they get
  // no lock.
  RouteItems(bgToggles_, kLockKeys[0], &UIThemePanel::OnBackgroundToggleChange);
  RouteItems(cardFrontToggles_, kLockKeys[1], &UIThemePanel::OnCardFrontToggleChange);
  RouteItems(cardBackToggles_, kLockKeys[2], &UIThemePanel::OnCardBackToggleChange);
  SetThumbnails();
  // Only page 0 starts visible and scrollable, matching what Open selects.
  for (int i = 0; i < kPages; ++i) {
    if (eng::ScrollView* scroll = scrollRects[static_cast<size_t>(i)].Get()) scroll->set_enabled(i == 0);
    if (eng::Node* page = panels[static_cast<size_t>(i)].Get()) page->SetActive(i == 0);
  }
  // A stored own picture makes the resource count larger than the toggle count, and one toggle is
  // added for it. With 6 toggles and a count of 7, the new one gets index 6.
  if (res) {
    AddUserBackground(res->BgSpritesCount());
    AddUserCardBack(res->CardBackCount());
  }
  if (services_.layout) {
    services_.layout->AddLinser(
        [self](int i, float s) {
          if (UIThemePanel* panel = self.Get()) panel->OnLayoutChange(i, s);
        },
        100);
    // The listener hears only of later changes, so the present layout is applied by hand.
    OnLayoutChange(services_.layout->CurrentLayout(), 0);
  }
  // Comes last because a stored index may be that of an own picture, whose toggle exists only by
  // now. Any earlier, TurnOn would fall back to the first item, and its listener would store that
  // in place of the player's choice.
  if (services_.data) {
    TurnOn(bgToggles_, services_.data->SettingBG());
    TurnOn(cardFrontToggles_, services_.data->SettingCardFront());
    TurnOn(cardBackToggles_, services_.data->SettingCardBack());
  }
}

// Connects each toggle to the given handler with its position in the list as the item number, and
// puts a lock on it when it has a price.
void UIThemePanel::RouteItems(std::vector<eng::Handle<eng::Toggle>>& toggles, std::string_view lockKey,
                              void (UIThemePanel::*change)(int, bool)) {
  const eng::Handle<UIThemePanel> self(this);
  for (size_t i = 0; i < toggles.size(); ++i) {
    eng::Toggle* toggle = toggles[i].Get();
    if (!toggle) continue;
    toggle->OnValueChanged().Add([self, change, index = static_cast<int>(i)](bool on) {
      if (UIThemePanel* panel = self.Get()) (panel->*change)(index, on);
    });
    Lock(*toggle, lockKey, static_cast<int>(i));
  }
}

void UIThemePanel::SetThumbnails() {
  ResoucesManager* res = services_.resources;
  if (!res) return;
  // The background thumbnails are prepared in one go before they are fetched one by one below.
  res->PrepareBackgroundThumbnails();
  for (size_t i = 0; i < bgToggles_.size(); ++i) SetPicture(bgToggles_[i].Get(), res->BackgroundThumbnail(static_cast<int>(i)));
  // Each face style is shown by the same card, so the thumbnails differ only in style.
  for (size_t i = 0; i < cardFrontToggles_.size(); ++i)
    SetPicture(cardFrontToggles_[i].Get(), res->GetCardFront(0, kShowFaceRank, static_cast<int>(i)));
  for (size_t i = 0; i < cardBackToggles_.size(); ++i)
    SetPicture(cardBackToggles_[i].Get(), res->GetCardBack(static_cast<int>(i)));
}

void UIThemePanel::TurnOn(const std::vector<eng::Handle<eng::Toggle>>& toggles, int index) {
  if (index < 0 || index >= static_cast<int>(toggles.size())) {
    // The stored choice has no toggle (an own picture that could not be read): the first shows.
    index = 0;
  }
  if (eng::Toggle* t = toggles.empty() ? nullptr : toggles[static_cast<size_t>(index)].Get()) t->set_is_on(true);
}

// --- opening and closing ---

UIPanelBase* UIThemePanel::CoinCount() {
  UIManager* ui = manager();
  // The coin counter is a panel of its own; until it exists the manager logs its absence.
  return ui ? ui->GetPanel<UIPanelBase>(UIPanelType::coincount) : nullptr;
}

// Page 0 is selected before the panel opens, so the page left at the last closing is not seen.
// Selecting it also turns its scrolling back on, which Close turned off for every page.
void UIThemePanel::Open() {
  OnMenuToggleChange(0, true);
  if (UIPanelBase* coins = CoinCount()) coins->Open();
  UIPanel::Open();
}

void UIThemePanel::Close() {
  for (const auto& s : scrollRects)
    if (eng::ScrollView* scroll = s.Get()) {
      // A normalized position of 1 is the top of the list.
      scroll->set_vertical_normalized_position(1);
      scroll->set_enabled(false);
    }
  if (UIManager* ui = manager())
    if (UIPanelBase* coins = ui->PanelIfCreated(UIPanelType::coincount)) {
      if (auto* strip = dynamic_cast<UICoinCount*>(coins)) strip->HideAdd();
      coins->Close();
    }
  UIPanel::Close();
}

void UIThemePanel::OnButtonClick(const std::string& buttonName) {
  if (buttonName == addCardBack) {
    AddCardBackClick();
  } else if (buttonName == addBackground) {
    AddBackgroundClick();
  } else {
    UIPanel::OnButtonClick(buttonName);
  }
}

int UIThemePanel::ShownPage() const {
  for (size_t i = 0; i < panels.size(); ++i)
    if (const eng::Node* page = panels[i].Get(); page && page->active_self()) return static_cast<int>(i);
  return -1;
}

// --- choices ---

void UIThemePanel::OnMenuToggleChange(int i, bool b) {
  if (i < 0 || i >= kPages) return;
  const auto at = static_cast<size_t>(i);
  if (eng::Node* page = panels[at].Get()) page->SetActive(b);
  // Setting the twin toggle calls this method again through its listener. The comparison ends
  // that: after menu1 turns menuLan1 on, both already equal b and the nested call sets nothing
  // more.
  for (auto* list : {&MenuToggles, &MenuTogglesLan})
    if (eng::Toggle* t = (*list)[at].Get(); t && t->is_on() != b) t->set_is_on(b);
  if (eng::ScrollView* scroll = scrollRects[at].Get()) scroll->set_enabled(b);
}

// The toggle that loses the choice reports false and is ignored; only the newly chosen one stores
// and shows its index.
void UIThemePanel::OnBackgroundToggleChange(int i, bool b) {
  if (!b) return;
  if (services_.data) services_.data->SetSettingBG(i);
  if (services_.showBackground) services_.showBackground(i);
}

void UIThemePanel::OnCardFrontToggleChange(int i, bool b) {
  if (!b) return;
  if (services_.data) services_.data->SetSettingCardFront(i);
  // The new style is loaded before the cards are told to take their faces again, or they would
  // fetch the old one.
  if (services_.resources) services_.resources->LoadCardFront(i);
  if (services_.refreshCardFronts) services_.refreshCardFronts();
}

void UIThemePanel::OnCardBackToggleChange(int i, bool b) {
  if (!b) return;
  if (services_.data) services_.data->SetSettingCardBack(i);
  if (services_.refreshCardBacks) services_.refreshCardBacks();
}

// These three go through the toggle, so its listener stores and applies the choice as if the
// player had tapped it. An index out of range selects the first item.
void UIThemePanel::BgToggleChange(int i) { TurnOn(bgToggles_, i); }
void UIThemePanel::CardFrontToggleChange(int i) { TurnOn(cardFrontToggles_, i); }
void UIThemePanel::CardBackToggleChange(int i) { TurnOn(cardBackToggles_, i); }

// --- coin locks ---

void UIThemePanel::Lock(eng::Toggle& toggle, std::string_view lockKey, int index) {
  if (!services_.data) return;
  const int price = services_.data->GetResPrice(std::string(lockKey), index);
  // A price of zero or less means the item is free to choose and gets no lock.
  if (price <= 0) return;
  const auto pfb = services_.pfb ? services_.pfb(kLockMaskPfb) : nullptr;
  if (!pfb) {
    eng::LogError("UIThemePanel: no lock template; a priced item stays unlocked to the eye but cannot be chosen");
    // With no lock there is nothing to tap for paying, so the toggle is disabled instead of giving
    // the item away.
    toggle.set_interactable(false);
    return;
  }
  // The lock is a child of the toggle's node and has its own button; a tap on it leads to
  // LockClicked.
  eng::Node* lock = eng::Instantiate(*pfb, toggle.node());
  if (services_.bindTemplate) services_.bindTemplate(*lock);
  if (eng::Node* text = lock->Find("Price"))
    if (auto* t = text->GetComponent<eng::Text>()) t->set_text(std::to_string(price));
  auto* button = lock->GetComponent<eng::Button>();
  if (!button) return;
  const eng::Handle<UIThemePanel> self(this);
  button->OnClick().Add([self, key = std::string(lockKey), index, t = eng::Handle<eng::Toggle>(&toggle),
                         l = eng::Handle<eng::Node>(lock)] {
    if (UIThemePanel* panel = self.Get()) panel->LockClicked(key, index, t, l);
  });
}

// Asks before paying. Key, index and handles are copied into the confirmation, because the answer
// comes after this call has returned and the toggle or lock may be gone by then.
void UIThemePanel::LockClicked(std::string lockKey, int index, eng::Handle<eng::Toggle> toggle,
                               eng::Handle<eng::Node> lock) {
  UIManager* ui = manager();
  auto* confirm = ui ? ui->GetPanel<UIConfirmPanel>(UIPanelType::confirm) : nullptr;
  if (!confirm || !services_.data) return;
  // The price is read once here and used for both the question and the payment, so the player pays
  // the amount shown.
  const int price = services_.data->GetResPrice(lockKey, index);
  const eng::Handle<UIThemePanel> self(this);
  confirm->SetConfirmYesEvent(
      [price] {
        const LanguageManager* lm = LanguageManager::Instance();
        return MyString::AppendFormat(lm ? lm->GetString(kTextSpendCoins) : std::string(), price);
      },
      [self, lockKey, index, toggle, lock, price] {
        UIThemePanel* panel = self.Get();
        if (!panel) return;
        // The balance is read when the player agrees, not when the question opens. With a price of
        // 100, 80 coins lead to NotEnoughCoins and exactly 100 buy the item and leave 0. Without a
        // coins service the balance counts as 0.
        const int coins = panel->services_.coins ? panel->services_.coins() : 0;
        if (coins < price) {
          panel->NotEnoughCoins();
          return;
        }
        if (panel->services_.setCoins) panel->services_.setCoins(coins - price);
        if (eng::Node* l = lock.Get()) l->Destroy();
        panel->services_.data->UnLockRes(lockKey, index);
        eng::Toggle* t = toggle.Get();
        if (!t) return;
        // The bought item is also chosen at once: turning it on runs the page's listener, which
        // stores and applies it.
        t->set_is_on(true);
        UIManager* manager = panel->manager();
        eng::Image* picture = PictureOf(*t);
        if (auto* preview = manager ? manager->GetPanel<UIShowResPanel>(UIPanelType::showres) : nullptr) {
          preview->SetRes(picture ? picture->sprite() : nullptr);
          manager->Open(UIPanelType::showres);
        }
      });
  ui->Open(UIPanelType::confirm);
}

// With a rewarded video loaded it offers the video, otherwise it only shows a message. The
// purchase is not resumed after the video; the player taps the lock again.
void UIThemePanel::NotEnoughCoins() {
  UIManager* ui = manager();
  if (!ui) return;
  if (!services_.video || !services_.video->IsRewardLoaded()) {
    const LanguageManager* lm = LanguageManager::Instance();
    ui->ShowMessage(lm ? lm->GetString(kTextNotEnoughCoins) : std::string());
    return;
  }
  // The same confirmation panel that asked about the purchase is given a new question and action.
  auto* confirm = ui->GetPanel<UIConfirmPanel>(UIPanelType::confirm);
  if (!confirm) return;
  const eng::Handle<UIThemePanel> self(this);
  confirm->SetConfirmYesEvent(
      [] {
        const LanguageManager* lm = LanguageManager::Instance();
        if (!lm) return std::string();
        return lm->GetString(kTextNotEnoughCoins) + "!" +
               MyString::AppendFormat(lm->GetString(kTextWatchVideoForCoins), kVideoCoins);
      },
      [self] {
        UIThemePanel* panel = self.Get();
        if (!panel || !panel->services_.video) return;
        panel->services_.video->ShowRewardVideo(
            [self] {
              if (UIThemePanel* p = self.Get(); p && p->services_.openGetCoins) p->services_.openGetCoins(kVideoCoins);
            },
            nullptr);
      });
  ui->Open(UIPanelType::confirm);
}

// --- own pictures ---

eng::Toggle* UIThemePanel::AddUserToggle(std::vector<eng::Handle<eng::Toggle>>& toggles, std::string_view pfbName,
                                         int index, void (UIThemePanel::*change)(int, bool)) {
  // The first toggle supplies both the grid to build in and the group to join, so a page without
  // built-in toggles cannot take an own picture.
  eng::Toggle* first = toggles.empty() ? nullptr : toggles.front().Get();
  const auto pfb = services_.pfb ? services_.pfb(pfbName) : nullptr;
  if (!first || !first->node().parent() || !pfb) {
    eng::LogError(fmt::format("UIThemePanel: no template \"{}\" or no grid for the own picture's toggle", pfbName));
    return nullptr;
  }
  eng::Node* item = eng::Instantiate(*pfb, *first->node().parent());
  if (services_.bindTemplate) services_.bindTemplate(*item);
  auto* toggle = item->GetComponent<eng::Toggle>();
  if (!toggle) {
    eng::LogError(fmt::format("UIThemePanel: the template \"{}\" is not a toggle", pfbName));
    item->Destroy();
    return nullptr;
  }
  toggles.emplace_back(toggle);
  // The template may be saved as on. It is switched off silently before it joins the group, so
  // adding it neither changes the current choice nor calls a listener.
  toggle->SetIsOnWithoutNotify(false);
  toggle->set_group(first->group());
  const eng::Handle<UIThemePanel> self(this);
  toggle->OnValueChanged().Add([self, change, index](bool on) {
    if (UIThemePanel* panel = self.Get()) (panel->*change)(index, on);
  });
  // Places the item right after the built-in ones, which hold positions 0 to index - 1, and before
  // whatever else follows them in the grid.
  item->SetSiblingIndex(index);
  return toggle;
}

bool UIThemePanel::AddUserBackground(int bgCount) {
  // Returns false when the toggle for the own picture is already there: with 6 built-in items and
  // bgCount 7, the first call adds the seventh and a second call adds nothing.
  if (static_cast<int>(bgToggles_.size()) >= bgCount) return false;
  eng::Toggle* toggle = AddUserToggle(bgToggles_, kBgTogglePfb, bgDefaultCount_, &UIThemePanel::OnBackgroundToggleChange);
  if (!toggle) return false;
  if (services_.resources) SetPicture(toggle, services_.resources->BackgroundThumbnail(bgDefaultCount_));
  return true;
}

bool UIThemePanel::AddUserCardBack(int cbCount) {
  if (static_cast<int>(cardBackToggles_.size()) >= cbCount) return false;
  eng::Toggle* toggle = AddUserToggle(cardBackToggles_, kCbTogglePfb, cbDefaultCount_, &UIThemePanel::OnCardBackToggleChange);
  if (!toggle) return false;
  if (services_.resources) SetPicture(toggle, services_.resources->GetCardBack(cbDefaultCount_));
  return true;
}

void UIThemePanel::AddBackgroundClick() { StartTask(ChooseTask(UserPictureKind::Background)); }

void UIThemePanel::AddCardBackClick() { StartTask(ChooseTask(UserPictureKind::CardBack)); }

// The kind is fixed when the button is clicked, so switching pages while the chooser is open does
// not change what the picture is used for.
eng::Task UIThemePanel::ChooseTask(UserPictureKind kind) {
  if (!services_.gallery) {
    ShowMessage(kNoChooserKey);
    co_return;
  }
  auto job = services_.gallery->OpenGallery(Text(kChooserTitleKey));
  // A raw view in the awaited condition: the frame's own share keeps the job alive.
  const auto* pending = job.get();
  co_await eng::Until([pending] { return pending->ready(); });
  GalleryPick pick = job->Take();
  services_.gallery->Answered();
  if (!pick.error.empty()) {
    eng::LogError("UIThemePanel: no file chooser: " + pick.error);
    ShowMessage(kNoChooserKey);
    co_return;
  }
  // An answer with neither an error nor a file ends the task without a message.
  if (pick.file) TakePictureFile(*pick.file, kind);
}

bool UIThemePanel::TakePictureFile(const std::filesystem::path& file) {
  return TakePictureFile(file, ShownPage() == kCardBackPage ? UserPictureKind::CardBack : UserPictureKind::Background);
}

bool UIThemePanel::TakePictureFile(const std::filesystem::path& file, UserPictureKind kind) {
  if (taking_) {
    eng::LogWarn("UIThemePanel: still taking the last picture; " + file.string() + " is not taken");
    return false;
  }
  if (services_.filesDir.empty()) {
    Refuse("there is no private files folder to keep it in");
    return false;
  }
  // Set before the task starts, so a second file that arrives meanwhile is turned away above.
  taking_ = true;
  StartTask(TakeTask(file, kind));
  return true;
}

// The path is taken by value because the coroutine outlives the caller's reference.
eng::Task UIThemePanel::TakeTask(std::filesystem::path file, UserPictureKind kind) {
  const bool background = kind == UserPictureKind::Background;
  const std::filesystem::path destination =
      services_.filesDir / (background ? ResoucesManager::USER_BG : ResoucesManager::USER_CB);
  const int longSide = services_.screenLongSide ? services_.screenLongSide() : 1920;
  const bool software = services_.resources && services_.resources->DrawsInSoftware();
  // The job gets copies of all it needs and not the panel, since it runs off the main thread;
  // services are asked before it starts and the result is applied after the wait.
  auto job = eng::BackgroundJob<PreparedUserPicture>::Start([file, kind, longSide, destination, software] {
    return PrepareUserPicture(file, kind, longSide, destination, software);
  });
  // A raw view in the awaited condition: the frame's own share keeps the job alive.
  const auto* pending = job.get();
  co_await eng::Until([pending] { return pending->ready(); });
  PreparedUserPicture picture = job->Take();
  // Cleared before the result is judged, so a refused picture does not block the next one.
  taking_ = false;
  if (!picture.ok()) {
    Refuse(fmt::format("{}: {}", file.string(), picture.error));
    co_return;
  }
  if (background)
    ApplyBackground(std::move(picture));
  else
    ApplyCardBack(std::move(picture));
}

// The sprite and its thumbnail go to the resource manager first, because adding the toggle fetches
// the thumbnail from there.
void UIThemePanel::ApplyBackground(PreparedUserPicture picture) {
  ResoucesManager* res = services_.resources;
  if (!res) return;
  const std::string name(ResoucesManager::USER_BG);
  eng::SpritePtr sprite = picture.picture ? res->MakeSprite(*picture.picture, name) : res->MakeSprite(std::move(picture.shown), name);
  if (!res->AddUserBackground(std::move(sprite), bgDefaultCount_)) {
    Refuse("the background cannot be made");
    return;
  }
  if (picture.thumbnail)
    res->SetUserBackgroundThumbnail(res->MakeSprite(*picture.thumbnail, std::string(ResoucesManager::USER_BG) + "_thumbnail"));
  // When an earlier own picture is being replaced, its toggle already exists and only the
  // thumbnail on it is renewed.
  if (!AddUserBackground(bgDefaultCount_ + 1)) SetPicture(bgToggles_.back().Get(), res->BackgroundThumbnail(bgDefaultCount_));
  eng::Toggle* last = bgToggles_.empty() ? nullptr : bgToggles_.back().Get();
  // If the own background is already the chosen one, its toggle has no change to report, so the
  // table is redrawn directly. Otherwise turning it on stores and shows it through the listener.
  if (last && last->is_on()) {
    if (services_.showBackground) services_.showBackground(static_cast<int>(bgToggles_.size()) - 1);
  } else if (last) {
    last->set_is_on(true);
  }
  // A new toggle can start another row, so the grids are laid out again.
  if (services_.layout) OnLayoutChange(services_.layout->CurrentLayout(), 0);
}

void UIThemePanel::ApplyCardBack(PreparedUserPicture picture) {
  ResoucesManager* res = services_.resources;
  if (!res) return;
  if (!res->AddUserCardBack(*picture.picture, cbDefaultCount_)) {
    Refuse("the card back cannot be framed");
    return;
  }
  // Works as for the background: a false result here means the existing toggle just gets the new
  // picture.
  if (!AddUserCardBack(cbDefaultCount_ + 1))
    SetPicture(cardBackToggles_.back().Get(), res->GetCardBack(static_cast<int>(cardBackToggles_.size()) - 1));
  eng::Toggle* last = cardBackToggles_.empty() ? nullptr : cardBackToggles_.back().Get();
  if (last && last->is_on()) {
    if (services_.refreshCardBacks) services_.refreshCardBacks();
  } else if (last) {
    last->set_is_on(true);
  }
  if (services_.layout) OnLayoutChange(services_.layout->CurrentLayout(), 0);
}

// The reason goes to the log only; the player sees one general message whatever went wrong.
void UIThemePanel::Refuse(const std::string& why) {
  eng::LogError("UIThemePanel: the picture is not used: " + why);
  ShowMessage(kPictureRefusedKey);
}

void UIThemePanel::ShowMessage(std::string_view key) {
  if (UIManager* ui = manager()) ui->ShowMessage(Text(key));
}

std::string UIThemePanel::Text(std::string_view key) const {
  const LanguageManager* lm = LanguageManager::Instance();
  // Without a language manager the key itself is shown, so the message is not blank.
  return lm ? lm->GetString(key) : std::string(key);
}

void UIThemePanel::StartTask(eng::Task task) {
  UIManager* ui = manager();
  if (!ui) return;
  ui->tasks().Start(&node(), std::move(task));
}

// --- layout ---

void UIThemePanel::OnLayoutChange(int i, float) {
  if (i >= 0 && i <= 3) {
    if (eng::Node* por = menuToggles.Get()) por->SetActive(!IsLandscape(i));
    if (eng::Node* lan = menuTogglesLan.Get()) lan->SetActive(IsLandscape(i));
  }
  for (const auto& g : grids_)
    if (eng::Node* content = g.Get()) LayOutGrid(*content, IsLandscape(i));
}

// Arranges the visible children in rows, using the "grid" values of the node's data, and sets the
// content's height to fit. A grid without these values is left untouched.
void UIThemePanel::LayOutGrid(eng::Node& content, bool landscape) {
  const auto* data = content.GetComponent<eng::NodeData>();
  if (!data || !data->values.contains("grid")) return;
  const auto& grid = data->values["grid"];
  // Reads a two-number array and falls back to a and b when it is missing or malformed.
  const auto pair = [&](const char* key, float a, float b) {
    const auto it = grid.find(key);
    if (it == grid.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
      return eng::Vec2{a, b};
    return eng::Vec2{(*it)[0].get<float>(), (*it)[1].get<float>()};
  };
  const eng::Vec2 portraitCell = pair("cell", 200, 300);
  const eng::Vec2 cell = landscape ? pair("cellLandscape", portraitCell.x, portraitCell.y) : portraitCell;
  // The padding pair is top, then bottom; the columns pair below is portrait, then landscape. At
  // least one column is kept, since the count is a divisor.
  const eng::Vec2 spacing = pair("spacing", 20, 20), padding = pair("padding", 20, 20);
  const eng::Vec2 columnsBy = pair("columns", 3, 3);
  const int columns = std::max(1, static_cast<int>(landscape ? columnsBy.y : columnsBy.x));
  std::vector<eng::Node*> cells;
  for (const auto& child : content.children())
    if (child->active_self() && !child->destroyed()) cells.push_back(child.get());
  // Rounds up, so a partly filled last row counts: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows.
  const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
  // Each row brings one spacing and the last one is taken off again. With the default sizes and 3
  // rows this is 20 + 20 + 3 * 320 - 20 = 980.
  const float height = padding.x + padding.y + static_cast<float>(rows) * (cell.y + spacing.y) - (rows > 0 ? spacing.y : 0);
  content.set_size_delta({content.size_delta().x, height});
  for (size_t k = 0; k < cells.size(); ++k) {
    const int row = static_cast<int>(k) / columns, column = static_cast<int>(k) % columns;
    // Columns are centred on the middle of the content: with 3 columns, a width of 200 and a
    // spacing of 20, x is -220, 0 and 220.
    const float x = (static_cast<float>(column) - static_cast<float>(columns - 1) / 2) * (cell.x + spacing.x);
    // Measured from the centre upwards, so rows go down from the top edge. At a height of 980 the
    // first row lies at 490 - 20 - 150 = 320, the next at 0 and the last at -320, which leaves the
    // bottom padding of 20.
    const float y = height / 2 - padding.x - cell.y / 2 - static_cast<float>(row) * (cell.y + spacing.y);
    cells[k]->set_anchors({0.5f, 0.5f}, {0.5f, 0.5f});
    cells[k]->set_size_delta(cell);
    cells[k]->set_anchored_position(eng::Vec2{x, y});
  }
}

// The creator keeps its own copy of the services and hands a copy to each panel it builds, so the
// caller's struct need not live on; the objects its pointers name must.
void RegisterThemePanel(UIManager& ui, ThemePanelServices services) {
  ui.SetPanelCreator(
      UIPanelType::theme,
      [services = std::move(services)](eng::Node& root) -> UIPanelBase* { return root.AddComponent<UIThemePanel>(services); },
      {"menu0", "menu1", "menu2", "menuLan0", "menuLan1", "menuLan2", "bg0", "face0", "back0",
       std::string(UIThemePanel::addBackground),
       std::string(UIThemePanel::addCardBack), "CloseButton"});
}
