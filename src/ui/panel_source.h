#pragma once
// Where the panel manager takes its templates from. The resource catalogue implements it; the
// null default has no templates, so no panel can be created.
#include <memory>

#include "engine/template.h"
#include "ui/ui_panel_type.h"

class PanelSource {
 public:
  virtual ~PanelSource() = default;
  // The template of panel `t` (named as the id's text); null when there is none.
  virtual std::shared_ptr<const eng::Template> PanelPfb(UIPanelType t) = 0;
  // The template of the one-line message strip; null when there is none.
  virtual std::shared_ptr<const eng::Template> MessagePanel() = 0;
};

class NullPanelSource final : public PanelSource {
 public:
  std::shared_ptr<const eng::Template> PanelPfb(UIPanelType) override { return nullptr; }
  std::shared_ptr<const eng::Template> MessagePanel() override { return nullptr; }
};
