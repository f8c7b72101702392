// The standard easing curves (the widely published polynomial, sine, exponential, circular,
// elastic, back and bounce forms), evaluated in double and answered as float.
#include <array>
#include <cmath>
#include <utility>

#include "engine/tween.h"

namespace eng {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBack = 1.70158;
// A larger overshoot for the in-out form, whose halves each cover only half the range.
constexpr double kBackInOut = kBack * 1.525;
// One swing per 3 units of t * 10, so the plain elastic curves oscillate with a period of 0.3 in
// t.
constexpr double kElasticStep = 2 * kPi / 3;
constexpr double kElasticInOutStep = 2 * kPi / 4.5;

double InPow(double t, int n) { return std::pow(t, n); }
// The in-curve turned around both ends: OutPow(t) = 1 - InPow(1 - t).
double OutPow(double t, int n) { return 1 - std::pow(1 - t, n); }
double InOutPow(double t, int n) {
  return t < 0.5 ? std::pow(2, n - 1) * std::pow(t, n) : 1 - std::pow(-2 * t + 2, n) / 2;
}

// Four parabolas with the same steepness. Each later one is shifted to its own low point and
// raised so that it meets its neighbour at 1: at t = 2 / 2.75 the second gives 7.5625 * (0.5 /
// 2.75)^2 + 0.75 = 1.
double OutBounce(double t) {
  constexpr double n = 7.5625, d = 2.75;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) { t -= 1.5 / d; return n * t * t + 0.75; }
  if (t < 2.5 / d) { t -= 2.25 / d; return n * t * t + 0.9375; }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}

// Expects t strictly between 0 and 1, which Evaluate ensures. Outside that range the circular
// forms can take the root of a negative number.
double Curve(Ease ease, double t) {
  switch (ease) {
    // Recurses once, so kDefaultEase must never be Unset itself.
    case Ease::Unset: return Curve(kDefaultEase, t);
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return InPow(t, 2);
    case Ease::OutQuad: return OutPow(t, 2);
    case Ease::InOutQuad: return InOutPow(t, 2);
    case Ease::InCubic: return InPow(t, 3);
    case Ease::OutCubic: return OutPow(t, 3);
    case Ease::InOutCubic: return InOutPow(t, 3);
    case Ease::InQuart: return InPow(t, 4);
    case Ease::OutQuart: return OutPow(t, 4);
    case Ease::InOutQuart: return InOutPow(t, 4);
    case Ease::InQuint: return InPow(t, 5);
    case Ease::OutQuint: return OutPow(t, 5);
    case Ease::InOutQuint: return InOutPow(t, 5);
    // At t = 0 this would give 2^-10, about 0.001, rather than 0; Evaluate answers the exact ends
    // itself.
    case Ease::InExpo: return std::pow(2, 10 * t - 10);
    case Ease::OutExpo: return 1 - std::pow(2, -10 * t);
    case Ease::InOutExpo: return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
    case Ease::InElastic: return -std::pow(2, 10 * t - 10) * std::sin((t * 10 - 10.75) * kElasticStep);
    case Ease::OutElastic: return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * kElasticStep) + 1;
    case Ease::InOutElastic:
      // At t = 0.5 the sine is -1 and the power 1, so both halves give 0.5 and the curve has no
      // jump.
      return t < 0.5 ? -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * kElasticInOutStep)) / 2
                     : std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * kElasticInOutStep) / 2 + 1;
    // Dips below 0 before rising: t = 0.5 gives about 0.338 - 0.425 = -0.088. Callers must accept
    // values outside 0 to 1.
    case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: return 1 + (kBack + 1) * std::pow(t - 1, 3) + kBack * std::pow(t - 1, 2);
    case Ease::InOutBack:
      return t < 0.5 ? std::pow(2 * t, 2) * ((kBackInOut + 1) * 2 * t - kBackInOut) / 2
                     : (std::pow(2 * t - 2, 2) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    // Each half runs a whole bounce at double speed: t = 0.25 uses OutBounce(0.5) = 0.765625 and
    // gives about 0.117.
    case Ease::InOutBounce: return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  // Reached only by a value outside the listed cases, which then acts as Linear.
  return t;
}

// Unset has no name here, so it can stand for "not found". The array size must follow the number
// of pairs.
constexpr std::array<std::pair<std::string_view, Ease>, 31> kNames{{
    {"Linear", Ease::Linear},
    {"InSine", Ease::InSine}, {"OutSine", Ease::OutSine}, {"InOutSine", Ease::InOutSine},
    {"InQuad", Ease::InQuad}, {"OutQuad", Ease::OutQuad}, {"InOutQuad", Ease::InOutQuad},
    {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic}, {"InOutCubic", Ease::InOutCubic},
    {"InQuart", Ease::InQuart}, {"OutQuart", Ease::OutQuart}, {"InOutQuart", Ease::InOutQuart},
    {"InQuint", Ease::InQuint}, {"OutQuint", Ease::OutQuint}, {"InOutQuint", Ease::InOutQuint},
    {"InExpo", Ease::InExpo}, {"OutExpo", Ease::OutExpo}, {"InOutExpo", Ease::InOutExpo},
    {"InCirc", Ease::InCirc}, {"OutCirc", Ease::OutCirc}, {"InOutCirc", Ease::InOutCirc},
    {"InElastic", Ease::InElastic}, {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic},
    {"InBack", Ease::InBack}, {"OutBack", Ease::OutBack}, {"InOutBack", Ease::InOutBack},
    {"InBounce", Ease::InBounce}, {"OutBounce", Ease::OutBounce}, {"InOutBounce", Ease::InOutBounce},
}};

}  // namespace

// Pins both ends exactly, whatever the curve's rounding, and clamps time outside 0 to 1.
float Evaluate(Ease ease, float t) {
  if (!(t > 0)) return 0;  // NaN lands on the start too
  if (t >= 1) return 1;
  return static_cast<float>(Curve(ease, t));
}

// Matches the exact spelling, case included; an unknown name gives Unset, which Curve plays as the
// default ease.
Ease EaseFromName(std::string_view name) {
  for (const auto& [n, e] : kNames)
    if (n == name) return e;
  return Ease::Unset;
}

}  // namespace eng
