#pragma once
// The top bar: the score, the elapsed time and the move count of the game on the table, each
// composed from its language key's format in the current language, on a dark strip along the top
// edge of the screen.
#include <array>
#include <string>
#include <string_view>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/template.h"
#include "engine/text.h"
#include "layout/adaptive_layout.h"
#include "ui/top_bar.h"

namespace eng {
class Archive;
}

class LanguageManager;

// Where the top bar lies for a layout on a screen of `screen` pixels: a strip of `height` along
// the top edge, `width` wide and centred, with the three texts' centres `spacing` apart.
struct TopBarGeometry {
  float width = 0;
  float height = 0;
  float spacing = 0;
};
TopBarGeometry ComputeTopBarGeometry(int layout, eng::Vec2 screen);

class UITopPanel : public eng::Component, public TopBar {
 public:
  // The format of minutes and seconds: at least two digits, as "00" writes them (125 s: 02, 05).
  static constexpr std::string_view TimerStye = "{:02}";
  // The keys of the three texts. Their translations are formats: {0} the score or the moves;
  // {0} the minutes and {1} the seconds.
  static constexpr std::string_view key_score = "分数:";
  static constexpr std::string_view key_time = "时间:";
  static constexpr std::string_view key_move = "移动:";

  // The template of the bar in the "panelres" archive.
  static constexpr std::string_view kTemplate = "UITopPanel";

  // Builds the bar from its template (the strip, and in its row "Texts" the texts "Score",
  // "Time" and "Moves") as the last child of `parent`, which spans the screen. Sizes the strip
  // and the row to their band for `layout`'s current layout now and on every layout change
  // (priority 100); `layout` must outlive the bar's node or stay safe to call after it. A missing
  // template, or one without the three texts, is logged and builds no bar (null). Build the bars
  // before the panel manager's layers, so that panels draw above them.
  static UITopPanel* Create(eng::Node& parent, const eng::Template* pfb, AdaptiveLayout& layout);

  // Once, when the table is ready: takes the language manager's instance, writes the texts now
  // when a language table is loaded, and again whenever one arrives. Until then, and without a
  // manager (logged), the texts stay empty.
  void Init();

  // The score text from `i`.
  void SetScoreText(int i) override;
  // The time text from `t` whole seconds as minutes and seconds. Written only when the whole
  // second differs from the one last written, or when `froce`; nothing while the time and moves
  // are switched off.
  void SetTimeText(int t, bool froce) override;
  // The move text from `i`; nothing while the time and moves are switched off.
  void SetMoveText(int i) override;
  // All three texts again in the current language, from the values last given.
  void OnLanguageChange();
  // Shows (`b`, rewriting both at once) or blanks the time and move texts.
  void ShowMoveAndTime(bool b) override;

  // Sizes the strip and places the texts for `layoutId` on the parent's current size.
  void ApplyLayout(int layoutId);

  // Whether the bar is too narrow for the labels, which give way to icons before the values.
  bool compact() const { return compact_; }

  eng::Text* text_score() const { return text_score_.Get(); }
  eng::Text* text_time() const { return text_time_.Get(); }
  eng::Text* text_move() const { return text_move_.Get(); }

 private:
  // The key's format composed with the arguments, or empty without a language manager.
  template <typename... Args>
  std::string Compose(std::string_view key, const Args&... args) const;
  void Write(eng::Text* text, std::string s) const;
  void Write(const std::array<std::string, 3>& texts, int px) const;
  // Whether every text written at the kept size stays inside its cell.
  bool FitsCells(eng::Vec2 cell);
  // The three texts as they stand now, with their labels or (compact) the values alone.
  std::array<std::string, 3> Texts(bool compact) const;
  // Writes the three texts at one font size that fits every cell of the row, with labels when
  // that size stays readable, else values beside icons.
  void Refresh();
  // The largest font size at which all of `texts` fit cells of `cell`, leaving `reserve` of
  // each cell's width free; 0 when nothing is to be written.
  int FitSize(const std::array<std::string, 3>& texts, eng::Vec2 cell, float reserve);
  void PlaceCompact(bool compact, eng::Vec2 cell, int px);

  eng::Handle<eng::Text> text_score_, text_time_, text_move_;
  std::array<eng::Handle<eng::Node>, 3> icons_;
  bool compact_ = false;
  // What the last fit was made for: the cell, the font language and each labelled text's length.
  struct FitKey {
    eng::Vec2 cell;
    std::string language;
    std::array<size_t, 3> lengths;
    bool operator==(const FitKey&) const = default;
  };
  FitKey fit_key_;
  int fitted_px_ = 0;  // the size of the last fit; 0 before the first
  eng::Handle<eng::Node> row_;
  eng::Handle<LanguageManager> lm_;
  bool isShowTimeMove_ = true;
  int time_int_ = -1;  // the whole second last written to the time text
  // The values last given, which a language change or switching the texts back on writes again.
  int score_ = 0;
  int seconds_ = 0;
  int moves_ = 0;
};
