/*
 * Composes playing card faces as SVG text from a style folder. LoadStyle reads the recipe and its
 * drawn pieces once, then FaceSvg builds a document for each of four suits and six ranks by
 * layering the base, the centre and the corner index. Suit shapes are placed as references to one
 * symbol defined per document, and they take their colour from the enclosing group. Rendering is
 * left to the caller, apart from small probes that measure the rank labels.
 */
#include "faces.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "svg.h"

namespace artbuild {
namespace {

using nlohmann::json;

// A rank is an index into this table: 0 to 2 are number cards, with 2 the ten, and 3 to 5 are
// courts. Code below tests these positions directly, so the order must not change.
constexpr const char* kRankLabels[6] = {"8", "9", "10", "J", "Q", "K"};
// Indexed by game suit: 0 hearts, 1 spades, 2 clubs, 3 diamonds.
constexpr const char* kSuitFiles[4] = {"heart.svg", "spade.svg", "club.svg", "diamond.svg"};
// In the same suit order as the files above; both are indexed by the same number.
constexpr bool kSuitIsRed[4] = {true, false, false, true};

struct Point {
  double x, y;
};

// Rejects text such as "12" as well as a missing key, so a quoted number in the recipe fails by
// name.
double Num(const json& j, const char* key) {
  if (!j.contains(key) || !j.at(key).is_number()) throw std::runtime_error(fmt::format("missing number \"{}\"", key));
  return j.at(key).get<double>();
}

std::string UseSuit(Point centre, double size, bool upside_down) {
  // x and y are the corner of the box, so half the size comes off the centre. The "suit" symbol
  // must be defined in the same document, which FaceSvg does.
  std::string use = fmt::format(R"svg(<use xlink:href="#suit" x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" fill="currentColor")svg",
                                centre.x - size / 2, centre.y - size / 2, size, size);
  if (upside_down) use += fmt::format(R"svg( transform="rotate(180 {:.1f} {:.1f})")svg", centre.x, centre.y);
  return use + "/>\n";
}

// Pip centres of the number cards 8, 9 and 10 in the usual arrangement.
std::vector<Point> PipCentres(int rank, const json& pips) {
  const json& cols = pips.at("columns");
  const double l = cols.at(0), c = cols.at(1), r = cols.at(2);
  const double top = Num(pips, "top"), bottom = Num(pips, "bottom");
  // With top 30 and bottom 120, mid is 75 and third is 30, so row4 is 30, 60, 90, 120. The eight
  // uses rows 30, 75, 120 plus centre pips at 52.5 and 97.5. The nine uses row4 plus one pip at
  // 75, the ten row4 plus pips at 45 and 105.
  const double mid = (top + bottom) / 2, third = (bottom - top) / 3;
  const double row4[4] = {top, top + third, bottom - third, bottom};
  std::vector<Point> out;
  if (rank == 0) {
    for (double y : {top, mid, bottom}) out.insert(out.end(), {{l, y}, {r, y}});
    out.insert(out.end(), {{c, (top + mid) / 2}, {c, (mid + bottom) / 2}});
    return out;
  }
  for (double y : row4) out.insert(out.end(), {{l, y}, {r, y}});
  if (rank == 1) out.push_back({c, mid});
  if (rank == 2) out.insert(out.end(), {{c, (row4[0] + row4[1]) / 2}, {c, (row4[2] + row4[3]) / 2}});
  return out;
}

// The pieces are stored as SVG markup ready to insert. `suits` follows the suit index, `courts` is
// indexed by rank minus 3.
struct Style {
  json recipe;
  std::string base;
  std::string suits[4];
  std::string courts[3];
};

Style LoadStyle(const std::filesystem::path& dir) {
  Style style{json::parse(ReadText(dir / "style.json")), {}, {}, {}};
  const auto piece = [](const std::filesystem::path& file) { return SvgBody(ReadSvg(file), file.string()); };
  style.base = piece(dir / style.recipe.at("base").get<std::string>());
  const std::filesystem::path suits = dir / style.recipe.at("suits").get<std::string>();
  for (int s = 0; s < 4; ++s) style.suits[s] = piece(suits / kSuitFiles[s]);
  const json& courts = style.recipe.at("courts");
  // Ranks 3 to 5 supply the keys "J", "Q" and "K" that the recipe must have under "courts".
  for (int k = 0; k < 3; ++k) style.courts[k] = piece(dir / courts.at(kRankLabels[3 + k]).get<std::string>());
  return style;
}

// Places a rank label centred on x by its ink, squeezed horizontally for "10". (Centring is done
// here rather than with text-anchor, which the renderer misplaces under a scale.)
std::string RankMarkup(const json& font, double x, double baseline, double size, double squeeze, double spacing,
                       const std::string& label) {
  const std::string attributes =
      fmt::format(R"svg(font-family="{}" font-weight="{}" font-size="{:.1f}" letter-spacing="{:.1f}")svg",
                  font.at("family").get<std::string>(), font.at("weight").get<std::string>(), size, spacing);
  // The label is drawn alone at x 0 with its baseline halfway down a square four times the font
  // size, which leaves room above and below to measure the ink.
  const std::string probe = fmt::format(
      R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="{0:.0f}" height="{0:.0f}"><text id="label" x="0" y="{1:.1f}" {2}>{3}</text></svg>)svg",
      size * 4, size * 2, attributes, label);
  const Box ink = InkBox(probe, "label", {static_cast<int>(size * 4), static_cast<int>(size * 4)}, "rank " + label);
  // The scale also shrinks the ink's offset, so it is applied before subtracting. For x 40,
  // squeeze 0.8 and ink from 2 to 48, the ink centre 25 becomes 20, left is 20, and the label is
  // centred on 40 again.
  const double left = x - squeeze * (ink.x + ink.w / 2);
  return fmt::format(R"svg(<text transform="translate({:.2f} {:.1f}) scale({:.3f} 1)" x="0" y="0" {} fill="currentColor">{}</text>)svg"
                     "\n",
                     left, baseline, squeeze, attributes, label);
}

std::string IndexMarkup(const Style& style, int rank) {
  const json& index = style.recipe.at("index");
  // Only the ten has two characters; the other ranks get no squeeze and no extra spacing, and need
  // no such keys in the recipe.
  const bool ten = rank == 2;
  std::string out = RankMarkup(style.recipe.at("font"), Num(index, "x"), Num(index, "baseline"), Num(index, "size"),
                               ten ? Num(index, "squeeze10") : 1.0, ten ? Num(index, "spacing10") : 0.0, kRankLabels[rank]);
  const json& suit = index.at("suit");
  return out + UseSuit({Num(suit, "x"), Num(suit, "y")}, Num(suit, "size"), false);
}

std::string CentreMarkup(const Style& style, int rank) {
  // Courts return first, so the pip code below sees ranks 0 to 2 only.
  if (rank >= 3) return style.courts[rank - 3];
  if (style.recipe.contains("pips")) {
    const json& pips = style.recipe.at("pips");
    const double mid = (Num(pips, "top") + Num(pips, "bottom")) / 2;
    std::string out;
    // Pips in the lower half are turned upside down. The margin of 1 keeps those on the middle
    // line upright despite rounding, such as the nine's single centre pip.
    for (Point p : PipCentres(rank, pips)) out += UseSuit(p, Num(pips, "size"), p.y > mid + 1);
    return out;
  }
  const json& big = style.recipe.at("centreSuit");
  return UseSuit({Num(big, "x"), Num(big, "y")}, Num(big, "size"), false);
}

std::string FaceSvg(const Style& style, int suit, int rank, Size card) {
  const json& colors = style.recipe.at("colors");
  const std::string colour = colors.at(kSuitIsRed[suit] ? "red" : "black").get<std::string>();
  // Built once and used twice, so the corner label is measured once per face and both corners
  // match.
  const std::string index = IndexMarkup(style, rank);
  const bool mirror = style.recipe.at("index").value("mirror", true);
  // Later pieces cover earlier ones: base, centre, index, then the same index turned half round
  // about the card's centre unless "mirror" is false.
  return fmt::format(
      R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{0}" height="{1}" viewBox="0 0 {0} {1}">)svg"
      "\n<defs><symbol id=\"suit\" viewBox=\"0 0 100 100\" overflow=\"visible\">{2}</symbol></defs>\n"
      "<g color=\"{3}\">\n{4}{5}{6}{7}</g>\n</svg>\n",
      card.w, card.h, style.suits[suit], colour, style.base, CentreMarkup(style, rank), index,
      mirror ? fmt::format("<g transform=\"rotate(180 {:.1f} {:.1f})\">{}</g>\n", card.w / 2.0, card.h / 2.0, index)
             : std::string());
}

}  // namespace

// Expects suit 0 to 3 and rank 0 to 5. Clubs give 7 to 12, diamonds 20 to 25, hearts 33 to 38 and
// spades 46 to 51; the king of diamonds is 1 * 13 + 7 + 5 = 25.
int FaceSpriteNumber(int suit, int rank) { return ((suit + 2) % 4) * 13 + 7 + rank; }

std::vector<FaceDocument> FaceDocuments(const std::filesystem::path& style_dir, const std::string& prefix, Size card) {
  Style style;
  try {
    style = LoadStyle(style_dir);
  } catch (const std::exception& e) {
    // JSON errors do not say which file they came from, so the style folder is put in front.
    throw std::runtime_error(fmt::format("face style {}: {}", style_dir.string(), e.what()));
  }
  std::vector<std::pair<int, FaceDocument>> numbered;
  for (int suit = 0; suit < 4; ++suit) {
    for (int rank = 0; rank < 6; ++rank) {
      const int number = FaceSpriteNumber(suit, rank);
      numbered.push_back({number, {prefix + std::to_string(number), FaceSvg(style, suit, rank, card)}});
    }
  }
  // The loops start with hearts at 33, so the faces are put in number order here. Comparing
  // numbers rather than names matters, as "10" sorts before "7" as text.
  std::sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<FaceDocument> out;
  for (auto& [number, doc] : numbered) out.push_back(std::move(doc));
  return out;
}

}  // namespace artbuild
