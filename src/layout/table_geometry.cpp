#include "layout/table_geometry.h"

#include <algorithm>

#include "layout/layout_profiles.h"

namespace {

constexpr float kMinTopBand = 56;

TableGeometry Portrait(eng::Vec2 screen) {
  const float W = screen.x, H = screen.y;
  const float margin = 0.012f * W, gap = 0.012f * W;
  const float top = std::max(kTopBandPortrait * H, kMinTopBand);
  // Six columns across the width, unless the screen is so short that the two rows would crowd
  // the columns' depth.
  float cw = (W - 2 * margin - 5 * gap) / 6;
  cw = std::min(cw, 0.14f * H / kCardAspect);
  const float ch = cw * kCardAspect;
  const float columnsWidth = 6 * cw + 5 * gap;
  const float left = -columnsWidth / 2 + cw / 2;
  TableGeometry g;
  g.cardSize = {cw, ch};
  const float rowY = H / 2 - top - margin - ch / 2;
  const float columnY = rowY - ch - 2 * gap;
  for (int i = 0; i < 6; ++i) g.columns[i] = {left + i * (cw + gap), columnY};
  // The stock piles fan out from the right edge of the columns; the pile dealt next lies in front.
  const float stockStep = 0.2f * cw;
  const float right = -left;
  for (int j = 0; j < 3; ++j) g.stock[j] = {right - j * stockStep, rowY};
  // The foundation slots fan from the left edge of the columns toward the stock.
  const float stockLeftEdge = right - 2 * stockStep - cw / 2;
  const float room = stockLeftEdge - gap - cw / 2 - left;
  const float slotStep = std::min(cw + gap, room / 7);
  for (int k = 0; k < 8; ++k) g.slots[k] = {left + k * slotStep, rowY};
  return g;
}

TableGeometry Landscape(eng::Vec2 screen) {
  const float W = screen.x, H = screen.y;
  const float margin = 0.012f * H;
  const float top = std::max(kTopBandLandscape * H, kMinTopBand);
  // Columns in the middle, the slots on their left, the stock on their right: 9.2 card widths.
  const float gapRatio = 0.08f, sideRatio = 0.4f;
  const float needed = 6 + 5 * gapRatio + 2 * sideRatio + 2;
  const float cw = std::min(0.22f * H / kCardAspect, (W - 2 * margin) / needed);
  const float ch = cw * kCardAspect;
  const float gap = gapRatio * cw, side = sideRatio * cw;
  TableGeometry g;
  g.cardSize = {cw, ch};
  const float rowY = H / 2 - top - margin - ch / 2;
  const float step = cw + gap;
  for (int i = 0; i < 6; ++i) g.columns[i] = {(i - 2.5f) * step, rowY};
  const float columnsLeft = -2.5f * step - cw / 2;
  const float slotX = std::max(columnsLeft - side - cw / 2, -W / 2 + margin + cw / 2);
  for (int k = 0; k < 8; ++k) g.slots[k] = {slotX, rowY - k * 0.3f * ch};
  const float stockX = std::min(-columnsLeft + side + cw / 2, W / 2 - margin - cw / 2);
  // Above the bottom band the card layout leaves free (13 % of the height).
  const float stockY = -H / 2 + 0.13f * H + ch / 2 + 2 * 0.12f * ch;
  for (int j = 0; j < 3; ++j) g.stock[j] = {stockX, stockY - j * 0.12f * ch};
  return g;
}

void Mirror(TableGeometry& g) {
  for (auto& p : g.columns) p.x = -p.x;
  for (auto& p : g.stock) p.x = -p.x;
  for (auto& p : g.slots) p.x = -p.x;
}

}  // namespace

eng::Vec2 LayoutScreen(int layout, eng::Vec2 screen) {
  if (screen.x <= 0 || screen.y <= 0) return screen;
  const bool landscape = IsLandscapeLayout(layout);
  if (landscape && screen.x <= screen.y) return {screen.x, screen.x * screen.x / screen.y};
  if (!landscape && screen.x > screen.y) return {screen.y * screen.y / screen.x, screen.y};
  return screen;
}

TableGeometry ComputeTableGeometry(int layout, eng::Vec2 screen) {
  screen = LayoutScreen(layout, screen);
  TableGeometry g = IsLandscapeLayout(layout) ? Landscape(screen) : Portrait(screen);
  if (layout % 2 == 1) Mirror(g);
  return g;
}
