#include "solver/solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <memory>
#include <new>
#include <utility>

#include "solver/rules.h"

namespace solver {

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::Winnable: return "winnable";
    case Verdict::Lost: return "lost";
    case Verdict::Unknown: return "unknown";
  }
  return "unknown";
}

namespace {

struct Key {
  uint64_t a = 0;
  uint64_t b = 0;
  bool operator<(const Key& o) const { return a != o.a ? a < o.a : b < o.b; }
};

constexpr uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

// Two independent 64-bit lanes over the column's counts and cards, eight cards a word.
Key ColumnKey(const Column& c) {
  uint64_t a = 0x9e3779b97f4a7c15ULL ^ (uint64_t{c.count} | uint64_t{c.faceDown} << 8 | uint64_t{c.movable} << 16);
  uint64_t b = 0x3c6ef372fe94f82bULL ^ (uint64_t{c.count} << 3 | uint64_t{c.faceDown} << 17 | uint64_t{c.movable} << 29);
  a = Mix(a);
  b = Mix(b + 0x27d4eb2f165667c5ULL);
  for (int i = 0; i < c.count; i += 8) {
    uint64_t word = 0;
    for (int j = i; j < c.count && j < i + 8; ++j) word |= uint64_t{c.cards[j]} << (8 * (j - i));
    a = Mix(a ^ word) + 0x165667b19e3779f9ULL;
    b = Mix(std::rotl(b, 23) + word * 0x94d049bb133111ebULL);
  }
  return {a, b};
}

// Equal cards are one already (positions hold values); with the stock dealt out no card will
// ever be sent to a particular column, so the columns' order is dropped too.
Key PositionKey(const Position& p, bool canonical = true) {
  std::array<Key, kColumns> keys;
  for (int i = 0; i < kColumns; ++i) keys[i] = ColumnKey(p.columns[i]);
  if (canonical && p.PilesLeft() == 0) std::sort(keys.begin(), keys.end());
  uint64_t a = Mix(0x51ed270b27d4eb2fULL + static_cast<uint64_t>(p.dealt));
  uint64_t b = Mix(0x2545f4914f6cdd1dULL ^ static_cast<uint64_t>(p.dealt) << 40);
  for (const Key& k : keys) {
    a = Mix(a ^ k.a) * 3 + k.b;
    b = Mix(b + k.b) ^ std::rotl(k.a, 17);
  }
  if ((a | b) == 0) a = 1;
  return {a, b};
}

// Open addressing over 128-bit keys; an all-zero slot is empty. It starts small and doubles at
// two thirds full, so a quick answer costs little memory.
class SeenTable {
 public:
  // Answers false when the key was there already; throws std::bad_alloc when it cannot grow.
  bool Insert(const Key& key) {
    if (3 * (size_ + 1) > 2 * capacity_) Grow();
    if (!Place(slots_.get(), mask_, key)) return false;
    ++size_;
    return true;
  }

 private:
  static bool Place(Key* slots, uint64_t mask, const Key& key) {
    for (uint64_t i = key.a & mask;; i = (i + 1) & mask) {
      Key& slot = slots[i];
      if (slot.a == 0 && slot.b == 0) {
        slot = key;
        return true;
      }
      if (slot.a == key.a && slot.b == key.b) return false;
    }
  }

  void Grow() {
    const uint64_t capacity = capacity_ == 0 ? 4096 : capacity_ * 2;
    std::unique_ptr<Key[]> slots(new Key[capacity]());
    for (uint64_t i = 0; i < capacity_; ++i)
      if (slots_[i].a != 0 || slots_[i].b != 0) Place(slots.get(), capacity - 1, slots_[i]);
    slots_ = std::move(slots);
    capacity_ = capacity;
    mask_ = capacity - 1;
  }

  std::unique_ptr<Key[]> slots_;
  uint64_t capacity_ = 0;
  uint64_t mask_ = 0;
  uint64_t size_ = 0;
};

struct Candidate {
  Move move;
  int score = 0;
};

// The previous move taken straight back: the same cards return to where they were, which
// restores the position before it unless that move turned a card up or completed a run.
bool TakesBack(const Move& move, const Undo* last, const Position& p) {
  if (!last || last->move.kind != Move::Kind::Play || move.kind != Move::Kind::Play) return false;
  const Move& prev = last->move;
  if (move.from != prev.to || move.to != prev.from || move.count != prev.count) return false;
  if (last->completedSuit[prev.to] >= 0) return false;
  return p.columns[prev.from].faceDown == last->faceDown[prev.from];
}

// Every move worth trying from `p`, the most progressive first: runs that complete, moves onto
// the same suit, moves that turn a card up or empty a column, then the rest, stock deals last.
// Moves that only rearrange (a run sideways from one foreign card to another, part of a run onto
// a foreign card, a run into an empty column that turns nothing up) score below this.
constexpr int kProgressive = 20;

void GenerateMoves(const Position& p, const Undo* last, std::vector<Candidate>& out, bool progressiveOnly = false) {
  const size_t begin = out.size();
  const bool stockLeft = p.PilesLeft() > 0;
  for (int f = 0; f < kColumns; ++f) {
    const Column& from = p.columns[f];
    for (int k = 1; k <= from.movable; ++k) {
      const CardValue first = from.cards[from.count - k];
      const bool whole = k == from.movable;
      const bool turnsUp = whole && from.count - k == from.faceDown && from.faceDown > 0;
      const bool empties = k == from.count;
      bool triedEmpty = false;
      for (int t = 0; t < kColumns; ++t) {
        if (t == f) continue;
        const Column& to = p.columns[t];
        int score = 0;
        if (to.Empty()) {
          // A whole column moved into an empty one, or a second empty target, gives the same
          // position up to the columns' order once nothing more is dealt.
          if (!stockLeft && (empties || triedEmpty)) continue;
          triedEmpty = true;
          score = 5 + (turnsUp ? 30 : 0) + (whole ? 2 : 0);
        } else {
          const CardValue top = to.Top();
          if (RankOf(top) != RankOf(first) + 1) continue;
          const bool sameSuit = SuitOf(top) == SuitOf(first);
          if (sameSuit) {
            score = 50 + k;
            if (to.movable + k == kRunLength) score += 100;
          } else {
            score = whole ? 10 : 3;
          }
          if (turnsUp) score += 30;
          if (empties) score += 25;
        }
        const Move move = Move::Play(f, t, k);
        if (TakesBack(move, last, p) || (progressiveOnly && score < kProgressive)) continue;
        out.push_back({move, score});
      }
    }
  }
  // A deal comes after the moves that build, before the ones that only rearrange.
  if (stockLeft) out.push_back({Move::Deal(), progressiveOnly ? kProgressive : 8});
  std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end(),
                   [](const Candidate& x, const Candidate& y) { return x.score > y.score; });
}

struct Frame {
  size_t begin = 0;
  size_t next = 0;
  size_t end = 0;
  // How the move that led here is taken back (unused for the start).
  Undo undo;
};

class Search {
 public:
  // `progressiveOnly` tries only the moves that make progress: a quick first look for a win,
  // whose failure proves nothing.
  Search(const Position& start, const Limits& limits, bool progressiveOnly)
      : position_(start), limits_(limits), progressiveOnly_(progressiveOnly) {}

  Result Run() {
    Result result;
    if (position_.Won()) {
      result.verdict = Verdict::Winnable;
      return result;
    }
    seen_.Insert(PositionKey(position_));
    result.states = 1;
    PushFrame(nullptr);
    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      if (frame.next == frame.end) {
        PopFrame();
        continue;
      }
      if ((++steps_ & 1023) == 0 && limits_.cancel && limits_.cancel->load(std::memory_order_relaxed)) {
        result.cancelled = true;
        return result;
      }
      const Move move = moves_[frame.next++].move;
      const Undo undo = Apply(position_, move);
      if (position_.Won()) {
        result.verdict = Verdict::Winnable;
        for (size_t i = 1; i < frames_.size(); ++i) result.line.push_back(frames_[i].undo.move);
        result.line.push_back(move);
        return result;
      }
      if (!seen_.Insert(PositionKey(position_))) {
        TakeBack(position_, undo);
        continue;
      }
      if (++result.states > limits_.maxStates) return result;
      PushFrame(&undo);
    }
    result.verdict = Verdict::Lost;
    return result;
  }

 private:
  void PushFrame(const Undo* undo) {
    Frame frame;
    frame.begin = frame.next = moves_.size();
    GenerateMoves(position_, undo, moves_, progressiveOnly_);
    frame.end = moves_.size();
    if (undo) frame.undo = *undo;
    frames_.push_back(frame);
  }

  void PopFrame() {
    const Frame& frame = frames_.back();
    if (frames_.size() > 1) TakeBack(position_, frame.undo);
    moves_.resize(frame.begin);
    frames_.pop_back();
  }

  Position position_;
  Limits limits_;
  bool progressiveOnly_;
  SeenTable seen_;
  std::vector<Candidate> moves_;
  std::vector<Frame> frames_;
  uint64_t steps_ = 0;
};


// A depth-first line wanders; this one jumps, from each position of the line, to the latest
// later position of the line that one move reaches. Keys here keep the columns' order, since the
// rest of the line names columns.
std::vector<Move> Shorten(const Position& start, const std::vector<Move>& line) {
  std::vector<Position> path{start};
  path.reserve(line.size() + 1);
  std::map<Key, size_t> at;
  at[PositionKey(start, false)] = 0;
  for (const Move& m : line) {
    Position next = path.back();
    Apply(next, m);
    path.push_back(next);
    at[PositionKey(next, false)] = path.size() - 1;
  }
  std::vector<Move> shorter;
  std::vector<Candidate> moves;
  for (size_t i = 0; i + 1 < path.size();) {
    size_t best = i + 1;
    Move chosen = line[i];
    moves.clear();
    GenerateMoves(path[i], nullptr, moves);
    for (const Candidate& c : moves) {
      Position next = path[i];
      Apply(next, c.move);
      const auto found = at.find(PositionKey(next, false));
      if (found != at.end() && found->second > best) {
        best = found->second;
        chosen = c.move;
      }
    }
    shorter.push_back(chosen);
    i = best;
  }
  return shorter;
}

// The share of the budget the progressive pass may take: one part in this many.
constexpr uint64_t kQuickShare = 2;

}  // namespace

Result Solve(const Position& start, const Limits& limits) {
  if (!IsWellFormed(start)) return {};
  try {
    Limits quick = limits;
    quick.maxStates = limits.maxStates / kQuickShare;
    Result result = Search(start, quick, true).Run();
    if (result.verdict != Verdict::Winnable && !result.cancelled) {
      const uint64_t spent = result.states;
      Limits rest = limits;
      rest.maxStates = limits.maxStates - std::min(spent, limits.maxStates);
      result = Search(start, rest, false).Run();
      result.states += spent;
    }
    if (result.verdict == Verdict::Winnable) result.line = Shorten(start, result.line);
    return result;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace solver
