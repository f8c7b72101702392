#pragma once
// On/off switches, and groups that keep at most one of their switches on.
#include <vector>

#include "engine/handle.h"
#include "engine/listeners.h"
#include "engine/node.h"
#include "engine/selectable.h"

namespace eng {

class ToggleGroup;

// A switch that a click flips while it reacts (see Selectable). Its graphic node, if any, is
// shown exactly while it is on.
class Toggle : public Selectable {
 public:
  bool is_on() const { return is_on_; }
  // Sets the value; the listeners hear only of a real change. In a group, turning on first turns
  // the group's other switches off (they notify too); turning off the group's only switch that
  // is on is refused unless the group allows switching off. Works whether or not the toggle reacts.
  void set_is_on(bool on) { Set(on, true); }
  // The same, without notifying anyone.
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  // Listeners get the new value; they run on the main thread, inside the call that changed it.
  Listeners<bool>& OnValueChanged() { return on_value_changed_; }

  ToggleGroup* group() const { return group_.Get(); }
  // Leaves the old group and joins the new one (null: none). A switch that is on and joins a
  // group turns the group's other switches off.
  void set_group(ToggleGroup* group);
  Node* graphic() const { return graphic_.Get(); }
  void set_graphic(Node* graphic);

 protected:
  void OnClicked() override { set_is_on(!is_on_); }

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();

  bool is_on_ = false;
  Handle<ToggleGroup> group_;
  Handle<Node> graphic_;
  Listeners<bool> on_value_changed_;
};

class ToggleGroup : public Component {
 public:
  // Whether the switch that is on may be turned off, leaving none on.
  bool allow_switch_off() const { return allow_switch_off_; }
  void set_allow_switch_off(bool on) { allow_switch_off_ = on; }

  // The member switches still alive, in joining order.
  std::vector<Toggle*> Toggles() const;
  bool AnyTogglesOn() const;
  // The first member that is on, or null.
  Toggle* FirstActiveToggle() const;
  // Turns every member off (notifying), even when switching off is not allowed.
  void SetAllTogglesOff();
  // Mends the membership after building: more than one on keeps only the first on; none on, when
  // switching off is not allowed, turns the first member on.
  void EnsureValidState();

 private:
  friend class Toggle;
  void Join(Toggle& t);
  void Leave(const Toggle& t);
  void TurnOffOthers(const Toggle& keep, bool notify);

  bool allow_switch_off_ = false;
  std::vector<Handle<Toggle>> toggles_;
};

}  // namespace eng
