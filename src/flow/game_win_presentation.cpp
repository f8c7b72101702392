#include "flow/game_win_presentation.h"

#include "engine/log.h"
#include "ui/ui_manager.h"
#include "ui/ui_win_panel.h"

GameWinPresentation::GameWinPresentation(UIManager& ui, eng::TweenManager& tweens, WinAnimtionServices services)
    : ui_(ui), director_(std::make_unique<WinAnimtionManage>(tweens, std::move(services))) {}

void GameWinPresentation::SetWinPanelHightScore(int score) {
  if (auto* panel = ui_.GetPanel<UIWinPanel>(UIPanelType::win)) panel->hightScore = score;
}

eng::TweenPtr GameWinPresentation::PlayAnition(std::function<void()> onComplete) {
  return director_->PlayAnition(std::move(onComplete));
}

void GameWinPresentation::OnWinEvent() {
  eng::LogOnce(eng::LogLevel::Debug, "flow.no-win-analytics", "analytics: no analytics client here; the win is not reported");
}
