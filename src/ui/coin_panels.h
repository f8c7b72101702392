#pragma once
// The panels of the coin economy and of the win: the coin strip, the reward panel, the wand shop
// and the win panel, registered with the panel manager, and what the controller asks of them.
#include <functional>

#include "ui/ui_win_panel.h"

class DataManager;
class RewardVideo;
class UIManager;

struct CoinPanelsServices {
  DataManager* data = nullptr;
  RewardVideo* video = nullptr;
  WinPanelAds* ads = nullptr;
  const eng::Input* input = nullptr;
  std::function<WinFigures()> figures;
  std::function<int()> coins;
  std::function<void(int)> setCoins;
  std::function<int()> wands;
  std::function<void(int)> setWands;
  std::function<void()> useMagic;
};

// The services must outlive the manager's panels.
void RegisterCoinPanels(UIManager& ui, const CoinPanelsServices& services);

// The win panel's continue when it is on top; false when it is not.
bool WinPanelContinue(UIManager& ui);
// The reward panel's collect button when it is on top; false when it is not.
bool GetCoinPanelClick(UIManager& ui);
// The coin strip shows the new count, when it exists.
void RefreshCoinStrip(UIManager& ui, int coins);
