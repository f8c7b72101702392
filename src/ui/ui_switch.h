#pragma once
// Gives a switch its two pictures: the node's image shows the template's "on" sprite while the
// switch on the same node is on and its "off" sprite otherwise.
#include "engine/handle.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/texture.h"
#include "engine/toggle.h"

class UISwitch : public eng::Component {
 public:
  // Takes the node's image, toggle and the "on"/"off" sprites of its template data, shows the
  // picture of the current value and follows every change. A node without a toggle or either
  // picture is logged and left as it is.
  static UISwitch* Attach(eng::Node& node);

  eng::Toggle* toggle() const { return toggle_.Get(); }
  // The picture of the value, shown at once.
  void Show(bool on);

 private:
  eng::Handle<eng::Image> image_;
  eng::Handle<eng::Toggle> toggle_;
  eng::SpritePtr on_, off_;
};
