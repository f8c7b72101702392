#include "ui/ui_top_panel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/assets.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/utf8.h"
#include "layout/layout_profiles.h"
#include "layout/table_geometry.h"
#include "text/language_manager.h"
#include "text/my_string.h"

namespace {

// The table keeps the same strip free; below this a finger could not tell the texts apart.
constexpr float kMinBand = 56;
// In landscape the three texts gather over the columns instead of reaching into the corners,
// but on a wide and low window never closer than a quarter of its width.
constexpr float kLandscapeSpacingShare = 0.5f;
constexpr float kLandscapeMinSpacingShare = 0.25f;
// The template's font size, at which the texts are measured.
constexpr int kDesignPx = 96;
// The share of its cell's width a text may take, and its cell's height.
constexpr float kFill = 0.88f;
// Below this font size the labels give way to icons.
constexpr int kLabelMinPx = 12;
// An icon is this many font sizes high, with a gap of this share of it before the value.
constexpr float kIconShare = 1.05f;
constexpr float kIconGap = 0.3f;

size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    eng::NextCodePoint(s, i);
    ++n;
  }
  return n;
}

float TextWidthAt(eng::Text& text, const std::string& s, int px) {
  text.set_font_size(px);
  text.set_text(s);
  return text.PreferredSize().x;
}

}  // namespace

TopBarGeometry ComputeTopBarGeometry(int layout, eng::Vec2 screen) {
  const bool landscape = IsLandscapeLayout(layout);
  TopBarGeometry g;
  g.width = screen.x;
  g.height = std::max((landscape ? kTopBandLandscape : kTopBandPortrait) * screen.y, kMinBand);
  g.spacing = landscape ? std::min(screen.x / 3, std::max(kLandscapeSpacingShare * screen.y,
                                                          kLandscapeMinSpacingShare * screen.x))
                        : screen.x / 3;
  return g;
}

UITopPanel* UITopPanel::Create(eng::Node& parent, const eng::Template* pfb, AdaptiveLayout& layout) {
  if (!pfb) {
    eng::LogError("UITopPanel: no template " + std::string(kTemplate) + "; there is no top bar");
    return nullptr;
  }
  eng::Node* bar = eng::Instantiate(*pfb, parent);
  const auto textOf = [bar](const char* name) -> eng::Text* {
    eng::Node* n = bar->Find(name);
    return n ? n->GetComponent<eng::Text>() : nullptr;
  };
  eng::Text* score = textOf("Score");
  eng::Text* time = textOf("Time");
  eng::Text* moves = textOf("Moves");
  eng::Node* row = bar->Find("Texts");
  if (!score || !time || !moves || !row) {
    eng::LogError("UITopPanel: the template " + pfb->file() + " lacks the row Texts with Score, Time and Moves; there is no top bar");
    bar->Destroy();
    return nullptr;
  }
  auto* panel = bar->AddComponent<UITopPanel>();
  panel->text_score_ = score;
  panel->text_time_ = time;
  panel->text_move_ = moves;
  panel->row_ = row;
  const char* icons[] = {"ScoreIcon", "TimeIcon", "MovesIcon"};
  for (size_t i = 0; i < 3; ++i) panel->icons_[i] = row->Find(icons[i]);
  // The bar fits its texts itself, all three at one size.
  for (eng::Text* t : {score, time, moves}) t->set_best_fit_min(0);
  const eng::Handle<UITopPanel> self(panel);
  layout.AddLinser(
      [self](int id, float) {
        if (UITopPanel* p = self.Get()) p->ApplyLayout(id);
      },
      100);
  panel->ApplyLayout(layout.CurrentLayout());
  return panel;
}

void UITopPanel::ApplyLayout(int layoutId) {
  const eng::Node* parent = node().parent();
  if (!parent) return;
  const TopBarGeometry g = ComputeTopBarGeometry(layoutId, parent->size());
  node().set_size({g.width, g.height});
  node().set_anchored_position(eng::Vec2{0, 0});
  if (eng::Node* row = row_.Get()) row->set_size({3 * g.spacing, g.height});
  Refresh();
}

std::array<std::string, 3> UITopPanel::Texts(bool compact) const {
  const std::string minutes = fmt::format(fmt::runtime(TimerStye), seconds_ / 60);
  const std::string seconds = fmt::format(fmt::runtime(TimerStye), seconds_ % 60);
  std::array<std::string, 3> texts;
  if (compact) {
    texts = {std::to_string(score_), minutes + ":" + seconds, std::to_string(moves_)};
  } else {
    texts = {Compose(key_score, score_), Compose(key_time, minutes, seconds), Compose(key_move, moves_)};
  }
  if (!isShowTimeMove_) texts[1].clear(), texts[2].clear();
  if (!lm_.Get()) texts = {};
  return texts;
}

int UITopPanel::FitSize(const std::array<std::string, 3>& texts, eng::Vec2 cell, float reserve) {
  eng::Text* const all[] = {text_score_.Get(), text_time_.Get(), text_move_.Get()};
  float px = kDesignPx;
  bool any = false;
  for (size_t i = 0; i < 3; ++i) {
    if (!all[i] || texts[i].empty()) continue;
    const eng::Vec2 natural = [&] {
      TextWidthAt(*all[i], texts[i], kDesignPx);
      return all[i]->PreferredSize();
    }();
    if (natural.x <= 0 || natural.y <= 0) continue;
    any = true;
    // The text grows with the size, and so does the reserve (an icon beside it).
    const float perPx = natural.x / kDesignPx + reserve;
    px = std::min({px, cell.x * kFill / perPx, kDesignPx * cell.y / natural.y});
  }
  return any ? std::max(1, static_cast<int>(px)) : 0;
}

void UITopPanel::Refresh() {
  const eng::Node* row = row_.Get();
  if (!row) return;
  const eng::Vec2 cell{row->size().x / 3, row->size().y * 0.5f};
  if (const LanguageManager* lm = lm_.Get())
    for (eng::Text* t : {text_score_.Get(), text_time_.Get(), text_move_.Get()})
      if (t) t->set_language(std::string(lm->FontLanguage()));
  std::array<std::string, 3> texts = Texts(false);
  // A value that changes and keeps its length (the clock's every second) keeps the size: fitting
  // measures at the design size, and each change of a face's size throws away its drawn glyphs.
  FitKey key{cell, lm_.Get() ? std::string(lm_.Get()->FontLanguage()) : std::string(), {}};
  for (size_t i = 0; i < 3; ++i) key.lengths[i] = CodePoints(texts[i]);
  const bool keep = fitted_px_ > 0 && key == fit_key_;
  int px = fitted_px_;
  bool compact = compact_;
  if (!keep) {
    px = FitSize(texts, cell, 0);
    const bool haveIcons = icons_[0].Get() && icons_[1].Get() && icons_[2].Get();
    compact = haveIcons && px > 0 && px < kLabelMinPx;
  }
  if (compact) {
    texts = Texts(true);
    if (!keep) px = FitSize(texts, cell, kIconShare * (1 + kIconGap));
  }
  Write(texts, px);
  // Digits of unequal widths could still push a kept size's text past its cell: fit it afresh.
  if (keep && !FitsCells(cell)) {
    fitted_px_ = 0;
    Refresh();
    return;
  }
  fit_key_ = key;
  fitted_px_ = px;
  compact_ = compact;
  PlaceCompact(compact, cell, px);
}

void UITopPanel::Write(const std::array<std::string, 3>& texts, int px) const {
  eng::Text* const all[] = {text_score_.Get(), text_time_.Get(), text_move_.Get()};
  for (size_t i = 0; i < 3; ++i) {
    if (!all[i]) continue;
    all[i]->set_font_size(std::max(px, 1));
    Write(all[i], texts[i]);
  }
}

bool UITopPanel::FitsCells(eng::Vec2 cell) {
  for (eng::Text* t : {text_score_.Get(), text_time_.Get(), text_move_.Get()}) {
    if (!t || t->text().empty()) continue;
    const float reserve = compact_ ? kIconShare * (1 + kIconGap) * static_cast<float>(fitted_px_) : 0;
    if (t->PreferredSize().x + reserve > cell.x) return false;
  }
  return true;
}

void UITopPanel::PlaceCompact(bool compact, eng::Vec2 cell, int px) {
  eng::Text* const all[] = {text_score_.Get(), text_time_.Get(), text_move_.Get()};
  for (size_t i = 0; i < 3; ++i) {
    eng::Node* icon = icons_[i].Get();
    eng::Text* text = all[i];
    const float centre = (static_cast<float>(i) - 1) * cell.x;
    const bool shown = compact && text && !text->text().empty();
    if (icon) icon->SetActive(shown);
    if (!text) continue;
    if (!shown) {
      text->node().set_anchored_position(eng::Vec2{0, 0});
      continue;
    }
    // The icon and the value side by side, centred in the cell together.
    const float side = kIconShare * static_cast<float>(px);
    const float gap = kIconGap * side;
    const float value = text->PreferredSize().x;
    const float left = centre - (side + gap + value) / 2;
    icon->set_size({side, side});
    icon->set_anchored_position(eng::Vec2{left + side / 2, 0});
    text->node().set_anchored_position(eng::Vec2{left + side + gap + value / 2 - centre, 0});
  }
}

void UITopPanel::Init() {
  lm_ = LanguageManager::Instance();
  LanguageManager* lm = lm_.Get();
  if (!lm) {
    eng::LogError("UITopPanel: there is no language manager; the bar stays empty");
    return;
  }
  lm->AddOnLanguageChange(eng::Handle<eng::Trackable>(this), [this] { OnLanguageChange(); });
  if (lm->HaveData()) OnLanguageChange();
}

template <typename... Args>
std::string UITopPanel::Compose(std::string_view key, const Args&... args) const {
  const LanguageManager* lm = lm_.Get();
  if (!lm) return {};
  return MyString::AppendFormat(lm->GetString(key), args...);
}

void UITopPanel::Write(eng::Text* text, std::string s) const {
  if (!text) return;
  if (const LanguageManager* lm = lm_.Get()) text->set_language(std::string(lm->FontLanguage()));
  text->set_text(std::move(s));
}

void UITopPanel::SetScoreText(int i) {
  score_ = i;
  Refresh();
}

void UITopPanel::SetTimeText(int t, bool froce) {
  seconds_ = t;
  if (!isShowTimeMove_) return;
  if (t == time_int_ && !froce) return;
  time_int_ = t;
  Refresh();
}

void UITopPanel::SetMoveText(int i) {
  moves_ = i;
  if (!isShowTimeMove_) return;
  Refresh();
}

void UITopPanel::OnLanguageChange() {
  SetScoreText(score_);
  SetTimeText(seconds_, true);
  SetMoveText(moves_);
}

void UITopPanel::ShowMoveAndTime(bool b) {
  isShowTimeMove_ = b;
  if (b) time_int_ = seconds_;
  Refresh();
}
