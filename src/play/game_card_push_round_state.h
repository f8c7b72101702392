#pragma once
// State 5: a dragged run was released. It lands on the column under it that accepts it, or
// glides back to its own column.
#include <span>
#include <vector>

#include "engine/math.h"
#include "flow/game_play_state_base.h"
#include "play/play_services.h"
#include "play/visit_guard.h"

class GameHeap;

// The drop candidates among columns whose target points (where each column's last card lies) are
// `targets`, for a run of half height `a` whose drop point is `p`: the first column in index
// order, other than `own`, that overlaps `p` horizontally by less than a card width, if it is
// also close enough vertically, and its right neighbour under the same tests; further columns
// are never looked at. Of two candidates, the one the held card overlaps more horizontally comes
// first, the left one on a tie. Indices.
std::vector<int> DropCandidates(std::span<const eng::Vec3> targets, int own, eng::Vec3 p, float a,
                                eng::Vec2 cardSize);

// The columns of `columns` the run hanging under `card` (dragged on the front layer, cards of
// `cardSize`) may drop on, the one it lies over more first (DropCandidates).
std::vector<GameHeap*> DropColumns(std::span<GameHeap> columns, Card& card, eng::Vec2 cardSize);

class GameCardPushRoundState final : public GameCardHandleState {
 public:
  explicit GameCardPushRoundState(const PlayServices& services = {});

  // The columns the run hanging under `card` (dragged on the front layer) may drop on, nearer
  // first. The list is reused by the next call.
  const std::vector<GameHeap*>& RoundGameHeap(Card& card);
  // The first of RoundGameHeap(card) that accepts the run, or none.
  GameHeap* FindCanPushHeap(Card& card);

 protected:
  void _OnEnter() override;
  void _OnExit() override { visit_.Next(); }

 private:
  void ReturnCard(GameHeap* shown);

  PlayServiceSet services_;
  std::span<GameHeap> ghs;
  eng::Vec2 cardSize{};
  std::vector<GameHeap*> tempHeap;
  VisitGuard visit_;
};
