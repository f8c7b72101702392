/*
 * Runs ComputeTableGeometry on a range of screen sizes and tests the positions it returns as
 * card-sized boxes, then compares a left-handed layout with its right-handed twin. Coordinates
 * start at the screen's centre with y pointing up, so the screen's edges are plus and minus half
 * its size.
 */
#include <gtest/gtest.h>

#include "layout/table_geometry.h"

namespace {

struct Box {
  float l, r, b, t;
};

Box CardBox(eng::Vec2 centre, eng::Vec2 size) {
  return {centre.x - size.x / 2, centre.x + size.x / 2, centre.y - size.y / 2, centre.y + size.y / 2};
}

// The comparisons are strict, so boxes that merely share an edge do not overlap.
bool Overlap(const Box& a, const Box& b) { return a.l < b.r && b.l < a.r && a.b < b.t && b.b < a.t; }

}  // namespace

// From 4:3 to 21:9 in both orientations and both hands: every pile lies on screen below the top
// bar's band, columns keep their order without touching, and no pile covers a column's top card.
TEST(TableGeometry, EveryPileIsOnScreenClearOfTheBarsAndTheColumns) {
  const eng::Vec2 screens[] = {{1080, 1920}, {1080, 1440}, {1080, 2520}, {540, 960}, {1920, 1080},
                               {1440, 1080}, {2520, 1080}, {960, 540}, {1920, 1280}};
  for (const auto screen : screens) {
    const bool landscape = screen.x > screen.y;
    for (int hand = 0; hand < 2; ++hand) {
      // Portrait is layout 0 or 1, landscape 2 or 3, and the odd one of each pair is left-handed.
      const int layout = (landscape ? 2 : 0) + hand;
      const TableGeometry g = ComputeTableGeometry(layout, screen);
      const float topBand = (landscape ? kTopBandLandscape : kTopBandPortrait) * screen.y;
      const std::string what = std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)) + " layout " +
                               std::to_string(layout);
      EXPECT_NEAR(g.cardSize.y / g.cardSize.x, kCardAspect, 1e-3) << what;
      EXPECT_GT(g.cardSize.y, std::min(screen.x, screen.y) * 0.15f) << what;
      auto onScreen = [&](eng::Vec2 p) {
        const Box b = CardBox(p, g.cardSize);
        // Half a unit of slack is given at the top band only; the other three edges are exact.
        return b.l >= -screen.x / 2 && b.r <= screen.x / 2 && b.b >= -screen.y / 2 && b.t <= screen.y / 2 - topBand + 0.5f;
      };
      for (auto p : g.columns) EXPECT_TRUE(onScreen(p)) << what;
      for (auto p : g.stock) EXPECT_TRUE(onScreen(p)) << what;
      for (auto p : g.slots) EXPECT_TRUE(onScreen(p)) << what;
      for (int i = 0; i + 1 < 6; ++i) {
        // Left-handed columns run from right to left, so the sign turns their distance positive. A
        // distance above one card width means that neighbours do not touch.
        const float dir = hand ? -1.0f : 1.0f;
        EXPECT_GT((g.columns[i + 1].x - g.columns[i].x) * dir, g.cardSize.x) << what;
      }
      for (auto c : g.columns) {
        const Box column = CardBox(c, g.cardSize);
        for (auto p : g.stock) EXPECT_FALSE(Overlap(column, CardBox(p, g.cardSize))) << what;
        for (auto p : g.slots) EXPECT_FALSE(Overlap(column, CardBox(p, g.cardSize))) << what;
      }
    }
  }
}

TEST(TableGeometry, LeftHandedMirrorsTheTable) {
  const TableGeometry right = ComputeTableGeometry(0, {1080, 1920});
  const TableGeometry left = ComputeTableGeometry(1, {1080, 1920});
  // With the origin at the centre, mirroring only negates x; y stays the same.
  EXPECT_FLOAT_EQ(left.stock[0].x, -right.stock[0].x);
  EXPECT_FLOAT_EQ(left.slots[7].x, -right.slots[7].x);
  EXPECT_FLOAT_EQ(left.columns[0].x, -right.columns[0].x);
  EXPECT_FLOAT_EQ(left.columns[0].y, right.columns[0].y);
}
