/*
 * Gives a toggle separate pictures for on and off. Attach reads both from the template data,
 * listens for changes and shows the present state. A quiet change does not reach that listener, so
 * whoever makes one must call Show.
 */
#include "ui/ui_switch.h"

#include "engine/log.h"
#include "engine/template.h"

UISwitch* UISwitch::Attach(eng::Node& node) {
  auto* toggle = node.GetComponent<eng::Toggle>();
  const auto* data = node.GetComponent<eng::NodeData>();
  if (!toggle) {
    eng::LogError("UISwitch: " + node.name() + " has no switch");
    return nullptr;
  }
  auto* s = node.AddComponent<UISwitch>();
  s->toggle_ = toggle;
  s->image_ = node.GetComponent<eng::Image>();
  if (data) {
    s->on_ = data->SpriteNamed("on");
    s->off_ = data->SpriteNamed("off");
  }
  if (!s->on_ || !s->off_ || !s->image_) eng::LogError("UISwitch: " + node.name() + " lacks its on or off picture");
  const eng::Handle<UISwitch> self(s);
  toggle->OnValueChanged().Add([self](bool on) {
    if (UISwitch* sw = self.Get()) sw->Show(on);
  });
  s->Show(toggle->is_on());
  return s;
}

void UISwitch::Show(bool on) {
  eng::Image* image = image_.Get();
  const eng::SpritePtr& picture = on ? on_ : off_;
  // With a picture missing, the image keeps the one it has.
  if (image && picture) image->set_sprite(picture);
}
