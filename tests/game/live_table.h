#pragma once
// A table backed by scene nodes, in a scene of its own, with recording stand-ins for the rest of
// the game.
#include <memory>

#include "engine/clock.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "fake_services.h"
#include "flow/game.h"

struct LiveTable {
  static constexpr float kScreenHeight = 960;

  LiveTable() {
    game = std::make_unique<Game>(scene.root(), tweens,
                                  TableServices{&data, &styles, &sprites, &outcomes, &outcomes, &bars, &bars, &layout,
                                                nullptr, &random});
  }
  // The name of the picture the card shows, or "" for none.
  static std::string Picture(const Card& card) {
    const auto& sprite = card.image()->sprite();
    return sprite ? sprite->name : "";
  }

  fakes::MemoryTableData data;
  fakes::RecordingBars bars;
  fakes::RecordingOutcomes outcomes;
  fakes::NamedSprites sprites;
  fakes::Styles styles;
  fakes::ManualLayout layout;
  eng::Random random{7};
  eng::Scene scene{{540, kScreenHeight}};
  eng::TweenManager tweens;
  std::unique_ptr<Game> game;
};
