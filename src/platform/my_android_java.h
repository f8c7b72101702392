#pragma once
// The game's calls into its host system, desktop side: the package name is the application id
// the desktop entry, icon and metainfo are installed under; a toast is a short message in the
// middle of the screen, over everything, that fades after two seconds. The scene publishes the
// toast's view when it builds it; without one a toast goes to the log.
#include <string>
#include <string_view>

#include "engine/handle.h"

namespace eng {
class Assets;
class Node;
}  // namespace eng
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

// Builds the toast's view from the template "Toast" of the archive "toast" under `layer`; none
// (logged) when the template is missing.
UIMessage* BuildToastView(eng::Assets& assets, eng::Node& layer);
