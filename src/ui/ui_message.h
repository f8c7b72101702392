#pragma once
// The one-line message strip: a message stays at full strength, fades over its last half second
// and is gone; a new message replaces the one on screen and restarts its time.
#include <string>

#include "engine/canvas_group.h"
#include "engine/handle.h"
#include "engine/node.h"
#include "engine/task.h"
#include "engine/text.h"
#include "ui/message_strip.h"

class UIMessage final : public eng::Component, public MessageStrip {
 public:
  // Takes the node's group control (adding one) and the first text beneath it; starts hidden.
  // `tasks` runs the fade and must outlive the strip.
  static UIMessage* Attach(eng::Node& node, eng::TaskRunner& tasks);

  void Show(const std::string& message, float time) override;

  float timer() const { return timer_; }
  float alpha() const;
  const std::string& text() const;

 private:
  eng::Task Fade();

  eng::TaskRunner* tasks_ = nullptr;
  eng::Handle<eng::CanvasGroup> cg_;
  eng::Handle<eng::Text> text_;
  float timer_ = 0;
  eng::TaskId fading_ = 0;
};
