#include "layout/fit_inside.h"

#include <algorithm>

#include "engine/handle.h"
#include "engine/template.h"

void FitInside::AttachBeneath(eng::Node& root, AdaptiveLayout& layout) {
  root.ForEach([&layout](eng::Node& n) {
    const auto* data = n.GetComponent<eng::NodeData>();
    if (!data || n.GetComponent<FitInside>() || !data->values.contains("fitInside")) return;
    auto* fit = n.AddComponent<FitInside>(std::clamp(data->Float("fitInside", 0), 0.0f, 0.5f));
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
  const eng::Vec2 room = parent->size() * (1 - 2 * margin_);
  const eng::Vec2 size = node().size();
  const eng::Vec3 scale = node().local_scale();
  const float drawnW = size.x * scale.x, drawnH = size.y * scale.y;
  if (drawnW <= 0 || drawnH <= 0 || room.x <= 0 || room.y <= 0) return;
  const float shrink = std::min({1.0f, room.x / drawnW, room.y / drawnH});
  if (shrink < 1) node().set_local_scale(scale * shrink);
}
