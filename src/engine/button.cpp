/*
 * Runs clicks made from code through the reaction test, and gathers buttons by walking a subtree's
 * components.
 */
#include "engine/button.h"

namespace eng {

void Button::Click() {
  if (Reacts()) OnClicked();
}

std::vector<Button*> FindButtons(Node& root) {
  std::vector<Button*> found;
  root.ForEach([&](Node& n) {
    for (const auto& c : n.components())
      if (auto* b = dynamic_cast<Button*>(c.get())) found.push_back(b);
  });
  return found;
}

std::vector<Button*> FindButtons(Node& root, std::string_view name) {
  std::vector<Button*> found;
  // Filtering the full walk keeps tree order, and several buttons may match.
  for (Button* b : FindButtons(root))
    if (b->node().name() == name) found.push_back(b);
  return found;
}

}  // namespace eng
