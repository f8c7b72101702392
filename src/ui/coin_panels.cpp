/*
 * Hands the panel manager one creator for each coin panel and for the win panel, and later reaches
 * those panels through the manager by type. Registration has to come first, since the click and
 * refresh functions act only on a panel the manager has already built.
 */
#include "ui/coin_panels.h"

#include "ui/ui_coin_count.h"
#include "ui/ui_get_coin_panel.h"
#include "ui/ui_magic_shop.h"
#include "ui/ui_manager.h"

// A creator may run long after this call has returned, so those that need services capture `s` by
// copy; the pointers inside it still have to stay valid.
void RegisterCoinPanels(UIManager& ui, const CoinPanelsServices& s) {
  ui.SetPanelCreator(
      UIPanelType::coincount,
      [s](eng::Node& root) -> UIPanelBase* {
        return root.AddComponent<UICoinCount>(CoinStripServices{s.coins, s.setCoins, s.video});
      },
      {std::string(UICoinCount::kAdd)});
  ui.SetPanelCreator(
      UIPanelType::getcoin, [](eng::Node& root) -> UIPanelBase* { return root.AddComponent<UIGetCoinPanel>(); },
      {std::string(UIGetCoinPanel::kButton)});
  ui.SetPanelCreator(
      UIPanelType::magicshop,
      [s](eng::Node& root) -> UIPanelBase* {
        return root.AddComponent<UIMagicShop>(
            MagicShopServices{s.coins, s.setCoins, s.wands, s.setWands, s.useMagic, s.video});
      },
      {"video1", "buy1", "buy6", "buy12", "CloseButton"});
  ui.SetPanelCreator(
      UIPanelType::win,
      [s](eng::Node& root) -> UIPanelBase* {
        return root.AddComponent<UIWinPanel>(WinPanelServices{s.data, s.video, s.ads, s.input, s.figures});
      },
      {std::string(UIWinPanel::kContinue), std::string(UIWinPanel::kVideo), std::string(UIWinPanel::tipsBtnName)});
}

bool WinPanelContinue(UIManager& ui) {
  if (ui.GetTop() != UIPanelType::win) return false;
  // The cast gives null for a panel not yet built as well as for one of another class, and the
  // click is then reported as not taken.
  auto* panel = dynamic_cast<UIWinPanel*>(ui.PanelIfCreated(UIPanelType::win));
  if (!panel) return false;
  panel->OnComClick();
  return true;
}

bool GetCoinPanelClick(UIManager& ui) {
  if (ui.GetTop() != UIPanelType::getcoin) return false;
  auto* panel = dynamic_cast<UIGetCoinPanel*>(ui.PanelIfCreated(UIPanelType::getcoin));
  if (!panel) return false;
  panel->OnClick();
  return true;
}

void RefreshCoinStrip(UIManager& ui, int coins) {
  if (auto* strip = dynamic_cast<UICoinCount*>(ui.PanelIfCreated(UIPanelType::coincount))) strip->UpdateText(coins);
}
