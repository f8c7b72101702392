#pragma once
// The drawings the celebrations are made of: loop shapes, paths and 52-card pictures, in design
// units of a screen whose shorter side is 1080 (origin at the centre, y up). The director scales
// them to the screen.
#include <vector>

#include "fx/win_animation.h"

namespace fx {

// One card of a picture: where it lies, how large it is (1 = a table card) and its turn about the
// view axis in degrees.
struct PicturePoint {
  eng::Vec3 pos;
  float scale = 1;
  float rotation = 0;
};
using Picture = std::vector<PicturePoint>;

constexpr int kPictureCards = 52;
constexpr int kGroupCards = 13;
// The ring of a ball's cards, in design units.
constexpr float kBallRadius = 115;

struct CelebrationShapes {
  // Star, square, heart, club, diamond, spade, circle.
  std::vector<Points> loopPaths;
  std::vector<Points> snowflakePaths;  // six arms
  Picture butterflyPos, eiffelTowerPos, eiffelTowerPos_L, boatPos, musicNotePos, bananaPos, snowflakePos, diamondPos;
  Points vortexPath, starPath2, siPath0, siPath1;
  Points ballMovePos, ballMovePath;  // 13 start points; the bouncing path
  Points circleTurnBigPath;
  std::vector<Points> circleTurnSmallPaths;  // four
  std::vector<Points> wavePaths;             // four
  Picture fireworksPos;                      // rocket, then 12 sparks
  Points carPath;
};

// Built once; every set has the sizes the director expects (52 points per picture, 13 in the
// ball's start points and the fireworks).
const CelebrationShapes& Shapes();

Points Positions(const Picture& picture);

}  // namespace fx
