#pragma once
// What the game changes on the bottom bar: the look of its undo and hint buttons, its pulse of
// the undo button, its button order and whether it shows. The bottom panel implements it;
// NullBottomBar stands in where no bar exists. Every operation but the undo button's has a
// default that does nothing, for stand-ins that only care about the undo button.

class BottomBar {
 public:
  virtual ~BottomBar() = default;
  // Greys the undo button when `b`, shows it normally otherwise; it keeps reacting either way.
  virtual void UndoButtonDisable(bool b) = 0;
  // Greys the hint button when `b`, shows it normally otherwise; it keeps reacting either way.
  virtual void HintButtonDisable(bool /*b*/) {}
  // Starts (`b`) or stops and rewinds the pulse that points the player at the undo button.
  virtual void ShowUndoAni(bool /*b*/) {}
  // Puts the buttons in the order the left-hand setting asks for.
  virtual void ChangeLeftHandMode() {}
  // Slides the bar in (`b`) or out; a slide under way turns round from where it is.
  virtual void Show(bool /*b*/) {}
};

class NullBottomBar final : public BottomBar {
 public:
  void UndoButtonDisable(bool) override {}
};
