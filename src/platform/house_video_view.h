#pragma once
// The full-screen house video: the game's own promotion picture for the screen's shape (the
// template's sprites "portrait" and "landscape" on the image "Picture"), the seconds left in
// "Countdown/Text", a "Done" mark once they have run out, and "CloseButton". It counts its own
// frames down while shown.
#include <functional>

#include "engine/handle.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/text.h"

class HouseVideoView final : public eng::Behaviour {
 public:
  // `onEnd` runs once when the countdown reaches 0; `onClose` when the close button is pressed.
  static HouseVideoView* Attach(eng::Node& root, std::function<void()> onEnd, std::function<void()> onClose);

  // Starts a showing: `seconds` on the countdown, the picture for the screen's shape.
  void Play(float seconds);
  // Hidden, not counting.
  void Hide();
  // What the close button does: hides the view and reports the closing.
  void CloseByPlayer();
  bool shown() const;
  float secondsLeft() const { return left_; }
  // The seconds shown on the countdown (rounded up); 0 once the mark shows.
  int SecondsShown() const;

  void Update(float dt) override;

 private:
  void ShowCount();
  void PickPicture();

  std::function<void()> onEnd_, onClose_;
  eng::Handle<eng::Image> picture_;
  eng::Handle<eng::Text> count_;
  eng::Handle<eng::Node> countNode_, done_;
  eng::SpritePtr portrait_, landscape_;
  float left_ = 0;
  bool counting_ = false;
  bool skipFrame_ = false;
  int shownShape_ = -1;  // 0 portrait, 1 landscape, -1 none yet
  int shownCount_ = -1;
};
