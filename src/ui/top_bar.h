#pragma once
// What the table shows in the top bar: its score, clock and move texts. The top panel implements
// it; NullTopBar stands in where no bar exists (tests, scratch tables).

class TopBar {
 public:
  virtual ~TopBar() = default;
  // Called whenever the score changes, with the new score.
  virtual void SetScoreText(int i) = 0;
  // Called whenever the clock changes, with the elapsed whole seconds; `froce` rewrites the text
  // even when the second has not changed.
  virtual void SetTimeText(int t, bool froce) = 0;
  // Called whenever the move count changes, with the new count.
  virtual void SetMoveText(int i) = 0;
  // Shows (`b`) or blanks the time and move texts; the score always shows. The default shows
  // nothing to switch.
  virtual void ShowMoveAndTime(bool /*b*/) {}
};

class NullTopBar final : public TopBar {
 public:
  void SetScoreText(int) override {}
  void SetTimeText(int, bool) override {}
  void SetMoveText(int) override {}
};
