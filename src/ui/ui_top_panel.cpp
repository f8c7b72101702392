#include "ui/ui_top_panel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/assets.h"
#include "engine/image.h"
#include "engine/log.h"
#include "layout/layout_profiles.h"
#include "layout/table_geometry.h"
#include "text/language_manager.h"
#include "text/my_string.h"

namespace {

// The table keeps the same strip free; below this a finger could not tell the texts apart.
constexpr float kMinBand = 56;
constexpr float kFontShare = 0.42f;
// In landscape the three texts gather over the columns instead of reaching into the corners.
constexpr float kLandscapeSpacingShare = 0.5f;

eng::Text* AddText(eng::Node& bar, const char* name) {
  eng::Node* node = bar.AddChild(name);
  node->set_anchors({0.5f, 0.5f}, {0.5f, 0.5f});
  auto* text = node->AddComponent<eng::Text>();
  text->set_wrap(false);
  text->set_align(eng::TextAlign::Center);
  text->set_color(eng::Color::White());
  return text;
}

}  // namespace

TopBarGeometry ComputeTopBarGeometry(int layout, eng::Vec2 screen) {
  const bool landscape = IsLandscapeLayout(layout);
  TopBarGeometry g;
  g.width = screen.x;
  g.height = std::max((landscape ? kTopBandLandscape : kTopBandPortrait) * screen.y, kMinBand);
  g.spacing = landscape ? std::min(screen.x / 3, kLandscapeSpacingShare * screen.y) : screen.x / 3;
  g.fontSize = static_cast<int>(std::lround(kFontShare * g.height));
  return g;
}

UITopPanel* UITopPanel::Create(eng::Node& parent, eng::Archive* ui, AdaptiveLayout& layout) {
  eng::Node* bar = parent.AddChild("UITopPanel");
  bar->set_anchors({0.5f, 1}, {0.5f, 1});
  bar->set_pivot({0.5f, 1});
  auto* strip = bar->AddComponent<eng::Image>();
  // Taps on the strip reach the table beneath, which toggles the bottom bar.
  strip->set_raycast_target(false);
  if (ui) {
    strip->set_sprite(ui->Sprite("UI/bar_top"));
  } else {
    eng::LogError("UITopPanel: no interface artwork; the bar has no strip");
    strip->set_color({0.04f, 0.08f, 0.14f, 0.45f});
  }
  auto* panel = bar->AddComponent<UITopPanel>();
  panel->text_score_ = AddText(*bar, "Score");
  panel->text_time_ = AddText(*bar, "Time");
  panel->text_move_ = AddText(*bar, "Moves");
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
  const eng::Handle<eng::Text> texts[] = {text_score_, text_time_, text_move_};
  for (int i = 0; i < 3; ++i) {
    eng::Text* text = texts[i].Get();
    if (!text) continue;
    text->set_font_size(g.fontSize);
    text->node().set_size({g.spacing, g.height});
    text->node().set_anchored_position(eng::Vec2{(i - 1) * g.spacing, 0});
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
  Write(text_score_.Get(), Compose(key_score, i));
}

void UITopPanel::SetTimeText(int t, bool froce) {
  seconds_ = t;
  if (!isShowTimeMove_) return;
  if (t == time_int_ && !froce) return;
  time_int_ = t;
  const std::string minutes = fmt::format(fmt::runtime(TimerStye), t / 60);
  const std::string seconds = fmt::format(fmt::runtime(TimerStye), t % 60);
  Write(text_time_.Get(), Compose(key_time, minutes, seconds));
}

void UITopPanel::SetMoveText(int i) {
  moves_ = i;
  if (!isShowTimeMove_) return;
  Write(text_move_.Get(), Compose(key_move, i));
}

void UITopPanel::OnLanguageChange() {
  SetScoreText(score_);
  SetTimeText(seconds_, true);
  SetMoveText(moves_);
}

void UITopPanel::ShowMoveAndTime(bool b) {
  isShowTimeMove_ = b;
  if (b) {
    SetTimeText(seconds_, true);
    SetMoveText(moves_);
    return;
  }
  Write(text_time_.Get(), {});
  Write(text_move_.Get(), {});
}
