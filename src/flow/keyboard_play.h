#pragma once
// Play without the mouse. On the table, the arrow keys move a visible focus over the columns'
// movable runs (left and right between columns, up and down over how much of the run is taken)
// and the stock; Enter, or Space while the focus shows, moves the focused run as a tap would
// (the tap-to-move target, whatever the tap-move setting) or deals the stock. In a panel, Tab and
// Shift+Tab move the focus over its buttons and switches and Enter presses the focused one, as a
// press of the pointer there would; with no panel open, Tab does the same over the bars' buttons.
// Escape stays the back key.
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
  // With no panel open, Tab and Shift+Tab go over the buttons under `bars` (the bars, the
  // solver's buttons) in the same way.
  KeyboardPlay(Game& game, UIManager& ui, eng::Input& input, eng::Node* frame, eng::Node& layer, eng::Node& bars);

  // A key going down; answers whether it was used, so that the desktop keys do not act on it too.
  bool OnKey(const SDL_KeyboardEvent& event);
  // Puts the frame back over the focus (after a move, a deal or a layout change).
  void Refresh();

  // The table focus: a column 0-5 and the cards taken from the top of its run, or the stock (6).
  static constexpr int kStock = 6;
  int column() const { return column_; }
  int depth() const { return depth_; }
  bool shown() const { return shown_; }
  // The button or switch Tab put the focus on, while it is there; else null.
  const eng::Node* FocusedWidget() const;

 private:
  bool OnTableKey(SDL_Keycode key);
  bool OnPanelKey(eng::Node& scope, SDL_Keycode key, bool shift);
  void MoveColumn(int step);
  void Act();
  int RunLength(int column) const;
  // The widgets a press could reach in `scope` on screen, in tree order; a panel's scope also
  // takes the coin strip's when it shows beside the panel.
  std::vector<eng::Node*> Widgets(eng::Node& scope) const;
  void AddWidgets(eng::Node& scope, std::vector<eng::Node*>& widgets) const;
  void Cover(const std::vector<const eng::Node*>& nodes);
  void Hide();
  // Once a frame while the frame shows: a panel opened or closed under a focus that is not in
  // it takes the focus away, so that no frame stays over what no key reaches now.
  void Follow();

  Game& game_;
  UIManager& ui_;
  eng::Input& input_;
  eng::Handle<eng::Node> frame_;
  eng::Handle<eng::Node> bars_;
  eng::Handle<eng::Node> layer_;
  int column_ = 0;
  int depth_ = 1;
  bool shown_ = false;
  int widget_ = -1;
  // The panel, or the bars, whose widgets the focus goes over; null on the table.
  eng::Handle<eng::Node> panel_;
};
