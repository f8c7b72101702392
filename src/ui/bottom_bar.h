#pragma once
// What the table changes on the bottom bar: the look of its undo button. The bottom panel
// implements it; NullBottomBar stands in where no bar exists.

class BottomBar {
 public:
  virtual ~BottomBar() = default;
  // Greys the undo button when `b`, shows it normally otherwise; it keeps reacting either way.
  virtual void UndoButtonDisable(bool b) = 0;
};

class NullBottomBar final : public BottomBar {
 public:
  void UndoButtonDisable(bool) override {}
};
