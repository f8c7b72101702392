#pragma once
// The theme panel: three pages of picture toggles (table backgrounds, card-face styles, card
// backs), each choice applied and stored at once; an item that costs coins carries a lock with
// its price that is paid through a confirmation (or, short of coins, a rewarded video), after
// which the preview celebrates it. The background and card-back pages take a picture of the
// player's own, from the file chooser or dropped on the window, as an extra toggle that survives
// restarts.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/background_job.h"
#include "engine/handle.h"
#include "engine/scroll_view.h"
#include "engine/task.h"
#include "engine/template.h"
#include "engine/toggle.h"
#include "layout/adaptive_layout.h"
#include "res/user_picture_import.h"
#include "ui/ui_panel.h"

class DataManager;
class Gallery;
class ResoucesManager;
class RewardVideo;

struct ThemePanelServices {
  // All must outlive the panel.
  DataManager* data = nullptr;
  AdaptiveLayout* layout = nullptr;
  ResoucesManager* resources = nullptr;
  RewardVideo* video = nullptr;
  Gallery* gallery = nullptr;
  // The panel's own templates by name ("lockMask", "bgTogglePFB", "cbTogglePFB").
  std::function<std::shared_ptr<const eng::Template>(std::string_view name)> pfb;
  // Binds a freshly built template's texts and adaptive elements, as the manager does.
  std::function<void(eng::Node& root)> bindTemplate;
  // The table background shows background i.
  std::function<void(int index)> showBackground;
  // Every card of the table takes its face, or its back, again.
  std::function<void()> refreshCardFronts;
  std::function<void()> refreshCardBacks;
  std::function<int()> coins;
  std::function<void(int coins)> setCoins;
  // The get-coins panel, given a count of coins, opens.
  std::function<void(int coins)> openGetCoins;
  // The private files folder the own pictures are stored in; empty: they cannot be stored.
  std::filesystem::path filesDir;
  // The longer side of the screen in pixels, which an own background must cover.
  std::function<int()> screenLongSide;
};

class UIThemePanel final : public UIPanel {
 public:
  static constexpr std::string_view addCardBack = "addCardBack";
  static constexpr std::string_view addBackground = "addBackground";
  static constexpr std::string_view kLockMaskPfb = "lockMask";
  static constexpr std::string_view kBgTogglePfb = "bgTogglePFB";
  static constexpr std::string_view kCbTogglePfb = "cbTogglePFB";
  static constexpr int kVideoCoins = 60;
  static constexpr int kPages = 3;
  static constexpr int kCardBackPage = 2;
  // Message keys of a picture that cannot be used and of a desktop without a file chooser.
  static constexpr std::string_view kPictureRefusedKey = "这张图片无法使用";
  static constexpr std::string_view kNoChooserKey = "没有可用的文件选择器";
  static constexpr std::string_view kChooserTitleKey = "自定义图片";

  explicit UIThemePanel(ThemePanelServices services);

  UIPanelType Type() const override { return UIPanelType::theme; }
  // Finds the pages and toggles, routes them, puts thumbnails and locks on them, adds the own
  // pictures' toggles, follows the layout and turns on the stored choices.
  void Init() override;
  // Page 0 shows, the coin counter opens, then the panel opens.
  void Open() override;
  // Every page scrolls back to its top and stops scrolling; the coin counter closes.
  void Close() override;
  // "addCardBack" and "addBackground" open the file chooser; the rest as a panel.
  void OnButtonClick(const std::string& buttonName) override;

  void OnMenuToggleChange(int i, bool b);
  void OnBackgroundToggleChange(int i, bool b);
  void OnCardFrontToggleChange(int i, bool b);
  void OnCardBackToggleChange(int i, bool b);
  void BgToggleChange(int i);
  void CardFrontToggleChange(int i);
  void CardBackToggleChange(int i);
  void AddCardBackClick();
  void AddBackgroundClick();
  // Lays the page selector and the three grids out for layout i.
  void OnLayoutChange(int i, float s);

  // Takes a picture file as the own card back when the card-back page shows, else as the own
  // background. Decoding and storing run off the main thread; a refused file changes nothing
  // and says so in the message strip. False (logged) while another picture is being taken.
  bool TakePictureFile(const std::filesystem::path& file);
  bool TakePictureFile(const std::filesystem::path& file, UserPictureKind kind);
  // A picture is being decoded, stored or shown now.
  bool TakingPicture() const { return taking_; }
  // The page that shows, or -1.
  int ShownPage() const;

  int BGDefaultCount() const { return bgDefaultCount_; }
  int CBDefaultCount() const { return cbDefaultCount_; }
  const std::vector<eng::Handle<eng::Toggle>>& bgToggles() const { return bgToggles_; }
  const std::vector<eng::Handle<eng::Toggle>>& cardFrontToggles() const { return cardFrontToggles_; }
  const std::vector<eng::Handle<eng::Toggle>>& cardBackToggles() const { return cardBackToggles_; }

 private:
  void FindWidgets();
  void RouteItems(std::vector<eng::Handle<eng::Toggle>>& toggles, std::string_view lockKey,
                  void (UIThemePanel::*change)(int, bool));
  void SetThumbnails();
  void Lock(eng::Toggle& toggle, std::string_view lockKey, int index);
  void LockClicked(std::string lockKey, int index, eng::Handle<eng::Toggle> toggle, eng::Handle<eng::Node> lock);
  void NotEnoughCoins();
  bool AddUserBackground(int bgCount);
  bool AddUserCardBack(int cbCount);
  eng::Toggle* AddUserToggle(std::vector<eng::Handle<eng::Toggle>>& toggles, std::string_view pfb, int index,
                             void (UIThemePanel::*change)(int, bool));
  void LayOutGrid(eng::Node& content, bool landscape);
  void TurnOn(const std::vector<eng::Handle<eng::Toggle>>& toggles, int index);
  eng::Task ChooseTask(UserPictureKind kind);
  eng::Task TakeTask(std::filesystem::path file, UserPictureKind kind);
  void ApplyBackground(PreparedUserPicture picture);
  void ApplyCardBack(PreparedUserPicture picture);
  void Refuse(const std::string& why);
  void ShowMessage(std::string_view key);
  std::string Text(std::string_view key) const;
  void StartTask(eng::Task task);
  UIPanelBase* CoinCount();

  ThemePanelServices services_;
  int bgDefaultCount_ = 0;
  int cbDefaultCount_ = 0;
  bool taking_ = false;
  std::vector<eng::Handle<eng::Toggle>> MenuToggles, MenuTogglesLan;
  std::vector<eng::Handle<eng::Node>> panels;
  std::vector<eng::Handle<eng::ScrollView>> scrollRects;
  std::vector<eng::Handle<eng::Toggle>> bgToggles_, cardFrontToggles_, cardBackToggles_;
  eng::Handle<eng::Node> menuToggles, menuTogglesLan;
  // The contents of the grids of the three pages (backgrounds, faces, backs).
  std::vector<eng::Handle<eng::Node>> grids_;
};

// Registers the theme panel's code with the panel manager.
class UIManager;
void RegisterThemePanel(UIManager& ui, ThemePanelServices services);
