#pragma once
// The base of every panel: a component on the root of a panel built from its template. The panel
// manager binds it once, shows and hides it through the root's group control, and routes the
// clicks of its buttons here by the buttons' object names, which are the panel's command words.
#include <string>

#include "engine/canvas_group.h"
#include "engine/handle.h"
#include "engine/node.h"
#include "ui/ui_panel_type.h"

class UIManager;

class UIPanelBase : public eng::Component {
 public:
  // The id under which the manager creates this panel.
  virtual UIPanelType Type() const = 0;
  // Hides at once: not interactable, catches no pointer input, alpha 0.
  virtual void Close();
  // Shows at once: interactable, catches pointer input, alpha 1.
  virtual void Open();
  // A routed click. The base logs "button name erro :" and the name and does nothing else;
  // panels handle their own names first and pass the rest down.
  virtual void OnButtonClick(const std::string& buttonName);
  // Called once by the manager just after creation, for the panel ids that have an Init.
  virtual void Init() {}

  // Once, by the manager, right after the component is attached to the new panel's root: takes
  // the root's group control (adding one when the template has none), hides the panel at once
  // (a panel that is only asked for is never seen), and routes its buttons. With routing on
  // (the template's "buttonClick", else the class default), "forChild" routes every button
  // beneath the panel by its object name; otherwise only a button on the root itself, by the
  // root's name. Ends with OnBound.
  void Bind(UIManager& manager);

  eng::CanvasGroup* canvasGroup() const { return canvasGroup_.Get(); }
  // The manager that created the panel; null once it is gone.
  UIManager* manager() const;

 protected:
  // Whether button clicks are routed when the template does not say ("buttonClick").
  bool buttonClick = false;
  // End of Bind, for panels that find their own widgets. Overrides call their base first.
  virtual void OnBound() {}
  // Sets the group control's three values at once.
  void SetShown(bool interactable, bool catchesInput, float alpha);
  // Sets whether the panel is interactable and catches pointer input, keeping its alpha.
  void SetInput(bool on);

 private:
  void RouteButtons(bool forChild);

  eng::Handle<eng::CanvasGroup> canvasGroup_;
  eng::Handle<UIManager> manager_;
};
