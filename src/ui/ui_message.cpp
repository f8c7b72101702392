/*
 * Shows one message at a time through a group's alpha and a countdown. Show sets the text and
 * refills the timer, and a single Fade task counts it down each frame until the strip is
 * invisible.
 */
#include "ui/ui_message.h"

#include <algorithm>

#include "engine/log.h"
#include "text/language_manager.h"

UIMessage* UIMessage::Attach(eng::Node& node, eng::TaskRunner& tasks) {
  auto* strip = node.AddComponent<UIMessage>();
  strip->tasks_ = &tasks;
  auto* group = node.GetComponent<eng::CanvasGroup>();
  strip->cg_ = group ? group : node.AddComponent<eng::CanvasGroup>();
  strip->cg_->set_alpha(0);
  // The strip stays in the scene while transparent, so it must not catch the pointer.
  strip->cg_->set_blocks_raycasts(false);
  strip->text_ = node.GetComponentInChildren<eng::Text>();
  if (!strip->text_) eng::LogError("UIMessage: the strip's template has no text");
  return strip;
}

float UIMessage::alpha() const {
  const eng::CanvasGroup* cg = cg_.Get();
  return cg ? cg->alpha() : 0;
}

const std::string& UIMessage::text() const {
  static const std::string none;
  const eng::Text* t = text_.Get();
  return t ? t->text() : none;
}

void UIMessage::Show(const std::string& message, float time) {
  if (eng::Text* t = text_.Get()) {
    if (const LanguageManager* lm = LanguageManager::Instance()) t->set_language(std::string(lm->FontLanguage()));
    t->set_text(message);
  }
  if (eng::CanvasGroup* cg = cg_.Get()) cg->set_alpha(1);
  timer_ = time;
  // A Fade still running picks up the refilled timer by itself; a second one would count the time
  // down twice as fast.
  if (!tasks_->Running(fading_)) fading_ = tasks_->Start(&node(), Fade());
}

eng::Task UIMessage::Fade() {
  while (timer_ > 0) {
    co_await eng::NextFrame();
    timer_ -= tasks_->delta();
    // At 0.5 s left the alpha is still 1, and at 0.25 s it is 0.5.
    if (timer_ < 0.5f)
      if (eng::CanvasGroup* cg = cg_.Get()) cg->set_alpha(std::max(timer_, 0.0f) * 2);
  }
  if (eng::CanvasGroup* cg = cg_.Get()) cg->set_alpha(0);
  timer_ = 0;
}
