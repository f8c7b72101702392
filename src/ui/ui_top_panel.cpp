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
// In landscape the three texts gather over the columns instead of reaching into the corners.
constexpr float kLandscapeSpacingShare = 0.5f;

}  // namespace

TopBarGeometry ComputeTopBarGeometry(int layout, eng::Vec2 screen) {
  const bool landscape = IsLandscapeLayout(layout);
  TopBarGeometry g;
  g.width = screen.x;
  g.height = std::max((landscape ? kTopBandLandscape : kTopBandPortrait) * screen.y, kMinBand);
  g.spacing = landscape ? std::min(screen.x / 3, kLandscapeSpacingShare * screen.y) : screen.x / 3;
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
