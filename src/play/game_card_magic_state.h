#pragma once
// The magic wand's state (10): digs buried cards out (MagicSearch), spends one wand, counts one
// move and records the use as one ActionMagic, animates the columns and returns to the waiting
// state. A use that finds nothing spends nothing, records nothing and shows a hint instead.
#include "flow/game_play_state_base.h"
#include "play/magic_search.h"
#include "play/play_services.h"
#include "play/visit_guard.h"

class GameCardMagicState final : public GamePlayStateBase {
 public:
  explicit GameCardMagicState(const PlayServices& services = {});

  const MagicSearch& search() const { return search_; }

 protected:
  void _OnEnter() override;
  void _OnExit() override { visit_.Next(); }

 private:
  // The wand spent (through the controller, which refreshes the counters) and the use counted.
  void SpendMagic();
  void AnimateColumns(const std::vector<Card*>& moved);

  PlayServiceSet services_;
  MagicSearch search_;
  VisitGuard visit_;
};
