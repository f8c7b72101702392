/*
 * Shrinks nodes whose drawn size exceeds the room their parent leaves inside its margins.
 * AttachBeneath reads the margins from node data, registers a layout listener and fits once; that
 * listener and FitBeneath lead to the same Fit. Fit only multiplies the current local scale
 * downwards, so a node regains size only after something else sets its scale anew.
 */
#include "layout/fit_inside.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/handle.h"
#include "engine/log.h"
#include "engine/template.h"

namespace {

// The share comes off both sides, so 0.5 already leaves no room and Fit then leaves the node
// alone.
float Share(const nlohmann::json& v) { return v.is_number() ? std::clamp(v.get<float>(), 0.0f, 0.5f) : 0.0f; }

std::optional<eng::Vec2> Margin(const nlohmann::json& v) {
  if (v.is_number()) return eng::Vec2{Share(v), Share(v)};
  if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) return eng::Vec2{Share(v[0]), Share(v[1])};
  return std::nullopt;
}

FitInside::Margins MarginsOf(const nlohmann::json& v, const std::string& name) {
  if (const auto both = Margin(v)) return {*both, *both};
  if (v.is_object() && v.contains("portrait") && v.contains("landscape")) {
    const auto portrait = Margin(v.at("portrait")), landscape = Margin(v.at("landscape"));
    if (portrait && landscape) return {*portrait, *landscape};
  }
  eng::LogError("FitInside: " + name + "'s fitInside is not a margin, a pair of margins or one of each for portrait "
                "and landscape; it fits with none");
  return {};
}

}  // namespace

void FitInside::AttachBeneath(eng::Node& root, AdaptiveLayout& layout) {
  root.ForEach([&layout](eng::Node& n) {
    const auto* data = n.GetComponent<eng::NodeData>();
    if (!data || n.GetComponent<FitInside>() || !data->values.contains("fitInside")) return;
    auto* fit = n.AddComponent<FitInside>(MarginsOf(data->values.at("fitInside"), n.name()));
    layout.AddLinser(
        [self = eng::Handle<FitInside>(fit)](int, float) {
          if (FitInside* f = self.Get()) f->Fit();
        },
        kPriority);
    fit->Fit();
  });
}

void FitInside::FitBeneath(eng::Node& root) {
  root.ForEach([](eng::Node& n) {
    if (auto* fit = n.GetComponent<FitInside>()) fit->Fit();
  });
}

void FitInside::Fit() {
  const eng::Node* parent = node().parent();
  if (!parent) return;
  const eng::Vec2 whole = parent->size();
  // A square parent takes the portrait margins.
  const eng::Vec2 margin = whole.x > whole.y ? margins_.landscape : margins_.portrait;
  const eng::Vec2 room{whole.x * (1 - 2 * margin.x), whole.y * (1 - 2 * margin.y)};
  const eng::Vec2 size = node().size();
  const eng::Vec3 scale = node().local_scale();
  const float drawnW = size.x * scale.x, drawnH = size.y * scale.y;
  // Keeps the divisions below off zero, and a shrink of zero or less from collapsing or flipping
  // the node.
  if (drawnW <= 0 || drawnH <= 0 || room.x <= 0 || room.y <= 0) return;
  // The tighter axis decides: room 900 x 1800 and a node drawn 1200 x 1800 give min(1, 0.75, 1) =
  // 0.75, so 900 x 1350.
  const float shrink = std::min({1.0f, room.x / drawnW, room.y / drawnH});
  if (shrink < 1) node().set_local_scale(scale * shrink);
}
