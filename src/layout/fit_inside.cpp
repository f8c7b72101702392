#include "layout/fit_inside.h"

#include <algorithm>

#include "engine/handle.h"
#include "engine/log.h"
#include "engine/template.h"

namespace {

float Share(const nlohmann::json& v) { return v.is_number() ? std::clamp(v.get<float>(), 0.0f, 0.5f) : 0.0f; }

eng::Vec2 Margin(const nlohmann::json& v, const std::string& name) {
  if (v.is_number()) return {Share(v), Share(v)};
  if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) return {Share(v[0]), Share(v[1])};
  eng::LogError("FitInside: " + name + "'s fitInside is not a margin or a pair of margins; it fits with none");
  return {0, 0};
}

}  // namespace

void FitInside::AttachBeneath(eng::Node& root, AdaptiveLayout& layout) {
  root.ForEach([&layout](eng::Node& n) {
    const auto* data = n.GetComponent<eng::NodeData>();
    if (!data || n.GetComponent<FitInside>() || !data->values.contains("fitInside")) return;
    auto* fit = n.AddComponent<FitInside>(Margin(data->values.at("fitInside"), n.name()));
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
  const eng::Vec2 room{parent->size().x * (1 - 2 * margin_.x), parent->size().y * (1 - 2 * margin_.y)};
  const eng::Vec2 size = node().size();
  const eng::Vec3 scale = node().local_scale();
  const float drawnW = size.x * scale.x, drawnH = size.y * scale.y;
  if (drawnW <= 0 || drawnH <= 0 || room.x <= 0 || room.y <= 0) return;
  const float shrink = std::min({1.0f, room.x / drawnW, room.y / drawnH});
  if (shrink < 1) node().set_local_scale(scale * shrink);
}
