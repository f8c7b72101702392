/*
 * Sells wands for coins or for a video, then uses one straight away. A coin offer goes from
 * OnButtonClick to BugMagic, which gives the confirm panel both the question and the purchase and
 * opens it; no coins move until the yes action runs. Both ways of buying end in UseNow. Open and
 * Close hold and release the coin strip as a pair.
 */
#include "ui/ui_magic_shop.h"
#include <cstdint>

#include "engine/log.h"
#include "platform/reward_video.h"
#include "text/language_manager.h"
#include "text/language_setup.h"
#include "text/my_string.h"
#include "ui/ui_coin_count.h"
#include "ui/ui_confirm_panel.h"
#include "ui/ui_manager.h"

namespace {

std::string Text(int id) {
  const LanguageManager* lm = LanguageManager::Instance();
  return lm ? lm->GetString(id) : std::string();
}

}  // namespace

UICoinCount* UIMagicShop::Strip() {
  // Looked up on first use and again if the handle has gone empty.
  if (!strip_.Get())
    if (UIManager* ui = manager()) strip_ = ui->GetPanel<UICoinCount>(UIPanelType::coincount);
  return strip_.Get();
}

void UIMagicShop::Open() {
  if (UICoinCount* strip = Strip()) strip->Open();
  UIScrollRectPanel::Open();
}

void UIMagicShop::Close() {
  if (UICoinCount* strip = Strip()) strip->Close();
  UIScrollRectPanel::Close();
}

void UIMagicShop::OnButtonClick(const std::string& buttonName) {
  UIManager* ui = manager();
  if (buttonName == video1) {
    if (!services_.video || !services_.video->IsRewardLoaded()) {
      if (ui) ui->ShowMessage(Text(kTextNotEnoughCoins));
      return;
    }
    const eng::Handle<UIMagicShop> self(this);
    // The wand is added in the reward callback, not when the video starts. The handle covers a
    // shop that is gone by then.
    services_.video->ShowRewardVideo(
        [self] {
          UIMagicShop* shop = self.Get();
          if (!shop) return;
          if (shop->services_.setWands && shop->services_.wands) shop->services_.setWands(shop->services_.wands() + 1);
          shop->UseNow();
        },
        {});
    return;
  }
  for (const Offer& offer : kOffers)
    if (buttonName == offer.button) {
      BugMagic(offer.price, offer.count);
      return;
    }
  UIScrollRectPanel::OnButtonClick(buttonName);
}

void UIMagicShop::BugMagic(int price, int count) {
  UIManager* ui = manager();
  auto* confirm = ui ? ui->GetPanel<UIConfirmPanel>(UIPanelType::confirm) : nullptr;
  if (!confirm) return;
  const eng::Handle<UIMagicShop> self(this);
  confirm->SetConfirmYesEvent([price] { return MyString::AppendFormat(Text(kTextSpendCoins), price); },
                              [self, price, count] {
                                UIMagicShop* shop = self.Get();
                                if (!shop) return;
                                const MagicShopServices& s = shop->services_;
                                if (!s.coins || !s.setCoins || !s.wands || !s.setWands) return;
                                // The balance is read when yes is pressed, not when the question
                                // is put, so coins that arrive in between count. For the offer of
                                // 6 wands, 499 coins leave 0, while 498 are refused and stay
                                // untouched.
                                const int coins = s.coins();
                                if (coins < price) {
                                  if (UIManager* manager = shop->manager()) manager->ShowMessage(Text(kTextNotEnoughCoins));
                                  return;
                                }
                                s.setCoins(coins - price);
                                // Adding in 64 bits keeps the sum from overflowing before it is
                                // capped at the largest 32-bit value.
                                const long long wands = static_cast<long long>(s.wands()) + count;
                                s.setWands(wands > INT32_MAX ? INT32_MAX : static_cast<int>(wands));
                                shop->UseNow();
                              });
  ui->Open(UIPanelType::confirm);
}

void UIMagicShop::UseNow() {
  // Panels close before the wand is used, so that anything useMagic opens is not closed along with
  // them.
  if (UIManager* ui = manager()) ui->CloseAll();
  if (services_.useMagic) services_.useMagic();
}
