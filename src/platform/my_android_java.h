#pragma once
// The game's calls into its host system, desktop side: the package name is the application id
// the desktop entry, icon and metainfo are installed under; a toast is a short message in the
// middle of the screen, over the panels, that fades after two seconds. The scene publishes the
// toast's view when it builds it; without one a toast goes to the log.
#include <functional>
#include <string>
#include <string_view>

#include "engine/handle.h"

namespace eng {
class Assets;
class Node;
}  // namespace eng
class UIManager;
class UIMessage;

class MyAndroidJava {
 public:
  static constexpr float kToastSeconds = 2.0f;

  static MyAndroidJava& GetInstance();

  std::string GetPackageName() const;
  void ShowToastMessage(std::string_view message);

  // The view toasts show in (none: withdraws it).
  void UseToast(UIMessage* view);

 private:
  eng::Handle<UIMessage> toast_;
};

// Builds the toast's view from the template "Toast" of the archive "toast" in the panel manager's
// message layer (above the panels), binds it as the scene binds its templates (its layout scales
// it with the screen) and publishes it to the bridge. A missing template is logged; toasts then
// go to the log.
void PublishToastView(UIManager& ui, eng::Assets& assets, const std::function<void(eng::Node&)>& bind);
