#pragma once
// Play without the mouse. On the table, the arrow keys move a visible focus over the columns'
// movable runs (left and right between columns, up and down over how much of the run is taken)
// and the stock; Enter, or Space while the focus shows, moves the focused run as a tap would
// (the tap-to-move target, whatever the tap-move setting) or deals the stock. In a panel, Tab and
// Shift+Tab move the focus over its buttons and switches and Enter presses the focused one, as a
// press of the pointer there would. Escape stays the back key.
#include <SDL.h>

#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/node.h"

namespace eng {
class Input;
}
class Game;
class UIManager;

class KeyboardPlay {
 public:
  // The focus is drawn by `frame` (may be null: keys still act, nothing shows), which moves into
  // `layer`, a full-screen node drawn above the interface. Every reference must outlive the
  // object.
  KeyboardPlay(Game& game, UIManager& ui, eng::Input& input, eng::Node* frame, eng::Node& layer);

  // A key going down; answers whether it was used, so that the desktop keys do not act on it too.
  bool OnKey(const SDL_KeyboardEvent& event);
  // Puts the frame back over the focus (after a move, a deal or a layout change).
  void Refresh();

  // The table focus: a column 0-5 and the cards taken from the top of its run, or the stock (6).
  static constexpr int kStock = 6;
  int column() const { return column_; }
  int depth() const { return depth_; }
  bool shown() const { return shown_; }

 private:
  bool OnTableKey(SDL_Keycode key);
  bool OnPanelKey(SDL_Keycode key, bool shift);
  void MoveColumn(int step);
  void Act();
  int RunLength(int column) const;
  std::vector<eng::Node*> PanelWidgets() const;
  void Cover(const std::vector<const eng::Node*>& nodes);
  void Hide();

  Game& game_;
  UIManager& ui_;
  eng::Input& input_;
  eng::Handle<eng::Node> frame_;
  int column_ = 0;
  int depth_ = 1;
  bool shown_ = false;
  int widget_ = -1;
  eng::Handle<eng::Node> panel_;
};
