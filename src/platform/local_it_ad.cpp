/*
 * Shows and hides a full-screen promotion through its canvas group, not by switching the node off.
 * Attach finds the template's parts, leaves the view closed and subscribes to layout changes,
 * which swap the picture even while it is hidden. A click closes the view and then calls the
 * owner's callback.
 */
#include "platform/local_it_ad.h"

#include "engine/button.h"
#include "engine/log.h"
#include "engine/template.h"
#include "layout/adaptive_layout.h"

LocalItAD* LocalItAD::Attach(eng::Node& root, AdaptiveLayout* layout, std::function<void()> onTap) {
  auto* view = root.AddComponent<LocalItAD>();
  view->onTap_ = std::move(onTap);
  view->cg_localAD = root.GetComponent<eng::CanvasGroup>();
  if (!view->cg_localAD) view->cg_localAD = root.AddComponent<eng::CanvasGroup>();
  eng::Node* picture = root.Find("Picture");
  view->im_localAD = picture ? picture->GetComponent<eng::Image>() : nullptr;
  if (!view->im_localAD) eng::LogError("LocalItAD: the template has no image \"Picture\"");
  if (const auto* data = root.GetComponent<eng::NodeData>()) {
    view->adSprites[0] = data->SpriteNamed("portrait");
    view->adSprites[1] = data->SpriteNamed("landscape");
  }
  if (!view->adSprites[0] || !view->adSprites[1]) eng::LogError("LocalItAD: the template lacks its promotion pictures");
  if (auto* button = root.GetComponent<eng::Button>()) {
    button->OnClick().Add([self = eng::Handle<LocalItAD>(view)] {
      LocalItAD* me = self.Get();
      if (!me) return;
      // Closing comes first, so the callback finds the view hidden, and a Show made from it is not
      // undone here.
      me->Close();
      if (me->onTap_) me->onTap_();
    });
  } else {
    eng::LogError("LocalItAD: the template's root has no button");
  }
  view->Close();
  view->ApplyLayout(layout ? layout->CurrentLayout() : 0);
  // The listener is not removed again in this class, so it holds a handle and does nothing once
  // the view is gone.
  if (layout)
    layout->AddLinser(
        [self = eng::Handle<LocalItAD>(view)](int id, float) {
          if (LocalItAD* me = self.Get()) me->ApplyLayout(id);
        },
        100);
  return view;
}

void LocalItAD::Show() {
  eng::CanvasGroup* g = cg_localAD.Get();
  if (!g) return;
  g->set_alpha(1);
  g->set_blocks_raycasts(true);
  g->set_interactable(true);
  node().SetAsLastSibling();
  MarkChanged();
}

void LocalItAD::Close() {
  eng::CanvasGroup* g = cg_localAD.Get();
  if (!g) return;
  g->set_alpha(0);
  g->set_blocks_raycasts(false);
  g->set_interactable(false);
  MarkChanged();
}

bool LocalItAD::IsShown() const {
  const eng::CanvasGroup* g = cg_localAD.Get();
  // Blocking input doubles as the shown state; Show and Close are what keep it in step with the
  // opacity.
  return g && g->blocks_raycasts();
}

void LocalItAD::ApplyLayout(int layout) {
  eng::Image* image = im_localAD.Get();
  // Layout 1 takes the portrait picture and layout 2 the landscape one. A missing sprite leaves
  // the present picture in place.
  const eng::SpritePtr& sprite = adSprites[layout >= 2 ? 1 : 0];
  if (image && sprite) image->set_sprite(sprite);
}
