#pragma once
// The one-line message strip the panel manager shows messages in. The strip's component
// implements it; the panel manager creates the strip on the first message.
#include <string>

class MessageStrip {
 public:
  virtual ~MessageStrip() = default;
  // Shows `message` for `time` seconds, replacing a message still on screen.
  virtual void Show(const std::string& message, float time) = 0;
};
