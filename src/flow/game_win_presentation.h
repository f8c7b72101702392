#pragma once
// The win flow's presentation in the game scene: the best score handed to the win panel, the
// celebration played by the director, and the analytics' win report.
#include <functional>
#include <memory>

#include "fx/win_animtion_manage.h"
#include "play/play_services.h"

class UIManager;

class GameWinPresentation final : public WinPresentation {
 public:
  // `ui` must outlive the presentation.
  GameWinPresentation(UIManager& ui, eng::TweenManager& tweens, WinAnimtionServices services);

  void SetWinPanelHightScore(int score) override;
  eng::TweenPtr PlayAnition(std::function<void()> onComplete) override;
  void OnWinEvent() override;

  WinAnimtionManage& director() { return *director_; }

 private:
  UIManager& ui_;
  std::unique_ptr<WinAnimtionManage> director_;
};
