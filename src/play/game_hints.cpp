/*
 * Shows the player possible moves with ghost cards, on request or after a time without input, and
 * announces newly emptied columns in a caption. UpdateHints refreshes the move list that both
 * kinds of hint read. A manual hint slides through the list once, while the automatic one blinks
 * through it in a loop. Both draw from one ghost pool and share one tween id, so StopHint can end
 * either of them.
 */
#include "play/game_hints.h"

#include <utility>

#include <fmt/format.h>

#include "core/card.h"
#include "core/game_heap.h"
#include "core/standby_heap.h"
#include "engine/canvas_group.h"
#include "engine/log.h"
#include "engine/text.h"
#include "flow/game.h"
#include "text/language_manager.h"
#include "text/my_string.h"

GameHints::GameHints(Game& game, eng::TweenManager& tweens, GameHintsServices services)
    : game_(game),
      tweens_(tweens),
      services_(std::move(services)),
      pool_(tweens, services_.sprites ? *services_.sprites : nullSprites_,
            services_.styles ? *services_.styles : nullStyles_, services_.hintCardPfb) {
  pool_.SetFront(game_.GameFront());
  // The caption is optional: without it textCg_ and hintText_ stay empty, and the caption methods
  // skip them.
  if (eng::Node* caption = services_.caption) {
    textCg_ = caption->GetComponent<eng::CanvasGroup>();
    if (!textCg_) textCg_ = caption->AddComponent<eng::CanvasGroup>();
    hintText_ = caption->GetComponentInChildren<eng::Text>();
    if (!hintText_) eng::LogError("GameHints: the hint caption has no text");
    textCg_->set_alpha(0);
    textCg_->set_blocks_raycasts(false);
  }
}

// Running tweens and the caption coroutine use this object, so both are stopped before it goes.
GameHints::~GameHints() {
  tweens_.Kill(HintCardPool::kTweenId);
  if (services_.tasks && nullHintCoroutine_) services_.tasks->Stop(nullHintCoroutine_);
}

bool GameHints::Playable() const { return game_.Playing() && game_.CanPlay(); }

void GameHints::UpdateHints() {
  list_.UpdateHints(game_.Table());
  // A column that has just been emptied is worth a word: any card or run may go there.
  const size_t empty = list_.nullHeap().size();
  // Compared with the count of the last update: going from 0 to 1 shows the caption, staying at 1
  // does not. The count is stored even when it falls, so going from 2 to 1 and back to 2 shows it
  // again.
  if (empty > emptyColumns_ && !hinting_) NullGHHint();
  emptyColumns_ = empty;
}

std::string GameHints::Text(std::string_view key) const {
  // Without a text service the key itself is shown.
  return services_.text ? services_.text(key) : std::string(key);
}

// --- the manual hint ---

void GameHints::Hint() {
  if (!Playable()) return;
  // Counted before it is known whether there is a move to show.
  game_.set_hintCount(game_.hintCount() + 1);
  if (services_.hintAd) {
    services_.hintAd();
  } else {
    eng::LogOnce(eng::LogLevel::Debug, "play.no-hint-ad", "hints: no ad policy here; a hint shows no interstitial");
  }
  pool_.SetCardSize(game_.CardSize());
  if (!list_.empty()) {
    hinting_ = true;
    HintAction(0);
    return;
  }
  // With no move on the columns, the next stock pile is pointed out; with no stock either,
  // noMoveLeft is told.
  if (const StandbyHeap* sh = game_.GetStandbyHeap()) {
    hinting_ = true;
    eng::TweenPtr blink = pool_.Blink(*sh, kStockBlinks);
    blink->OnComplete(Guarded([this] {
      pool_.Recycle();
      hinting_ = false;
    }));
    return;
  }
  if (services_.noMoveLeft) services_.noMoveLeft();
}

// Shows one hint and passes on the next index as its continuation. Past the end of the list it
// closes the manual hint. The caption counts from 1, so index 0 of 3 hints gives the numbers 1 and
// 3.
void GameHints::HintAction(int index) {
  if (index < 0 || index >= list_.size()) {
    hinting_ = false;
    shownIndex_ = -1;
    HideCaption();
    return;
  }
  shownIndex_ = index;
  ShowCaption(MyString::AppendFormat(Text(hintStr), index + 1, list_.size()));
  Action(list_.hintActions()[index], Guarded([this, index] { HintAction(index + 1); }));
}

void GameHints::Action(const ::HintAction& hint, std::function<void()> callBack) {
  GameHeap* from = hint.card ? hint.card->gh() : nullptr;
  HintCard* first = hint.card ? pool_.Clone(*hint.card) : nullptr;
  eng::Node* lead = first ? first->rect.Get() : nullptr;
  if (!from || !lead || !hint.heap) {
    // The first ghost may already have been cloned, so the pool is cleared before going on to the
    // next hint.
    pool_.Recycle();
    if (callBack) callBack();
    return;
  }
  const std::vector<Card*> run = from->GetCards(*hint.card);
  pool_.Glow(*first);
  for (size_t i = 1; i < run.size(); ++i) {
    HintCard* ghost = pool_.Clone(*run[i]);
    if (!ghost) continue;
    pool_.Glow(*ghost);
    if (eng::Node* node = ghost->rect.Get()) {
      // As children of the first ghost the others follow it, so a single tween moves the whole
      // run. The second argument keeps their place on screen.
      node->SetParent(lead, true);
      // The lead carries the card scale already.
      node->set_local_scale({1, 1, 1});
    }
  }
  eng::TweenPtr slide = tweens_.Move(lead, hint.heap->Pos(nullptr), hintCardMoveTime);
  // The shared id is what StopHint and the destructor kill by.
  slide->SetId(HintCardPool::kTweenId);
  slide->OnComplete(Guarded([this, callBack = std::move(callBack)] {
    // Ghosts go back before the callback runs, because the callback may clone those of the next
    // hint.
    pool_.Recycle();
    if (callBack) callBack();
  }));
}

// --- the automatic hint ---

bool GameHints::AutoHintCounts() const {
  // A missing autoHintOn service counts as switched on, and a missing panelOpen as no panel open.
  if (services_.autoHintOn && !services_.autoHintOn()) return false;
  return Playable() && !(services_.panelOpen && services_.panelOpen());
}

void GameHints::AutoHintOnUpdate(float dt) {
  // While the count is suspended the timer keeps its value, so the wait goes on from there and not
  // from 0.
  if (!AutoHintCounts() || autoHintTimer_ >= kAutoHintFired) return;
  // A frame in which the count began again started before the touch that began it: its time,
  // after a rest the whole sleep, belongs to the rest before the touch, not to the next one.
  if (std::exchange(countRestarted_, false)) return;
  // The frame that reaches 15 seconds starts it, once: a window that slept until then wakes
  // for this very frame.
  autoHintTimer_ += dt;
  if (autoHintTimer_ < kAutoHintAfter) return;
  // Marks the hint as started, so later frames return at the top until StopHint sets the timer to
  // 0.
  autoHintTimer_ = kAutoHintFired;
  pool_.SetCardSize(game_.CardSize());
  if (!list_.empty()) {
    AutoHint(0);
  } else if (const StandbyHeap* sh = game_.GetStandbyHeap()) {
    pool_.Blink(*sh, -1);
  }
}

// The time left, 11 seconds after 4 have been counted; no value while the count is suspended or
// once it has run out.
std::optional<float> GameHints::SecondsToAutoHint() const {
  if (!AutoHintCounts() || autoHintTimer_ >= kAutoHintAfter) return std::nullopt;
  return kAutoHintAfter - autoHintTimer_;
}

void GameHints::AutoHint(int index) {
  if (list_.empty()) {
    shownIndex_ = -1;
    return;
  }
  // Wraps round: after the last of 3 hints, index 3 becomes 0. The loop ends when the list is
  // empty or StopHint kills the tween.
  if (index < 0 || index >= list_.size()) index = 0;
  shownIndex_ = index;
  Blink(list_.hintActions()[index], Guarded([this, index] { AutoHint(index + 1); }));
}

void GameHints::Blink(const ::HintAction& hint, std::function<void()> callBack) {
  GameHeap* from = hint.card ? hint.card->gh() : nullptr;
  if (!from) {
    if (callBack) callBack();
    return;
  }
  const std::vector<Card*> run = from->GetCards(*hint.card);
  // Written as i + 1 < size because size() - 1 would wrap to a huge number for an empty run. The
  // last card is left out here, since its tween alone carries the continuation.
  for (size_t i = 0; i + 1 < run.size(); ++i)
    if (HintCard* ghost = pool_.Clone(*run[i])) pool_.Blink(*ghost, nullptr);
  HintCard* last = run.empty() ? nullptr : pool_.Clone(*run.back());
  if (!last) {
    pool_.Recycle();
    if (callBack) callBack();
    return;
  }
  pool_.Blink(*last, Guarded([this, callBack = std::move(callBack)] {
    pool_.Recycle();
    if (callBack) callBack();
  }));
}

// --- stopping ---

void GameHints::StopHint() {
  autoHintTimer_ = 0;
  // Makes AutoHintOnUpdate skip the time of the next counted frame.
  countRestarted_ = true;
  // Killed before the ghosts are recycled, so that no tween goes on moving a ghost already back in
  // the pool.
  tweens_.Kill(HintCardPool::kTweenId);
  pool_.Recycle();
  shownIndex_ = -1;
  nullHintTimer_ = kNullHintCut;
  // Hides the caption of a manual hint only; the one about an empty column is left to its own
  // coroutine, whose remaining time was replaced above.
  if (hinting_) {
    HideCaption();
    hinting_ = false;
  }
}

// --- the caption ---

void GameHints::ShowCaption(const std::string& text) {
  if (eng::Text* t = hintText_.Get()) {
    // The font language is set before the text that is to be shown in it.
    if (const LanguageManager* lm = LanguageManager::Instance()) t->set_language(std::string(lm->FontLanguage()));
    t->set_text(text);
  }
  if (eng::CanvasGroup* cg = textCg_.Get()) {
    cg->node().SetAsLastSibling();
    cg->set_alpha(1);
  }
}

void GameHints::HideCaption() {
  if (eng::CanvasGroup* cg = textCg_.Get()) cg->set_alpha(0);
  if (eng::Text* t = hintText_.Get()) t->set_text("");
}

std::string GameHints::CaptionText() const {
  const eng::Text* t = hintText_.Get();
  return t ? t->text() : std::string();
}

float GameHints::CaptionAlpha() const {
  const eng::CanvasGroup* cg = textCg_.Get();
  return cg ? cg->alpha() : 0;
}

void GameHints::NullGHHint() {
  ShowCaption(Text(NullStr));
  // Set before the check for a running coroutine: one that is still counting simply gets the full
  // time again, and no second one starts.
  nullHintTimer_ = kNullHintTime;
  eng::TaskRunner* tasks = services_.tasks;
  if (!tasks || (nullHintCoroutine_ && tasks->Running(nullHintCoroutine_))) return;
  eng::Node* host = textCg_ ? &textCg_->node() : nullptr;
  nullHintCoroutine_ = tasks->Start(host, NullHint2Empty());
}

// Reads the timer anew each frame, so NullGHHint can prolong the wait and StopHint can cut it
// while it runs.
eng::Task GameHints::NullHint2Empty() {
  while (nullHintTimer_ > 0) {
    co_await eng::NextFrame();
    nullHintTimer_ -= services_.tasks->delta();
  }
  // A manual hint begun in the meantime may have put its own text in the caption, which must stay
  // visible.
  if (!hinting_) HideCaption();
  // Zero means no coroutine is running, so the next emptied column starts a new one.
  nullHintCoroutine_ = 0;
}
