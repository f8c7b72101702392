#include "layout/fit_inside.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/template.h"

namespace {

// A panel of 800 x 1000 in a room of 1000 x 1000 (or the size given), fitted with the margin its
// data gives.
float FittedScale(const nlohmann::json& margin, eng::Vec2 roomSize = {1000, 1000}) {
  eng::Node room("Room");
  room.set_size(roomSize);
  eng::Node* panel = room.AddChild("Panel");
  panel->set_size({800, 1000});
  panel->AddComponent<eng::NodeData>()->values = {{"fitInside", margin}};
  NullAdaptiveLayout layout;
  FitInside::AttachBeneath(room, layout);
  return panel->local_scale().x;
}

}  // namespace

TEST(FitInsideTest, AMarginOrAPairOfMarginsShrinksThePanelIntoTheRoomLeft) {
  struct Case {
    nlohmann::json margin;
    float scale;
  };
  const Case cases[] = {
      {0.0, 1.0f},                                 // fits as it is
      {0.05, 0.9f},                                // 900 high left of 1000
      {nlohmann::json::array({0.05, 0.2}), 0.6f},  // the height margin rules: 600 left
      {nlohmann::json::array({0.2, 0.0}), 0.75f},  // the width margin rules: 600 of 800
      {0.9, 1.0f},                                 // past half counts as half: no room, left as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.margin.dump());
    EXPECT_NEAR(FittedScale(c.margin), c.scale, 1e-5f);
  }
}

TEST(FitInsideTest, ATallAndAWideRoomTakeTheirOwnMargins) {
  const nlohmann::json margins = {{"portrait", 0.0}, {"landscape", nlohmann::json::array({0.0, 0.2})}};
  EXPECT_NEAR(FittedScale(margins, {1000, 1200}), 1.0f, 1e-5f);  // tall: no margin, fits as it is
  EXPECT_NEAR(FittedScale(margins, {2000, 1000}), 0.6f, 1e-5f);  // wide: 600 high left of 1000
}

TEST(FitInsideTest, AMarginThatIsNoNumberIsLoggedAndFitsWithNone) {
  for (const nlohmann::json& bad : {nlohmann::json("wide"), nlohmann::json::array({0.1}), nlohmann::json::array({"a", 0.1}),
                                    nlohmann::json{{"portrait", 0.1}}}) {
    SCOPED_TRACE(bad.dump());
    eng::LogCapture capture;
    EXPECT_NEAR(FittedScale(bad), 1.0f, 1e-5f);
    EXPECT_TRUE(capture.Contains("fitInside"));
  }
}
