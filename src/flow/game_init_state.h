#pragma once
// The start-up state (0): a task on the controller that prepares the language, the player's
// pictures, the panels, the background and the card faces, chooses the layout and then begins
// the first game: the saved one, the tutorial deal on a first launch, or a new deal.
#include "engine/task.h"
#include "flow/state_base.h"

class DataManager;
class GameController;

class GameInitState : public StateBase {
 public:
  explicit GameInitState(GameController& controller);

  // The start-up's last step: restores the saved game (state 2) when there is one the table
  // accepts; otherwise deals a new game, under the tutorial on the app's first launch (state 3),
  // else animated (state 1). A saved game that is refused, or whose log is lost (its deal comes
  // back with fresh counters), is kept aside first (DataManager::KeepRefusedGame).
  void StartGame(DataManager& data);

 protected:
  void _OnEnter() override;

 private:
  eng::Task StartUp();
  void PrepareTable();

  GameController& controller_;
};
