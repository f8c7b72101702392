/*
 * Fills a grid of text widgets, figures by difficulties, once for each orientation. OnBound looks
 * the widgets up by name and registers Show as the listener of texts_. Open and the reset then
 * only ask texts_ for an update, and the finished columns arrive in Show. The deal number line
 * stands apart and is read anew at each opening.
 */
#include "ui/ui_statistic_panel.h"

#include <fmt/format.h>

#include "engine/log.h"
#include "text/language_manager.h"
#include "text/language_setup.h"
#include "ui/ui_confirm_panel.h"
#include "ui/ui_manager.h"

namespace {

// These are the widget names without their difficulty digit. The order must match the values array
// in Show, because the position here is the first index into Figures.
constexpr std::array<std::string_view, 9> kFigures = {"won", "lost", "wst", "wlt", "wat", "wfm", "wmm", "wwu", "hs"};

int FigureIndex(std::string_view figure) {
  for (size_t i = 0; i < kFigures.size(); ++i)
    if (kFigures[i] == figure) return static_cast<int>(i);
  // Figure relies on -1 for an unknown name and answers null.
  return -1;
}

}  // namespace

UIStatisticPanel::UIStatisticPanel(DataManager& data, AdaptiveLayout& layout, std::function<std::string()> dealNumberText)
    : layout_(layout), texts_(data), dealNumberText_(std::move(dealNumberText)) {}

UIStatisticPanel::Figures UIStatisticPanel::FindFigures(eng::Node& content) {
  Figures figures;
  for (size_t f = 0; f < kFigures.size(); ++f)
    for (int d = 0; d < kColumns; ++d) {
      // Figure "wst" of difficulty 1 is the widget "wst1".
      const std::string name = fmt::format("{}{}", kFigures[f], d);
      eng::Node* n = content.Find(name);
      auto* text = n ? n->GetComponent<eng::Text>() : nullptr;
      if (!text) eng::LogError("UIStatisticPanel: " + content.name() + " has no text \"" + name + "\"");
      // A missing widget is logged and stays an empty handle, which Show skips.
      figures[f][d] = text;
    }
  return figures;
}

void UIStatisticPanel::OnBound() {
  UIScrollRectPanel::OnBound();
  // A panel without a portrait content is searched from its root, so a single layout fills
  // portrait_.
  portrait_ = FindFigures(rectPor() ? *rectPor() : node());
  if (rectLan()) landscape_ = FindFigures(*rectLan());
  const eng::Handle<UIStatisticPanel> self(this);
  layout_.AddLinser(
      [self](int i, float) {
        if (UIStatisticPanel* panel = self.Get()) panel->ShowContentFor(i);
      },
      100);
  ShowContentFor(layout_.CurrentLayout());
  texts_.SetListener([self](int d, const StatisticColumn& column) {
    if (UIStatisticPanel* panel = self.Get()) panel->Show(d, column);
  });
}

eng::Text* UIStatisticPanel::Figure(std::string_view figure, int difficulty) const {
  const int f = FigureIndex(figure);
  if (f < 0 || difficulty < 0 || difficulty >= kColumns) return nullptr;
  // Follows the content that ShowContentFor activated; with no landscape content the portrait set
  // answers.
  const bool landscape = rectLan() && rectLan()->active_self();
  return (landscape ? landscape_ : portrait_)[f][difficulty].Get();
}

void UIStatisticPanel::Open() {
  // Filled before the panel opens, so the fade-in does not start on old figures.
  for (int d = 0; d < kColumns; ++d) UpdateStatisticText(d);
  eng::Node* line = node().Find("DealNumberText");
  if (auto* text = line ? line->GetComponent<eng::Text>() : nullptr)
    text->set_text(dealNumberText_ ? dealNumberText_() : std::string());
  UIScrollRectPanel::Open();
}

void UIStatisticPanel::UpdateStatisticText(int difficulty) { texts_.UpdateStatisticText(difficulty); }

void UIStatisticPanel::ResetStatistic() { texts_.ResetStatistic(); }

void UIStatisticPanel::Show(int d, const StatisticColumn& c) {
  const std::array<const std::string*, 9> values = {&c.won,         &c.lost,      &c.shortest,
                                                     &c.longest,     &c.average,   &c.fewestMoves,
                                                     &c.mostMoves,   &c.winsWithoutUndo, &c.highestScore};
  // Both contents are written, shown or not, so turning the device needs no refill.
  for (Figures* figures : {&portrait_, &landscape_})
    for (size_t f = 0; f < kFigures.size(); ++f)
      if (eng::Text* text = (*figures)[f][d].Get()) text->set_text(*values[f]);
}

void UIStatisticPanel::OnButtonClick(const std::string& buttonName) {
  if (buttonName != reset) {
    UIScrollRectPanel::OnButtonClick(buttonName);
    return;
  }
  UIManager* ui = manager();
  // The confirmation panel is fetched first because its question and answer must be in place
  // before it opens; without it nothing is reset.
  auto* confirm = ui ? ui->GetPanel<UIConfirmPanel>(UIPanelType::confirm) : nullptr;
  if (!confirm) {
    eng::LogError("UIStatisticPanel: no confirmation panel; the statistics stay as they are");
    return;
  }
  const eng::Handle<UIStatisticPanel> self(this);
  // The question is passed as a function, so its text is looked up when the confirmation panel
  // calls it, not when the button is pressed.
  confirm->SetConfirmYesEvent(
      [] {
        const LanguageManager* lm = LanguageManager::Instance();
        return lm ? lm->GetString(kTextResetStatistics) : std::string();
      },
      [self] {
        // The answer may come after this panel is gone, hence the handle.
        if (UIStatisticPanel* panel = self.Get()) panel->ResetStatistic();
      });
  ui->Open(UIPanelType::confirm);
}
