#pragma once
// One undoable record of the action log. A record holds only indices into the table's pile
// arrays and small counts, so it means something only against the exact table state it was made
// in: the log is replayed from the initial deal and undone strictly from the end.
#include <functional>
#include <string>

class Game;
class GameHeap;
class TableModel;

// The first number of every record's text form.
enum class ActionType { Play = 0, Standby = 1, Magic = 2, Complete = 3 };

class IAction {
 public:
  virtual ~IAction() = default;
  virtual ActionType Type() const = 0;
  // Applies the action again to the table's model, without animation and without touching
  // counters. When the record does not fit the table as it is (a stored log that belongs to
  // another deal or was damaged), answers false and leaves the model as it was.
  virtual bool Redo(TableModel& table) const = 0;
  // Reverses the action in the model only, on the table as the action left it; the animated
  // undo shows the result. Same failure contract as Redo.
  virtual bool UndoModel(TableModel& table) const = 0;
  // The one-line text form.
  virtual std::string ToData() const = 0;

  // Reverses the action on the live table with animation and with the counter changes of an
  // undo (Moves never goes down); `callback` (may be empty) runs once when it is done. A record
  // that does not fit the table is logged, changes nothing and calls back at once.
  virtual void Undo(Game& game, std::function<void()> callback) = 0;
  // Undo on the running scene's table; without one it is logged and `callback` runs at once.
  void Undo(std::function<void()> callback);
};

// For the records' undo: closes the table's open shown group, if any, and recolours its column;
// answers that column, or none.
GameHeap* ClearShownGroup(TableModel& table);
