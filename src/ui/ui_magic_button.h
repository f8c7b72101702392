#pragma once
// The magic wand's button on the table, beside the bottom bar: shows the number of wands ("+"
// with none), asks the controller for the wand's question when pressed, and carries a tip bubble
// the first time it is brought into view. It shows while a game is in play, for seven new games
// after it was last brought into view and until the no-move panel has been offered twice more.
#include <functional>
#include <string>
#include <string_view>

#include "engine/handle.h"
#include "engine/node.h"
#include "engine/task.h"
#include "engine/template.h"

namespace eng {
class CanvasGroup;
class Text;
}  // namespace eng

class DataManager;

struct MagicButtonHooks {
  // The controller's magic button command.
  std::function<void()> onClick;
  // A game is on the table and not yet won.
  std::function<bool()> playing;
  // The primary pointer went down this frame.
  std::function<bool()> pointerWentDown;
};

class UIMagicButton final : public eng::Behaviour {
 public:
  // The template in the "tableui" archive and its parts.
  static constexpr std::string_view kTemplate = "UIMagicButton";
  static constexpr std::string_view kButton = "MagicButton";
  static constexpr std::string_view kCount = "Count";
  static constexpr std::string_view kTips = "Tips";
  // The show rule's limits of the two counters.
  static constexpr int kMostNewGames = 7;
  static constexpr int kMostNoMoveOffers = 1;
  // Seconds the tip stays at most when nothing is pressed.
  static constexpr float kTipTime = 8;

  // Builds the button from `pfb` as the last child of `parent` (`bind` binds its texts and
  // layouts) and answers it; none (logged) without a template. `data` and `tasks` must outlive
  // the button's node.
  static UIMagicButton* Create(eng::Node& parent, const eng::Template* pfb, DataManager& data, eng::TaskRunner& tasks,
                               MagicButtonHooks hooks, const std::function<void(eng::Node&)>& bind = {});

  UIMagicButton(DataManager& data, eng::TaskRunner& tasks, MagicButtonHooks hooks);

  // Only while a game is in play and the player may act (the controller checks): the wand's
  // question.
  void OnClick();
  // "+" for no wand, else the count.
  void SetMagicCount(int count);
  // Forced: into view, the tip after a second the first time ever, both counters back to 0.
  // Not forced: in view exactly while both counters are within their limits and a game is in
  // play; else transparent and deaf.
  void Show(bool force);
  // The tip, until the next press anywhere (or kTipTime).
  void ShowTips();
  void HideTips();

  // Follows the start and end of play and the two counters of the show rule.
  void Update(float dt) override;

  bool shown() const;
  bool tipShown() const;
  std::string countText() const;

 private:
  void Bind();
  void SetVisible(bool on);
  eng::Task HideTipsOnPress();
  eng::Task TipsAfter(float seconds);

  DataManager& data_;
  eng::TaskRunner& tasks_;
  MagicButtonHooks hooks_;
  eng::Handle<eng::CanvasGroup> cg_, tipsCg_;
  eng::Handle<eng::Text> magicCount_;
  eng::TaskId tipsCor_ = 0;
  struct ShowRule {
    bool playing = false;
    int newGames = 0;
    int noMoveOffers = 0;
    bool operator==(const ShowRule&) const = default;
  };
  ShowRule RuleNow() const;
  ShowRule rule_;
};
