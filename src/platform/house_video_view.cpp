/*
 * Shows a promotion picture as if it were a timed video. Attach wires the template's nodes to the
 * view, Play starts a countdown, and Update lowers it frame by frame, redraws the number and
 * reports the end. The end is reported from Update and the closing from CloseByPlayer, so a player
 * who waits causes both in that order, and one who closes early causes only the second. Play
 * resets what the last showing left behind, so one view can be shown again.
 */
#include "platform/house_video_view.h"

#include <cmath>
#include <utility>

#include "engine/button.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/template.h"
#include "engine/wake.h"

HouseVideoView* HouseVideoView::Attach(eng::Node& root, std::function<void()> onEnd, std::function<void()> onClose) {
  auto* view = root.AddComponent<HouseVideoView>();
  view->onEnd_ = std::move(onEnd);
  view->onClose_ = std::move(onClose);
  eng::Node* picture = root.Find("Picture");
  view->picture_ = picture ? picture->GetComponent<eng::Image>() : nullptr;
  view->countNode_ = root.Find("Countdown");
  eng::Node* text = root.FindPath("Countdown/Text");
  view->count_ = text ? text->GetComponent<eng::Text>() : nullptr;
  view->done_ = root.Find("Done");
  if (const auto* data = root.GetComponent<eng::NodeData>()) {
    view->portrait_ = data->SpriteNamed("portrait");
    view->landscape_ = data->SpriteNamed("landscape");
  }
  // A missing part is only logged: the view is still built, and the later steps test each part
  // before using it.
  if (!view->picture_ || !view->count_ || !view->done_ || !view->portrait_ || !view->landscape_)
    eng::LogError("HouseVideoView: the template lacks its picture, countdown, mark or promotion pictures");
  const auto buttons = eng::FindButtons(root, "CloseButton");
  if (buttons.empty()) {
    eng::LogError("HouseVideoView: the template has no \"CloseButton\"");
  } else {
    buttons.front()->OnClick().Add([self = eng::Handle<HouseVideoView>(view)] {
      if (HouseVideoView* me = self.Get()) me->CloseByPlayer();
    });
  }
  view->Hide();
  return view;
}

void HouseVideoView::Play(float seconds) {
  left_ = seconds;
  counting_ = true;
  // The frame after a window's sleep lasts the whole sleep: the countdown begins after it.
  skipFrame_ = true;
  // No count is ever -1, so ShowCount redraws the text and the marks even if the last showing
  // stopped on the same number.
  shownCount_ = -1;
  node().SetActive(true);
  node().SetAsLastSibling();
  PickPicture();
  ShowCount();
  eng::WakeNow();
}

void HouseVideoView::Hide() {
  counting_ = false;
  node().SetActive(false);
}

void HouseVideoView::CloseByPlayer() {
  // A second press, or a close while hidden, reports nothing. Hiding comes before the callback,
  // which therefore already finds shown() false.
  if (!shown()) return;
  Hide();
  if (onClose_) onClose_();
}

bool HouseVideoView::shown() const { return node().active_self(); }

int HouseVideoView::SecondsShown() const { return left_ > 0 ? static_cast<int>(std::ceil(left_ - 1e-4f)) : 0; }

void HouseVideoView::Update(float dt) {
  if (!shown()) return;
  PickPicture();
  if (!counting_) return;
  if (!std::exchange(skipFrame_, false)) left_ -= dt;
  if (left_ <= 0) {
    left_ = 0;
    // Cleared before the callback runs, so the end is reported once a showing; later frames still
    // follow the screen's shape.
    counting_ = false;
  }
  ShowCount();
  if (!counting_) {
    if (onEnd_) onEnd_();
    return;
  }
  // A sleeping window wakes when the next second is due on the countdown.
  eng::WakeIn(left_ - static_cast<float>(SecondsShown() - 1));
}

void HouseVideoView::ShowCount() {
  const int n = SecondsShown();
  if (n == shownCount_) return;
  shownCount_ = n;
  if (eng::Text* text = count_.Get()) text->set_text(std::to_string(n));
  if (eng::Node* count = countNode_.Get()) count->SetActive(n > 0);
  if (eng::Node* done = done_.Get()) done->SetActive(n == 0);
}

void HouseVideoView::PickPicture() {
  const eng::Scene* scene = node().scene();
  const eng::Vec2 screen = scene ? scene->screen_size() : eng::Vec2{1080, 1920};
  // A square screen counts as portrait.
  const bool landscape = screen.y < screen.x;
  eng::Image* image = picture_.Get();
  if (!image || shownShape_ == (landscape ? 1 : 0)) return;
  shownShape_ = landscape ? 1 : 0;
  if (const eng::SpritePtr& sprite = landscape ? landscape_ : portrait_) image->set_sprite(sprite);
}
