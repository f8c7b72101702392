/*
 * Slides the wand counter in and out for several holders at once. Open and Close count references,
 * and only leaving or reaching zero starts a slide. A single Slide task runs at a time and reads
 * its direction each frame from whether the canvas group catches input, so switching that flag is
 * enough to turn a running slide round.
 */
#include "ui/ui_magic_count.h"

#include <algorithm>

#include "engine/canvas_group.h"
#include "engine/log.h"
#include "engine/text.h"
#include "ui/ui_manager.h"
#include "ui/ui_panel.h"

void UIMagicCount::OnBound() {
  root_ = node().Find(kRoot);
  if (eng::Node* text = node().Find(kText)) text_ = text->GetComponent<eng::Text>();
  if (!root_ || !text_) eng::LogError("UIMagicCount: the template lacks \"Root\" or \"Text\"");
  SetX(-kSlide);
  if (count_) UpdateText(count_());
}

bool UIMagicCount::Opening() const {
  const eng::CanvasGroup* cg = canvasGroup();
  return cg && cg->blocks_raycasts();
}

void UIMagicCount::Open() {
  if (references_ == 0) {
    UIPanelBase::Open();
    StartSlide();
  }
  ++references_;
  node().SetAsLastSibling();
}

void UIMagicCount::Close() {
  // An unmatched Close is ignored; a negative count would keep the next Open from seeing zero and
  // sliding the strip in.
  if (references_ <= 0) return;
  if (--references_ > 0) return;
  SetInput(false);
  StartSlide();
}

void UIMagicCount::UpdateText(int count) {
  if (eng::Text* t = text_.Get()) t->set_text(std::to_string(count));
}

std::string UIMagicCount::text() const {
  const eng::Text* t = text_.Get();
  return t ? t->text() : std::string();
}

float UIMagicCount::x() const {
  const eng::Node* root = root_.Get();
  return root ? root->anchored_position().x : -kSlide;
}

void UIMagicCount::SetX(float x) {
  if (eng::Node* root = root_.Get()) {
    eng::Vec3 p = root->anchored_position();
    p.x = x;
    root->set_anchored_position(p);
  }
}

void UIMagicCount::StartSlide() {
  UIManager* ui = manager();
  if (!ui || (moveCor_ && ui->tasks().Running(moveCor_))) return;
  moveCor_ = ui->tasks().Start(&node(), Slide());
}

eng::Task UIMagicCount::Slide() {
  UIManager* ui = manager();
  co_await eng::NextFrame();
  // The speed of the first step holds for the whole slide.
  const float speed = (kSlide + 10) / UIPanel::aniTime * (ui ? ui->tasks().delta() : 1.0f / 60);
  // The loop runs only strictly between the two ends, so the slide starts one unit inside: at -319
  // when opening, at -1 when closing.
  float x = Opening() ? -(kSlide - 1) : -1;
  while (x < 0 && x > -kSlide) {
    x += Opening() ? speed : -speed;
    SetX(std::clamp(x, -kSlide, 0.0f));
    co_await eng::NextFrame();
  }
  // The strip turns transparent only here, so that it stays visible on its way out.
  if (!Opening()) {
    if (eng::CanvasGroup* cg = canvasGroup()) cg->set_alpha(0);
  }
  SetX(Opening() ? 0 : -kSlide);
  moveCor_ = 0;
}
