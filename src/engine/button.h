#pragma once
// A push button: a click while it reacts (see Selectable) calls its listeners in order.
#include <string_view>
#include <vector>

#include "engine/listeners.h"
#include "engine/selectable.h"

namespace eng {

class Button : public Selectable {
 public:
  // Listeners run on the main thread, inside the pointer event that completed the click.
  Listeners<>& OnClick() { return on_clicked_; }
  // Acts as a click would: the listeners run only while the button reacts.
  void Click();

 protected:
  void OnClicked() override { on_clicked_.Invoke(); }

 private:
  Listeners<> on_clicked_;
};

// Every button in the subtree (the root included, inactive nodes included), in tree order.
std::vector<Button*> FindButtons(Node& root);
// Those of them whose node bears the name.
std::vector<Button*> FindButtons(Node& root, std::string_view name);

}  // namespace eng
