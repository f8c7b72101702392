/*
 * Connects a panel to its manager, its group control and its buttons. Bind has to come first:
 * until it has stored the group control, SetShown and SetInput do nothing and manager() returns
 * null. After that, clicks arrive in OnButtonClick as plain names.
 */
#include "ui/ui_panel_base.h"

#include "engine/button.h"
#include "engine/log.h"
#include "engine/template.h"
#include "ui/ui_manager.h"

void UIPanelBase::Close() { SetShown(false, false, 0); }

void UIPanelBase::Open() { SetShown(true, true, 1); }

void UIPanelBase::OnButtonClick(const std::string& buttonName) { eng::LogError("button name erro :" + buttonName); }

void UIPanelBase::Bind(UIManager& manager) {
  manager_ = &manager;
  auto* group = node().GetComponent<eng::CanvasGroup>();
  canvasGroup_ = group ? group : node().AddComponent<eng::CanvasGroup>();
  // Qualified on purpose: a virtual call would run the derived Close, which may start an animation
  // instead of hiding at once.
  UIPanelBase::Close();
  const auto* data = node().GetComponent<eng::NodeData>();
  // The template's value wins over the member, which serves as the default.
  if (data ? data->Bool("buttonClick", buttonClick) : buttonClick) RouteButtons(data && data->Bool("forChild", false));
  OnBound();
}

UIManager* UIPanelBase::manager() const { return manager_.Get(); }

void UIPanelBase::SetShown(bool interactable, bool catchesInput, float alpha) {
  auto* group = canvasGroup_.Get();
  if (!group) return;
  group->set_interactable(interactable);
  group->set_blocks_raycasts(catchesInput);
  group->set_alpha(alpha);
}

void UIPanelBase::SetInput(bool on) {
  if (auto* group = canvasGroup_.Get()) {
    group->set_interactable(on);
    group->set_blocks_raycasts(on);
  }
}

void UIPanelBase::RouteButtons(bool forChild) {
  const eng::Handle<UIPanelBase> self(this);
  auto route = [&self](eng::Button& button, std::string name) {
    // The name is copied here, so renaming the button's object later does not change the command
    // it sends.
    button.OnClick().Add([self, name = std::move(name)] {
      if (auto* panel = self.Get()) panel->OnButtonClick(name);
    });
  };
  if (forChild) {
    for (auto* button : eng::FindButtons(node())) route(*button, button->node().name());
  } else if (auto* button = node().GetComponent<eng::Button>()) {
    route(*button, node().name());
  }
}
