/*
 * Keeps a switch, its graphic and the rest of its group in step. A value set on a switch goes
 * through Set, which lets the group clear the others before the switch updates its own graphic and
 * tells its listeners. The group holds its members through handles and filters them on every read,
 * so destroyed switches drop out of each walk. TurnOffOthers writes the members directly and so
 * bypasses the refusal in Set.
 */
#include "engine/toggle.h"

#include <algorithm>

namespace eng {

void Toggle::Set(bool on, bool notify) {
  ToggleGroup* g = group_.Get();
  if (!on && is_on_ && g && !g->allow_switch_off()) {
    bool othersOn = false;
    for (const Toggle* t : g->Toggles()) othersOn |= t != this && t->is_on_;
    if (!othersOn) return;
  }
  if (on == is_on_) return;
  is_on_ = on;
  // is_on_ is already true here, so a listener of another switch that asks the group finds this
  // one on.
  if (on && g) g->TurnOffOthers(*this, notify);
  ShowGraphic();
  if (notify) on_value_changed_.Invoke(on);
}

void Toggle::set_group(ToggleGroup* group) {
  if (ToggleGroup* old = group_.Get(); old == group) {
    return;
  } else if (old) {
    old->Leave(*this);
  }
  group_ = group;
  if (!group) return;
  group->Join(*this);
  if (is_on_) group->TurnOffOthers(*this, true);
}

void Toggle::set_graphic(Node* graphic) {
  graphic_ = graphic;
  ShowGraphic();
}

void Toggle::ShowGraphic() {
  if (Node* g = graphic_.Get()) g->SetActive(is_on_);
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
  std::vector<Toggle*> alive;
  for (const auto& h : toggles_)
    if (Toggle* t = h.Get(); t && t->group() == this) alive.push_back(t);
  return alive;
}

bool ToggleGroup::AnyTogglesOn() const { return FirstActiveToggle() != nullptr; }

Toggle* ToggleGroup::FirstActiveToggle() const {
  for (Toggle* t : Toggles())
    if (t->is_on()) return t;
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff() {
  const bool allowed = allow_switch_off_;
  // Without this, Set would refuse the last switch still on, since no other would be on by then.
  allow_switch_off_ = true;
  for (Toggle* t : Toggles()) t->set_is_on(false);
  allow_switch_off_ = allowed;
}

void ToggleGroup::EnsureValidState() {
  const auto members = Toggles();
  if (Toggle* first = FirstActiveToggle()) {
    TurnOffOthers(*first, true);
  } else if (!allow_switch_off_ && !members.empty()) {
    members.front()->set_is_on(true);
  }
}

void ToggleGroup::Join(Toggle& t) {
  std::erase_if(toggles_, [](const Handle<Toggle>& h) { return !h.Alive(); });
  toggles_.push_back(&t);
}

void ToggleGroup::Leave(const Toggle& t) {
  std::erase_if(toggles_, [&t](const Handle<Toggle>& h) { return !h.Alive() || h.Get() == &t; });
}

void ToggleGroup::TurnOffOthers(const Toggle& keep, bool notify) {
  for (Toggle* t : Toggles()) {
    if (t == &keep || !t->is_on_) continue;
    t->is_on_ = false;
    t->ShowGraphic();
    if (notify) t->on_value_changed_.Invoke(false);
  }
}

}  // namespace eng
