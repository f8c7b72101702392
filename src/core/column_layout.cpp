#include "core/column_layout.h"

#include <algorithm>
#include <vector>

#include "core/card.h"
#include "core/game_heap.h"
#include "engine/scene.h"
#include "layout/adaptive_layout.h"

namespace {

// Steps as fractions of the card height, per orientation.
struct Steps {
  float usable;     // share of the screen height the column may reach down to
  float down;       // face-down step with room
  float downTight;  // face-down step when squeezed
  float up;         // face-up step
};
constexpr Steps kPortrait{0.9f, 0.155f, 0.083f, 0.33f};
constexpr Steps kLandscape{0.74f, 0.158f, 0.08f, 0.33f};
// Landscape only: the step of squeezed unmovable cards, and the step around a shown group.
constexpr float kSqueezedStuck = 0.15f;
constexpr float kCompressed = 0.08f;

const Steps& StepsOf(const ColumnSpace& space) { return space.landscape ? kLandscape : kPortrait; }

// `depth` shared evenly over `gaps` steps; `fallback` when there is no step to share it over.
float Share(float depth, int gaps, float fallback) { return gaps > 0 ? depth / static_cast<float>(gaps) : fallback; }

int IndexIn(const std::vector<Card*>& list, const Card* c) {
  const auto it = std::find(list.begin(), list.end(), c);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The face-up cards of a landscape column whose face-down cards already take the tight step,
// with `E` the offset of face-up card 0 and `h` the depth left for the face-up cards. `j` is the
// face-up index, or -1 for the next card.
float ShownGroupOffset(const ColumnShape& shape, float H, float A, float E, int j) {
  const float u = kLandscape.up * H;
  const float c0 = kCompressed * H;
  const float h = A - E;
  const int n = shape.stuck + shape.movable;
  // The open steps: onto the first shown card (unless it is face-up card 0), within the group,
  // and onto the (at most two) cards that follow it.
  const int openFirst = std::max(shape.shownFirst, 1);
  const int openLast = std::min(shape.shownFirst + shape.shownCount + 1, n - 1);
  const int G = std::max(0, openLast - openFirst + 1);
  const int C = n - 1 - G;
  float open = u;
  float compressed = c0;
  if (C > 0 && h > u * G + c0 * C) {
    compressed = (h - u * G) / C;
  } else {
    open = Share(h - c0 * C, G, u);
  }
  if (j < 0) return A + compressed;
  float offset = E;
  for (int i = 1; i <= j; ++i) offset += (i >= openFirst && i <= openLast) ? open : compressed;
  return offset;
}

// Landscape, everything squeezed: the face-down cards take the tight step from 0 to `E`.
float LandscapeSqueezedOffset(const ColumnShape& shape, float H, float A, float E, int j) {
  if (shape.shownCount > 0) return ShownGroupOffset(shape, H, A, E, j);
  const float u = kLandscape.up * H;
  const float sq = kSqueezedStuck * H;
  const int nU = shape.stuck;
  const int nM = shape.movable;
  const int n = nU + nM;
  const float h = A - E;
  const bool next = j < 0;
  if (A > E + nU * sq + (nM - 1) * u) {
    // The movable run keeps the face-up step; the unmovable cards share what is left.
    const float rest = h - (nM - 1) * u;
    if (next) return A + u;
    if (j < nU) return E + rest * j / nU;
    return E + rest + (j - nU) * u;
  }
  if (A > E + nU * sq + (nM - 1) * sq) {
    // The unmovable cards take the squeezed step; the movable run spreads from there down to A.
    if (!next && j < nU) return E + j * sq;
    const float f = E + nU * sq;
    if (nM <= 1) return next ? A + sq : A;
    const float step = (A - f) / (nM - 1);
    return next ? A + step : f + (j - nU) * step;
  }
  const float s = Share(h, n - 1, u);
  return next ? A + s : E + j * s;
}

float ScreenHeightOf(const eng::Node& node) {
  if (const eng::Scene* scene = node.scene()) return scene->screen_size().y;
  if (const eng::Scene* active = eng::Scene::Active()) return active->screen_size().y;
  return 0;
}

}  // namespace

float AvailableDepth(const ColumnSpace& space) {
  return space.columnY + (StepsOf(space).usable * space.screenHeight - space.cardHeight) * 0.5f;
}

float ColumnOffset(const ColumnShape& shape, const ColumnSpace& space, int index) {
  const Steps& steps = StepsOf(space);
  const float H = space.cardHeight;
  const float A = AvailableDepth(space);
  const float d = steps.down * H;
  const float d2 = steps.downTight * H;
  const float u = steps.up * H;
  const int nD = shape.faceDown;
  const int n = shape.stuck + shape.movable;
  const bool next = index < 0 || index >= nD + n;
  const bool faceDown = !next && index < nD;
  const int k = index;       // face-down index
  const int j = next ? -1 : index - nD;  // face-up index

  if (A > nD * d + (n - 1) * u) {
    if (next) return nD * d + n * u;
    return faceDown ? k * d : nD * d + j * u;
  }
  if (A > nD * d2 + (n - 1) * u) {
    // The face-down cards share what the face-up run leaves (nD > 0 here: with no face-down
    // card this test is the one above).
    const float E = A - (n - 1) * u;
    if (next) return E + n * u;
    return faceDown ? k * E / nD : E + j * u;
  }
  const float E = nD * d2;
  if (faceDown) return k * d2;
  if (space.landscape) return LandscapeSqueezedOffset(shape, H, A, E, j);
  const float s = Share(A - E, n - 1, u);
  return next ? A + s : E + j * s;
}

ColumnShape ShapeOf(const GameHeap& column) {
  ColumnShape shape;
  shape.faceDown = static_cast<int>(column.UnKnow().size());
  shape.stuck = static_cast<int>(column.UnMove().size());
  shape.movable = column.CanMoveCount();
  const std::vector<Card*>& shown = column.UnMoveShow();
  if (!shown.empty()) {
    const int first = IndexIn(column.UnMove(), shown.front());
    const int count = static_cast<int>(shown.size());
    if (first >= 0 && first + count <= shape.stuck) {
      shape.shownFirst = first;
      shape.shownCount = count;
    }
  }
  return shape;
}

eng::Vec3 TableColumnLayout::Pos(const GameHeap& column, const Card* c) const {
  const eng::Node* node = column.node();
  if (!node) return {};
  const eng::Vec3 at = node->local_position();
  const eng::Node* slot = cardSizeSource_.Get();
  const ColumnSpace space{layout_.CurrentLayout() >= 2, slot ? slot->size().y : 0.0f, ScreenHeightOf(*node), at.y};
  return {at.x, at.y - ColumnOffset(ShapeOf(column), space, column.IndexOf(c)), at.z};
}
