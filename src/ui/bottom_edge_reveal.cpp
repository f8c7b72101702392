#include "ui/bottom_edge_reveal.h"

#include <algorithm>
#include <string>

#include "engine/handle.h"
#include "engine/text.h"
#include "ui/ui_bottom_panel.h"

namespace {

// The tip's gap above its button, in tip heights; its height as a share of the button's, at
// least a readable minimum; its text's size as a share of its height.
constexpr float kTipGap = 0.2f;
constexpr float kTipShare = 0.42f;
constexpr float kTipMinHeight = 26;
constexpr float kTipTextShare = 0.5f;

// The bar button under `node`, if any.
eng::Node* ButtonUnder(const UIBottomPanel& bar, eng::Node* node) {
  for (eng::Node* n = node; n; n = n->parent())
    for (const auto& button : bar.buttomTransforms())
      if (button.Get() == n) return n;
  return nullptr;
}

void ShowTip(const UIBottomPanel& bar, eng::Node* button) {
  eng::Node* holder = bar.node().parent();
  eng::Node* tip = holder ? holder->Find("Tooltip") : nullptr;
  if (!tip) return;
  const std::string_view key = button ? BarButtonKey(button->name()) : std::string_view{};
  const eng::Node* labelNode = button ? button->Find("Label") : nullptr;
  const auto* label = labelNode ? labelNode->GetComponent<eng::Text>() : nullptr;
  eng::Node* textNode = tip->Find("Text");
  auto* text = textNode ? textNode->GetComponent<eng::Text>() : nullptr;
  if (key.empty() || !text || !bar.isShow()) {
    tip->SetActive(false);
    return;
  }
  const std::string caption = label ? label->text() : std::string();
  text->set_language(label ? label->language() : std::string());
  text->set_text(caption.empty() ? std::string(key) : caption + "  (" + std::string(key) + ")");
  // Sized to the bar and its text, above the button, kept inside the screen sideways.
  const eng::Vec3 at = button->WorldPosition();
  const eng::Rect r = button->LocalRect();
  const float height = std::max(kTipMinHeight, kTipShare * r.h);
  text->set_font_size(std::max(1, static_cast<int>(kTipTextShare * height)));
  tip->set_size({text->PreferredSize().x / 0.88f + height * 0.5f, height});
  const eng::Vec2 size = tip->size();
  float x = at.x;
  const eng::Node* screen = holder;
  while (screen->parent()) screen = screen->parent();
  const float half = screen->size().x / 2;
  x = std::clamp(x, -half + size.x / 2, std::max(-half + size.x / 2, half - size.x / 2));
  const eng::Vec2 world{x, at.y + r.h / 2 + size.y * (0.5f + kTipGap)};
  const eng::Vec2 local = holder->WorldToLocal(world);
  tip->SetActive(true);
  tip->set_local_position({local.x, local.y, 0});
}

}  // namespace

float BottomEdgeBand(float height) { return std::max(24.0f, 0.04f * height); }

std::string_view BarButtonKey(std::string_view button) {
  if (button == "newgame") return "N";
  if (button == "undo") return "Z";
  return {};
}

void RevealBarNearBottomEdge(eng::Input& input, UIBottomPanel& bar) {
  input.on_hover = [&input, handle = eng::Handle<UIBottomPanel>(&bar)](eng::Vec2 at) {
    UIBottomPanel* b = handle.Get();
    if (!b) return;
    // The scene's root spans the screen.
    const eng::Node* screen = &b->node();
    while (screen->parent()) screen = screen->parent();
    const float height = screen->size().y;
    b->HoldShown(at.y <= -height / 2 + BottomEdgeBand(height));
    ShowTip(*b, ButtonUnder(*b, input.HitTest(at)));
  };
}
