#pragma once
// The diagnostics display F3 toggles: a dark band at the top of the screen with the frame time
// (the wall-clock time between frames: the latest, the mean and the longest of the last second)
// and the latest log lines. Hidden, it costs nothing and redraws nothing; shown, it changes its
// text at most four times a second, so it does not keep an idle game drawing every frame.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/handle.h"
#include "engine/node.h"

namespace eng {
class Text;
}

class DiagnosticsOverlay : public eng::Behaviour {
 public:
  static constexpr int kLogLines = 8;
  static constexpr float kRefreshSeconds = 0.25f;

  // Puts the (hidden) display on a node "Diagnostics" above everything under `root`.
  static DiagnosticsOverlay* Create(eng::Node& root);

  // The key press, when it is F3 (taken: true).
  bool OnKey(const SDL_KeyboardEvent& e);
  void Toggle();
  bool shown() const { return shown_; }
  // The text on show.
  const std::string& text() const;

  void Update(float dt) override;

 private:
  void Refresh();

  eng::Handle<eng::Node> band_;
  eng::Handle<eng::Text> text_;
  bool shown_ = false;
  uint64_t lastCounter_ = 0;
  float sinceRefresh_ = 0;
  std::vector<double> frameMs_;  // the last second's frame times
  uint64_t logCount_ = 0;
};
