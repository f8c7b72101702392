#pragma once
// State 8: the last foundation slot has filled. Adds the time bonus, counts the win in the
// counters and the statistics of the game's difficulty, ends the game and, a second later,
// plays the celebration (when the setting allows it) before the win screen. A tap during the
// celebration, or a layout change, jumps it to its end.
#include "engine/tween.h"
#include "flow/state_base.h"
#include "play/play_services.h"
#include "play/visit_guard.h"

class Game;

class GameWinState final : public StateBase {
 public:
  // Captures the table of the running scene and registers the layout listener.
  explicit GameWinState(const PlayServices& services = {});

  // The win update of the statistics of the game's difficulty, with the final score.
  void Statistic();
  // The layout listener: a running celebration jumps to its end.
  void OnLayoutChange(int layout, float scale);
  // The celebration is over (or was skipped): every panel closes and the win screen shows.
  void WinUI();

  // The running celebration, or none.
  const eng::TweenPtr& ani() const { return ani_; }

 protected:
  void _OnEnter() override;
  void _OnExit() override;
  // Watches the pointer while the celebration plays.
  void _OnUpdate(float dt) override;

 private:
  void Celebrate();

  Game* const game;
  PlayServiceSet services_;
  eng::TweenPtr ani_;
  // Ties the delayed celebration and its end to the visit that started them.
  VisitGuard visit_;
  // Never advanced: ties the layout listener to the state's life, across visits.
  VisitGuard lifetime_;
};
