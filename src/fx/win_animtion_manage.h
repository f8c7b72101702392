#pragma once
// The celebration of a won game: one of 24 animations, drawn at random, played on the table's own
// cards or on 52 separate animation cards, and the table put back exactly as it lay before the
// animation (every card in its place, shown, unturned, opaque) when it ends, is skipped or a
// layout change cuts it short. One per game scene, reached through Instance().
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/handle.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "fx/celebration_shapes.h"
#include "fx/win_animation.h"

namespace eng {
class Input;
class TaskRunner;
}  // namespace eng

class Card;
class Game;
class AdaptiveLayout;

struct WinAnimtionServices {
  Game* game = nullptr;
  // Where the animation cards are drawn (above the table and the bars).
  eng::Node* layer = nullptr;
  eng::TaskRunner* tasks = nullptr;
  std::function<eng::Vec2()> screen;
  // The current layout id and scale.
  std::function<int()> layout;
  std::function<float()> layoutScale;
  // The face picture of a card in the current face set.
  std::function<eng::SpritePtr(const Card&)> face;
  // A press during a celebration skips it; none: no skipping but through the returned sequence.
  const eng::Input* input = nullptr;
  // The layout changes; each cuts a running celebration short.
  AdaptiveLayout* layoutListeners = nullptr;
  // The game's random generator; none: one of the director's own.
  std::mt19937* random = nullptr;
};

class WinAnimtionManage : public eng::Trackable {
 public:
  static constexpr int kEntryCount = 24;
  static constexpr float kEndDelay = 0.2f;
  // A layout change ends a celebration, and puts the table back, before the cards (99) and the
  // table (100) take the new layout.
  static constexpr int kLayoutPriority = 0;

  WinAnimtionManage(eng::TweenManager& tweens, WinAnimtionServices services);
  ~WinAnimtionManage() override;
  WinAnimtionManage(const WinAnimtionManage&) = delete;
  WinAnimtionManage& operator=(const WinAnimtionManage&) = delete;

  static WinAnimtionManage* Instance();

  // Draws an entry uniformly and plays it; answers the running sequence. `onComplete` runs 0.2 s
  // after the animation ended and the table was put back; `onPlay` once a frame while it plays.
  // Completing the sequence early runs the same end.
  eng::TweenPtr PlayAnition(std::function<void()> onComplete, std::function<void()> onPlay = {});
  // Plays entry `index` (0 to 23); none for another index (logged), and then nothing is called.
  eng::TweenPtr PlayEntry(int index, std::function<void()> onComplete, std::function<void()> onPlay = {});
  // The entry playing, or -1.
  int Playing() const { return playing_; }
  // Jumps a running celebration to its end.
  void CompleteRunning();
  // The shuffled list; with `isGameFront` the cards move, in that order, to the front layer.
  std::vector<Card*> Range(std::vector<Card*> cards, bool isGameFront);
  // The animation card images (created on first use).
  const std::vector<eng::Node*>& AniCards();

  // Base duration of the path animations.
  float aniTime = 2;

 private:
  struct CardPose {
    eng::Handle<eng::Node> node, parent;
    int sibling = 0;
    eng::Vec3 pos, scale, euler;
    bool active = true;
    eng::Color color;
  };

  eng::TweenPtr Start(int index, std::function<void()> onPlay);
  eng::TweenPtr PlayLoop(int index, const fx::Targets& cards, std::function<void()> onPlay);
  eng::TweenPtr PlayPicture(int index, std::function<void()> onPlay);
  eng::TweenPtr PlayPathPicture(int index, std::function<void()> onPlay);
  eng::TweenPtr PlayBallMove(std::function<void()> onPlay);
  eng::TweenPtr PlayCircleTurn(std::function<void()> onPlay);
  eng::TweenPtr PlayWave(std::function<void()> onPlay);
  eng::TweenPtr PlayFireworks(std::function<void()> onPlay);
  eng::TweenPtr PlayCar(std::function<void()> onPlay);

  fx::Targets TableTargets();
  // Faces, scales and turns of the 52 animation cards from `picture`, out of sight; shows the
  // container and hides the table's cards.
  void SetAniCardSprite(const fx::Picture& picture);
  fx::Targets Group(int g);
  void TurnCarCards();
  void Snapshot();
  void Restore();
  void Finish();
  // The per-frame report with the skip on a press in front.
  std::function<void()> Report(std::function<void()> onPlay);
  float Fit() const;  // screen pixels per design unit
  float MinSide() const;
  std::unique_ptr<fx::CompositeAnimation> PictureComposite(int index, const fx::Points& pos);

  eng::TweenManager& tweens_;
  WinAnimtionServices services_;
  std::mt19937 ownRandom_;
  std::mt19937& random_;
  fx::FxContext ctx_;
  eng::Handle<eng::Node> svgAni_;
  std::vector<eng::Node*> aniCard_;
  std::vector<CardPose> poses_;
  eng::Vec3 frontScale_{1, 1, 1}, frontEuler_;
  std::vector<std::unique_ptr<fx::BaseWinAnimation>> recipes_;  // the ones the running entry uses
  eng::TweenPtr running_;
  std::function<void()> onComplete_;
  int playing_ = -1;
};
