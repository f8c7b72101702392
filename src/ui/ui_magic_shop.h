#pragma once
// The shop of magic wands: one for a watched video, or 1, 6 or 12 for coins, each purchase
// confirmed first. A purchase closes every panel and uses one of the new wands at once. The coin
// strip shows while the shop is open.
#include <functional>
#include <string>
#include <string_view>

#include "engine/handle.h"
#include "ui/ui_scroll_rect_panel.h"

class RewardVideo;
class UICoinCount;

struct MagicShopServices {
  std::function<int()> coins;
  std::function<void(int)> setCoins;
  std::function<int()> wands;
  std::function<void(int)> setWands;
  // Uses a wand on the table.
  std::function<void()> useMagic;
  RewardVideo* video = nullptr;
};

class UIMagicShop final : public UIScrollRectPanel {
 public:
  static constexpr std::string_view video1 = "video1";
  static constexpr std::string_view buy1 = "buy1";
  static constexpr std::string_view buy6 = "buy6";
  static constexpr std::string_view buy12 = "buy12";
  struct Offer {
    std::string_view button;
    int price;
    int count;
  };
  static constexpr Offer kOffers[] = {{buy1, 99, 1}, {buy6, 499, 6}, {buy12, 899, 12}};

  explicit UIMagicShop(MagicShopServices services) : services_(std::move(services)) {}

  UIPanelType Type() const override { return UIPanelType::magicshop; }
  void Open() override;
  void Close() override;
  void OnButtonClick(const std::string& buttonName) override;
  // Asks to spend `price` coins on `count` wands; on yes buys them when the coins suffice, else
  // says there are not enough and spends nothing.
  void BugMagic(int price, int count);

 private:
  UICoinCount* Strip();
  // After a purchase: every panel closes and a wand is used at once.
  void UseNow();

  MagicShopServices services_;
  eng::Handle<UICoinCount> strip_;
};
