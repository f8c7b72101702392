#include "fx/celebration_shapes.h"

#include <cmath>
#include <numbers>

namespace fx {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

eng::Vec3 Polar(float radius, float degrees) {
  const float a = degrees * kPi / 180;
  return {radius * std::cos(a), radius * std::sin(a), 0};
}

// `count` points of a closed parametric curve, t in [0, 1).
template <typename F>
Points Sampled(int count, F curve) {
  Points points;
  for (int i = 0; i < count; ++i) points.push_back(curve(static_cast<float>(i) / static_cast<float>(count)));
  return points;
}

// `count` points spread evenly by length along an open polyline (both ends included).
Points Spread(const Points& line, int count) {
  const std::vector<float> lengths = CumulativeLengths(line);
  Points points;
  for (int i = 0; i < count; ++i) {
    const float at = count > 1 ? lengths.back() * static_cast<float>(i) / static_cast<float>(count - 1) : 0;
    size_t seg = 1;
    while (seg + 1 < line.size() && lengths[seg] < at) ++seg;
    const float span = lengths[seg] - lengths[seg - 1];
    const float t = span > 0 ? (at - lengths[seg - 1]) / span : 0;
    points.push_back(line[seg - 1] + (line[seg] - line[seg - 1]) * t);
  }
  return points;
}

Points Closed(Points p) {
  if (!p.empty()) p.push_back(p.front());
  return p;
}

Points Heart(float size, bool down) {
  return Sampled(48, [&](float t) {
    const float a = t * 2 * kPi;
    const float x = 16 * std::pow(std::sin(a), 3.0f);
    const float y = 13 * std::cos(a) - 5 * std::cos(2 * a) - 2 * std::cos(3 * a) - std::cos(4 * a);
    return eng::Vec3{x * size, (down ? -y : y) * size, 0};
  });
}

Points Star(float outer, float inner, float turn = 90) {
  Points p;
  for (int i = 0; i < 10; ++i) p.push_back(Polar(i % 2 == 0 ? outer : inner, turn + 36.0f * static_cast<float>(i)));
  return p;
}

Points Circle(float radius, eng::Vec3 centre = {}, int count = 36, float from = 90) {
  return Sampled(count, [&](float t) { return centre + Polar(radius, from + 360 * t); });
}

Points ClubPath() {
  // Three round leaves, each drawn from where it meets its neighbour round its outside, and a
  // flared stem under the middle: one outline as tall as the screen's shorter side is wide.
  Points p;
  const auto arc = [&](eng::Vec3 c, float r, float a0, float a1) {
    for (int i = 0; i <= 12; ++i) p.push_back(c + Polar(r, a0 + (a1 - a0) * static_cast<float>(i) / 12));
  };
  arc({-245, -30, 0}, 200, -40, 65 - 360);
  arc({0, 270, 0}, 200, 216, -36);
  arc({245, -30, 0}, 200, 115, -140);
  p.push_back({40, -230, 0});
  p.push_back({150, -520, 0});
  p.push_back({-150, -520, 0});
  p.push_back({-40, -230, 0});
  return p;
}

Points SpadePath() {
  // A heart upside down, its point up, from the notch between its lobes round to the notch
  // again, then a flared stem under the notch.
  Points out = Heart(23, true);
  for (auto& v : out) v = v + eng::Vec3{0, 60, 0};
  out.push_back({35, -150, 0});
  out.push_back({130, -470, 0});
  out.push_back({-130, -470, 0});
  out.push_back({-35, -150, 0});
  return out;
}

Picture Fill(const Points& points, float scale, bool alongTangent = false) {
  Picture picture;
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    float rotation = 0;
    if (alongTangent && n > 1) {
      const eng::Vec3 d = points[(i + 1) % n] - points[(i + n - 1) % n];
      rotation = std::atan2(d.y, d.x) * 180 / kPi - 90;
    }
    picture.push_back({points[i], scale, rotation});
  }
  return picture;
}

Picture Butterfly() {
  // Per side a long upper wing leaning up and out and a smaller lower one leaning down and out,
  // each an outline round a tilted oval, and a body of larger cards down the middle with two
  // feelers: round rings side by side read as eyes, tilted wings as a butterfly.
  Points p;
  const auto wing = [&](float side, eng::Vec3 centre, float a, float b, float tilt, int count) {
    const float t = tilt * kPi / 180;
    for (int i = 0; i < count; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(count) * 2 * kPi;
      const float x = a * std::cos(u), y = b * std::sin(u);
      p.push_back({side * (centre.x + x * std::cos(t) - y * std::sin(t)), centre.y + x * std::sin(t) + y * std::cos(t), 0});
    }
  };
  for (const float side : {-1.0f, 1.0f}) {
    wing(side, {255, 150, 0}, 205, 120, 28, 13);
    wing(side, {180, -170, 0}, 135, 80, -35, 9);
  }
  for (int i = 0; i < 6; ++i) p.push_back({0, 200 - 80.0f * static_cast<float>(i), 0});  // body
  p.push_back({-75, 330, 0});                                                               // feelers
  p.push_back({75, 330, 0});
  Picture picture = Fill(p, 0.36f);
  for (size_t i = 44; i < 50; ++i) picture[i].scale = 0.5f;
  picture[50].rotation = 30;
  picture[51].rotation = -30;
  return picture;
}

Picture Tower(float width, float height) {
  // Two legs leaning in to a spire, three decks across, an arch between the legs.
  Points p;
  const auto leg = [&](float side) {
    for (int i = 0; i < 16; ++i) {
      const float t = static_cast<float>(i) / 15;
      const float y = -height / 2 + t * height * 0.82f;
      const float x = side * width / 2 * std::pow(1 - t, 1.6f) + side * 14;
      p.push_back({x, y, 0});
    }
  };
  leg(-1);
  leg(1);
  for (int i = 0; i < 5; ++i) p.push_back({(static_cast<float>(i) - 2) * width * 0.16f, -height * 0.14f, 0});
  for (int i = 0; i < 3; ++i) p.push_back({(static_cast<float>(i) - 1) * width * 0.12f, height * 0.12f, 0});
  for (int i = 0; i < 7; ++i) {
    const float a = kPi * static_cast<float>(i + 1) / 8;
    p.push_back({-std::cos(a) * width * 0.25f, -height / 2 + std::sin(a) * height * 0.16f, 0});
  }
  for (int i = 0; i < 5; ++i) p.push_back({0, height * 0.34f + static_cast<float>(i) * height * 0.04f, 0});
  Picture picture = Fill(p, 0.36f);
  return picture;
}

Picture Boat() {
  Points p;
  // Hull: a wide base narrowing down.
  for (int i = 0; i < 13; ++i) p.push_back({-380 + 760.0f * static_cast<float>(i) / 12, -190, 0});
  for (int i = 0; i < 9; ++i) p.push_back({-260 + 520.0f * static_cast<float>(i) / 8, -320, 0});
  p.push_back({-330, -255, 0});
  p.push_back({330, -255, 0});
  // Mast.
  for (int i = 0; i < 8; ++i) p.push_back({0, -120 + 60.0f * static_cast<float>(i), 0});
  // Two sails.
  for (int i = 0; i < 10; ++i) {
    const float t = static_cast<float>(i) / 9;
    p.push_back({40 + 300 * (1 - t) * 0.9f, -110 + t * 420, 0});
  }
  for (int i = 0; i < 10; ++i) {
    const float t = static_cast<float>(i) / 9;
    p.push_back({-40 - 230 * (1 - t) * 0.9f, -110 + t * 330, 0});
  }
  return Fill(p, 0.38f);
}

Picture MusicNote() {
  Points p;
  // Two note heads joined by a beam: a pair of eighth notes.
  for (const float cx : {-200.0f, 180.0f})
    for (int i = 0; i < 10; ++i) {
      const float a = static_cast<float>(i) / 10 * 2 * kPi;
      p.push_back({cx + 95 * std::cos(a), -260 + 65 * std::sin(a), 0});
    }
  for (const float x : {-110.0f, 270.0f})
    for (int i = 0; i < 9; ++i) p.push_back({x, -230 + 60.0f * static_cast<float>(i), 0});
  for (int i = 0; i < 14; ++i) {
    const float t = static_cast<float>(i) / 13;
    p.push_back({-110 + t * 380, 290 + t * 60, 0});
  }
  return Fill(p, 0.4f);
}

Picture Banana() {
  Points p;
  // A crescent: an outer and an inner arc meeting at the tips, with a stalk.
  for (int i = 0; i < 26; ++i) {
    const float a = (200 + 140.0f * static_cast<float>(i) / 25) * kPi / 180;
    p.push_back({430 * std::cos(a) + 120, 430 * std::sin(a) + 260, 0});
  }
  for (int i = 0; i < 22; ++i) {
    const float a = (215 + 110.0f * static_cast<float>(i) / 21) * kPi / 180;
    p.push_back({300 * std::cos(a) + 120, 260 * std::sin(a) + 240, 0});
  }
  for (int i = 0; i < 4; ++i) p.push_back({-300 - 25.0f * static_cast<float>(i), 150 + 35.0f * static_cast<float>(i), 0});
  return Fill(p, 0.38f, true);
}

Picture SnowflakePicture() {
  Points p;
  for (int arm = 0; arm < 6; ++arm) {
    const float a = 90 + 60.0f * static_cast<float>(arm);
    for (int i = 1; i <= 5; ++i) p.push_back(Polar(85.0f * static_cast<float>(i), a));
    p.push_back(Polar(250, a) + Polar(100, a + 50));
    p.push_back(Polar(250, a) + Polar(100, a - 50));
    p.push_back(Polar(360, a) + Polar(80, a + 50));
  }
  for (int i = 0; i < 4; ++i) p.push_back(Polar(30, 90.0f * static_cast<float>(i)));
  return Fill(p, 0.34f);
}

Picture DiamondPicture() {
  Points outline = Spread(Closed({{0, 430, 0}, {330, 0, 0}, {0, -430, 0}, {-330, 0, 0}}), 33);
  outline.pop_back();
  Points inner = Spread(Closed({{0, 230, 0}, {170, 0, 0}, {0, -230, 0}, {-170, 0, 0}}), 17);
  inner.pop_back();
  Points p = outline;
  p.insert(p.end(), inner.begin(), inner.end());
  p.push_back({0, 0, 0});
  p.push_back({0, 0, 0});
  p.push_back({0, 0, 0});
  p.resize(kPictureCards, {0, 0, 0});
  Picture picture = Fill(p, 0.36f);
  for (size_t i = 48; i < 52; ++i) picture[i].scale = 0.5f;
  return picture;
}

Points Spiral(float turns, float outer, float inner, int count) {
  Points p;
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(count - 1);
    p.push_back(Polar(outer + (inner - outer) * t, 90 - 360 * turns * t));
  }
  return p;
}

Points LetterS() {
  Points p;
  for (int i = 0; i <= 12; ++i) p.push_back(eng::Vec3{-220, 200, 0} + Polar(150, 20 + 250.0f * static_cast<float>(i) / 12));
  for (int i = 0; i <= 12; ++i)
    p.push_back(eng::Vec3{-220, -100, 0} + Polar(150, 90 - 250.0f * static_cast<float>(i) / 12));
  return p;
}

Points Bounces() {
  // From high on the left, bouncing lower each time across the screen and out on the right.
  Points p{{-430, 380, 0}};
  float x = -430, top = 380;
  const float floor = -520;
  for (int bounce = 0; bounce < 4; ++bounce) {
    const float width = 420 - 70.0f * static_cast<float>(bounce);
    for (int i = 1; i <= 10; ++i) {
      const float t = static_cast<float>(i) / 10;
      // The first arc only falls; the others rise and fall.
      const float y = bounce == 0 ? top + (floor - top) * t * t : floor + (top - floor) * 4 * t * (1 - t);
      p.push_back({x + width * t, y, 0});
    }
    x += width;
    top = floor + (top - floor) * 0.55f;
  }
  p.push_back({x + 500, floor + 200, 0});
  return p;
}

Points Wave(float y, float amplitude, float phase) {
  Points p;
  for (int i = 0; i <= 32; ++i) {
    const float t = static_cast<float>(i) / 32;
    p.push_back({-620 + 1240 * t, y + amplitude * std::sin(t * 4 * kPi + phase), 0});
  }
  return p;
}

Points Road() {
  // A figure of eight over the whole screen.
  return Sampled(64, [](float t) {
    const float a = t * 2 * kPi;
    return eng::Vec3{420 * std::sin(a), 620 * std::sin(a) * std::cos(a) * 1.2f, 0};
  });
}

CelebrationShapes Build() {
  CelebrationShapes s;
  s.loopPaths = {
      Star(470, 190),
      {{-380, 380, 0}, {380, 380, 0}, {380, -380, 0}, {-380, -380, 0}},
      Heart(24, false),
      ClubPath(),
      {{0, 500, 0}, {360, 0, 0}, {0, -500, 0}, {-360, 0, 0}},
      SpadePath(),
      Circle(420),
  };
  // Each arm from the middle out to its tip with a pair of side branches, so that a group's
  // cards streaming along it draw the arm of a snowflake.
  for (int arm = 0; arm < 6; ++arm) {
    const float a = 90 + 60.0f * static_cast<float>(arm);
    const eng::Vec3 fork = Polar(230, a);
    s.snowflakePaths.push_back(
        {Polar(40, a), fork, fork + Polar(150, a + 50), fork, fork + Polar(150, a - 50), fork, Polar(480, a)});
  }
  s.butterflyPos = Butterfly();
  s.eiffelTowerPos = Tower(620, 1100);
  s.eiffelTowerPos_L = Tower(520, 880);
  s.boatPos = Boat();
  s.musicNotePos = MusicNote();
  s.bananaPos = Banana();
  s.snowflakePos = SnowflakePicture();
  s.diamondPos = DiamondPicture();
  s.vortexPath = Spiral(2.5f, 480, 40, 120);
  s.starPath2 = Closed(Star(480, 200));
  s.siPath0 = LetterS();
  s.siPath1 = {{230, 380, 0}, {230, -280, 0}};
  // Each group is a ball of 13 small cards: one in the middle, twelve in a ring round it (the
  // director turns them to point outwards).
  s.ballMovePos.push_back({-430, 380, 0});
  for (int i = 0; i < kGroupCards - 1; ++i)
    s.ballMovePos.push_back(eng::Vec3{-430, 380, 0} + Polar(kBallRadius, 30.0f * static_cast<float>(i)));
  s.ballMovePath = Bounces();
  s.circleTurnBigPath = Closed(Circle(430, {}, 36, 90));
  const eng::Vec3 quadrants[] = {{-230, 230, 0}, {230, 230, 0}, {230, -230, 0}, {-230, -230, 0}};
  for (const auto& c : quadrants) s.circleTurnSmallPaths.push_back(Closed(Circle(160, c, 24, 90)));
  for (int g = 0; g < 4; ++g)
    s.wavePaths.push_back(Wave(360 - 240.0f * static_cast<float>(g), 110, static_cast<float>(g) * kPi / 2));
  // A slim rocket, then twelve sparks pointing out all round, every other one larger and
  // turned half a step, so that the burst reads as a star rather than one wreath.
  s.fireworksPos.push_back({{0, 0, 0}, 0.3f, 0});
  for (int i = 0; i < 12; ++i) {
    s.fireworksPos.push_back({{0, 0, 0}, i % 2 ? 0.26f : 0.32f, 30.0f * static_cast<float>(i) + (i % 2 ? 15 : 0)});
  }
  s.carPath = Road();
  return s;
}

}  // namespace

const CelebrationShapes& Shapes() {
  static const CelebrationShapes shapes = Build();
  return shapes;
}

Points Positions(const Picture& picture) {
  Points points;
  for (const auto& p : picture) points.push_back(p.pos);
  return points;
}

}  // namespace fx
