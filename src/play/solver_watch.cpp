#include "play/solver_watch.h"

#include "engine/wake.h"
#include "flow/game.h"
#include "play/solver_table.h"

SolverWatch::SolverWatch(Game& game, SolverWatchHooks hooks)
    : game_(game),
      hooks_(std::move(hooks)),
      // An answer wakes a loop that sleeps at rest, so that it is taken at once.
      worker_(std::make_unique<solver::SolverWorker>([] { eng::WakeRequests::PostFromAnyThread(); })) {}

SolverWatch::~SolverWatch() = default;

void SolverWatch::Update(float) {
  const bool on = game_.Playing() && (!hooks_.enabled || hooks_.enabled());
  if (!on) {
    if (ticket_ != 0) worker_->Cancel();
    ticket_ = 0;
    verdict_.reset();
    line_.clear();
    rewindTo_.reset();
    revision_ = UINT64_MAX;
    return;
  }
  if (auto answer = worker_->TakeAnswer(); answer && answer->ticket == ticket_) Take(*answer);
  // Only a table at rest holds a position the player can be in; moves still flying are not, and
  // the answer about the position before them no longer holds.
  if (game_.Revision() != revision_) {
    if (game_.CanPlay()) {
      Ask();
    } else {
      verdict_.reset();
      line_.clear();
    }
  }
  if (rewindTo_) {
    StepRewind();
    // Each undo waits for the table to come to rest; the next one needs a frame then.
    eng::WakeNow();
  }
}

void SolverWatch::Ask() {
  revision_ = game_.Revision();
  askedAt_ = game_.Actions().size();
  if (winnable_.size() > askedAt_) winnable_.resize(askedAt_);
  verdict_.reset();
  line_.clear();
  ticket_ = worker_->Submit(PositionOf(game_.Table()), kStates);
}

void SolverWatch::Take(const solver::Answer& answer) {
  verdict_ = answer.result.verdict;
  line_ = answer.result.line;
  if (winnable_.size() <= askedAt_) winnable_.resize(askedAt_ + 1, 0);
  winnable_[askedAt_] = answer.result.verdict == solver::Verdict::Winnable;
  if (hooks_.verdict) hooks_.verdict(*verdict_);
}

std::optional<size_t> SolverWatch::LastWinnable() const {
  const size_t now = game_.Actions().size();
  for (size_t n = std::min(now, winnable_.size()); n-- > 0;)
    if (winnable_[n]) return n;
  return std::nullopt;
}

bool SolverWatch::Rewind() {
  rewindTo_ = LastWinnable();
  return rewindTo_.has_value();
}

void SolverWatch::StepRewind() {
  if (game_.Actions().size() <= *rewindTo_) {
    rewindTo_.reset();
    return;
  }
  if (game_.CanPlay() && hooks_.undo) hooks_.undo();
}
