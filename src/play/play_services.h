#pragma once
// What the waiting, move, undo and win states reach outside the table: the hints, the two short
// sounds of a move, the bottom bar's buttons, the win flow's calls into the win panel, the
// celebration and the analytics, the layout controller and the pointer. Each given object must outlive the states;
// a missing one is replaced by its null default (and the layout by the published controller).
#include <functional>
#include <string_view>
#include <vector>

#include "engine/log.h"
#include "engine/tween.h"
#include "play/hint_service.h"
#include "ui/bottom_bar.h"

namespace eng {
class Input;
}
class AdaptiveLayout;

class MoveSounds {
 public:
  virtual ~MoveSounds() = default;
  // A run went to another column.
  virtual void PlayFlipCard() = 0;
  // A tapped run has nowhere to go.
  virtual void PlayError() = 0;
};

class NullMoveSounds final : public MoveSounds {
 public:
  void PlayFlipCard() override { Say(); }
  void PlayError() override { Say(); }

 private:
  static void Say() { eng::LogOnce(eng::LogLevel::Debug, "play.no-sounds", "sounds: no move sounds here; moves are silent"); }
};

class WinPresentation {
 public:
  virtual ~WinPresentation() = default;
  // The best score of the difficulty before this win, for the win panel.
  virtual void SetWinPanelHightScore(int score) = 0;
  // Starts the celebration and answers its sequence, which calls `onComplete` at its end (also
  // when completed early); none when there is no celebration, and then `onComplete` is not called.
  virtual eng::TweenPtr PlayAnition(std::function<void()> onComplete) = 0;
  // Reports the win to the analytics.
  virtual void OnWinEvent() = 0;
};

// No win panel code and no celebration yet: the win goes straight to the win screen.
class NullWinPresentation final : public WinPresentation {
 public:
  void SetWinPanelHightScore(int) override { Say(); }
  eng::TweenPtr PlayAnition(std::function<void()>) override {
    Say();
    return nullptr;
  }
  void OnWinEvent() override { Say(); }

 private:
  static void Say() {
    eng::LogOnce(eng::LogLevel::Debug, "play.no-win-presentation",
                 "win: no win panel code or celebration here; the win screen shows at once");
  }
};

struct PlayServices {
  HintService* hints = nullptr;
  MoveSounds* sounds = nullptr;
  BottomBar* bottomBar = nullptr;
  WinPresentation* win = nullptr;
  AdaptiveLayout* layout = nullptr;
  // The pointer the win state watches to cut its celebration short; none: it plays out.
  const eng::Input* input = nullptr;
};

// The names of the services left unset ("hints", "sounds", "bottomBar", "win", "layout", "input"),
// in that order: the production wiring must set every one, with an explicit stand-in where the
// real side does not exist yet.
std::vector<std::string_view> UnsetPlayServices(const PlayServices& services);

// The services with their null defaults in place.
class PlayServiceSet {
 public:
  explicit PlayServiceSet(const PlayServices& services)
      : hints_(services.hints ? *services.hints : nullHints_),
        sounds_(services.sounds ? *services.sounds : nullSounds_),
        bottomBar_(services.bottomBar ? *services.bottomBar : nullBottomBar_),
        win_(services.win ? *services.win : nullWin_),
        layout_(services.layout),
        input_(services.input) {}
  PlayServiceSet(const PlayServiceSet&) = delete;
  PlayServiceSet& operator=(const PlayServiceSet&) = delete;

  HintService& hints() const { return hints_; }
  MoveSounds& sounds() const { return sounds_; }
  BottomBar& bottomBar() const { return bottomBar_; }
  WinPresentation& win() const { return win_; }
  // The given layout, else the published layout controller; none when neither exists.
  AdaptiveLayout* layout() const;
  const eng::Input* input() const { return input_; }

 private:
  NullHintService nullHints_;
  NullMoveSounds nullSounds_;
  NullBottomBar nullBottomBar_;
  NullWinPresentation nullWin_;
  HintService& hints_;
  MoveSounds& sounds_;
  BottomBar& bottomBar_;
  WinPresentation& win_;
  AdaptiveLayout* layout_;
  const eng::Input* input_;
};
