#pragma once
// The statistics panel: for each difficulty (one, two and four suits) the games won with the
// won rate, lost, the shortest, longest and average winning times, the fewest and most winning
// moves, the wins without undo and the best score; "reset" asks first, then zeroes them all.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "data/data_manager.h"
#include "data/statistic_texts.h"
#include "engine/handle.h"
#include "engine/text.h"
#include "layout/adaptive_layout.h"
#include "ui/ui_scroll_rect_panel.h"

class UIConfirmPanel;

class UIStatisticPanel final : public UIScrollRectPanel {
 public:
  static constexpr std::string_view reset = "reset";
  static constexpr int kColumns = DataManager::kStatisticsCount;

  // `data` and `layout` must outlive the panel (or stay safe to call); `dealNumberText` answers
  // the deal number line of the game on the table, empty for none (may be empty itself).
  UIStatisticPanel(DataManager& data, AdaptiveLayout& layout, std::function<std::string()> dealNumberText = {});

  UIPanelType Type() const override { return UIPanelType::statistics; }
  // Fills every column and the deal number line, then opens as a scrolling panel.
  void Open() override;
  // "reset" puts the question of text 50 with ResetStatistic as its answer; the rest as a panel.
  void OnButtonClick(const std::string& buttonName) override;
  // The texts of one difficulty from its record.
  void UpdateStatisticText(int difficulty);
  // Every record to 0, each column refreshed.
  void ResetStatistic();

  // The text widget of a figure ("won", "lost", "wst", "wlt", "wat", "wfm", "wmm", "wwu", "hs")
  // of a difficulty in the content shown now, or null.
  eng::Text* Figure(std::string_view figure, int difficulty) const;

 protected:
  void OnBound() override;

 private:
  void Show(int difficulty, const StatisticColumn& column);

  using Figures = std::array<std::array<eng::Handle<eng::Text>, kColumns>, 9>;
  // wonTexts … hsTexts, each indexed by difficulty, of one content.
  static Figures FindFigures(eng::Node& content);

  AdaptiveLayout& layout_;
  StatisticTexts texts_;
  std::function<std::string()> dealNumberText_;
  Figures portrait_, landscape_;
};
