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

// The scene's services wrap this presentation and send the win to the analytics first
// (GameServices::ReportingWins); nothing is left to do here.
void GameWinPresentation::OnWinEvent() {}
