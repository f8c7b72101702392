#include "solver/solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "solver/dead_end.h"
#include "solver/rules.h"
#include "solver/search_plan.h"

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

using ColumnKeys = std::array<Key, kColumns>;

// A position's key from its columns' keys and the stock dealt. Equal cards are one already
// (positions hold values); with the stock dealt out no card will ever be sent to a particular
// column, so the columns' order is dropped: the key is a sum over the columns, each column's
// place mixed in only while `ordered`.
Key CombineKeys(const ColumnKeys& keys, int dealt, bool ordered) {
  uint64_t a = Mix(0x51ed270b27d4eb2fULL + static_cast<uint64_t>(dealt));
  uint64_t b = Mix(0x2545f4914f6cdd1dULL ^ static_cast<uint64_t>(dealt) << 40);
  for (int i = 0; i < kColumns; ++i) {
    const uint64_t place = ordered ? static_cast<uint64_t>(i + 1) * 0x9e3779b97f4a7c15ULL : 0;
    a += Mix(keys[i].a ^ place);
    b += Mix(keys[i].b + place + 0x632be59bd9b4e019ULL);
  }
  if ((a | b) == 0) a = 1;
  return {a, b};
}

ColumnKeys KeysOf(const Position& p) {
  ColumnKeys keys;
  for (int i = 0; i < kColumns; ++i) keys[i] = ColumnKey(p.columns[i]);
  return keys;
}

// `canonical` drops the columns' order once the stock is dealt out.
Key PositionKey(const Position& p, bool canonical = true) {
  return CombineKeys(KeysOf(p), p.dealt, !canonical || p.PilesLeft() > 0);
}

// Open addressing; an all-zero key is an empty slot. An entry keeps 96 bits of the key (a false
// match among a million positions is about one in 10^16) and the number the search gave the
// position when it last entered it. It starts small and doubles at two thirds full, so a quick
// answer costs little memory: 16 bytes a slot, about 32 MiB at a million positions.
struct Entry {
  uint64_t a = 0;
  uint32_t b = 0;
  uint32_t number = 0;
};

class SeenTable {
 public:
  // The entry of `key`; `added` tells whether it is new (its number then 0). Throws
  // std::bad_alloc when the table cannot grow. The reference lasts until the next call.
  Entry& Find(const Key& key, bool& added) {
    if (3 * (size_ + 1) > 2 * capacity_) Grow();
    Entry& entry = Place(slots_.get(), mask_, key.a, static_cast<uint32_t>(key.b), added);
    size_ += added;
    return entry;
  }

 private:
  static Entry& Place(Entry* slots, uint64_t mask, uint64_t a, uint32_t b, bool& added) {
    for (uint64_t i = a & mask;; i = (i + 1) & mask) {
      Entry& slot = slots[i];
      if (slot.a == 0 && slot.b == 0) {
        slot.a = a;
        slot.b = b;
        added = true;
        return slot;
      }
      if (slot.a == a && slot.b == b) {
        added = false;
        return slot;
      }
    }
  }

  void Grow() {
    const uint64_t capacity = capacity_ == 0 ? 4096 : capacity_ * 2;
    std::unique_ptr<Entry[]> slots(new Entry[capacity]());
    bool added = false;
    for (uint64_t i = 0; i < capacity_; ++i) {
      const Entry& old = slots_[i];
      if (old.a != 0 || old.b != 0) Place(slots.get(), capacity - 1, old.a, old.b, added).number = old.number;
    }
    slots_ = std::move(slots);
    capacity_ = capacity;
    mask_ = capacity - 1;
  }

  std::unique_ptr<Entry[]> slots_;
  uint64_t capacity_ = 0;
  uint64_t mask_ = 0;
  uint64_t size_ = 0;
};

// The numbers of positions proven lost, as sorted disjoint ranges. A search numbers positions in
// the order it enters them, so a finished subtree is one range at the end.
class LostRanges {
 public:
  bool Contains(uint32_t number) const {
    auto after = std::upper_bound(ranges_.begin(), ranges_.end(), number,
                                  [](uint32_t n, const Range& r) { return n < r.first; });
    return after != ranges_.begin() && number < std::prev(after)->second;
  }
  // Every number in [first, end) is lost; ranges inside it are folded into it.
  void Add(uint32_t first, uint32_t end) {
    while (!ranges_.empty() && ranges_.back().first >= first) ranges_.pop_back();
    if (!ranges_.empty() && ranges_.back().second >= first)
      ranges_.back().second = end;
    else
      ranges_.emplace_back(first, end);
  }

 private:
  using Range = std::pair<uint32_t, uint32_t>;
  std::vector<Range> ranges_;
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

// 0-15 from the salt and the move: scores times 16 plus this keep the order of unequal scores
// and break ties in an order of the salt's own.
int TieBreak(uint32_t salt, int from, int to, int count) {
  return static_cast<int>(Mix(salt * 0x9e3779b97f4a7c15ULL + static_cast<uint64_t>(from * 64 + to * 8 + count)) & 15);
}

// Every move worth trying from `p`, the most progressive first: runs that complete, moves onto
// the same suit, moves that turn a card up or empty a column, a stock deal, then the moves that
// only rearrange (a run sideways from one foreign card to another, part of a run onto a foreign
// card, a run into an empty column that turns nothing up). A nonzero `salt` breaks ties between
// moves of equal worth in an order of its own. Answers whether it left out the move that takes
// `last` straight back.
bool GenerateMoves(const Position& p, const Undo* last, std::vector<Candidate>& out, uint32_t salt = 0) {
  const size_t begin = out.size();
  bool tookBack = false;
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
        if (TakesBack(move, last, p)) {
          tookBack = true;
          continue;
        }
        if (salt) score = score * 16 + TieBreak(salt, f, t, k);
        out.push_back({move, score});
      }
    }
  }
  // A deal comes after the moves that build, before the ones that only rearrange.
  if (stockLeft) out.push_back({Move::Deal(), salt ? 8 * 16 + 8 : 8});
  // Insertion sort, stable and without the allocation of a library sort: a handful of moves.
  for (size_t i = begin + 1; i < out.size(); ++i) {
    const Candidate c = out[i];
    size_t j = i;
    for (; j > begin && out[j - 1].score < c.score; --j) out[j] = out[j - 1];
    out[j] = c;
  }
  return tookBack;
}

constexpr uint32_t kNone = UINT32_MAX;
constexpr uint64_t kUnlimited = UINT64_MAX;

struct Frame {
  size_t begin = 0;
  size_t next = 0;
  size_t end = 0;
  // How the move that led here is taken back (unused for the start).
  Undo undo;
  // The number of this position, and the least number of a position of this pass, not proven
  // lost, that a move below here led back to: when none lies before this one and nothing below
  // was cut off, every position entered since is proven lost.
  uint32_t number = 0;
  uint32_t low = kNone;
  bool cut = false;
  // The subtree is abandoned once the search has entered this many positions.
  uint64_t limit = kUnlimited;
  // The columns' keys here, so that a move rehashes only the columns it changed.
  ColumnKeys keys{};
};

// How a pass ended.
enum class PassEnd { Won, Lost, Cut, Budget, Cancelled, Paused };

// Depth first over positions, in passes that share one table. A pass may cap the positions
// entered below each stock deal, the fewer the less stock is left, so that one hopeless last
// deal does not take the whole budget; a subtree it finishes without a cut and without leading
// back above itself is proven lost and skipped by every later pass. The last pass caps nothing,
// so "lost" comes only from a search that saw every position reachable from the start.
class Search {
 public:
  Search(const Position& start, const Limits& limits, uint64_t capPerPile)
      : position_(start), limits_(limits), capPerPile_(capPerPile) {}

  // One pass; `cap` is the positions allowed below a last stock deal, each pile still in the
  // stock after a deal multiplying that by `capPerPile`; 0 caps nothing.
  PassEnd Pass(uint64_t cap, Result& result) {
    if (result.states >= pauseAt_ && pauseAt_ < limits_.maxStates) return PassEnd::Paused;
    cap_ = cap;
    ++pass_;
    passStart_ = counter_;
    bool added = false;
    const ColumnKeys rootKeys = KeysOf(position_);
    Entry& root = seen_.Find(CombineKeys(rootKeys, position_.dealt, position_.PilesLeft() > 0), added);
    if (!added && lost_.Contains(root.number)) return PassEnd::Lost;
    if (++result.states > limits_.maxStates || counter_ == kNone) return PassEnd::Budget;
    root.number = counter_++;
    PushFrame(nullptr, root.number, kUnlimited, rootKeys);
    return Resume(result);
  }

  // Whether a pass stopped at its pause, ready to go on.
  bool InPass() const { return !frames_.empty(); }
  // A pass stops, to go on later, before it would count more than `states` positions.
  void PauseAt(uint64_t states) { pauseAt_ = states; }

  // Goes on with the pass in hand.
  PassEnd Resume(Result& result) {
    bool added = false;
    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      if (frame.next == frame.end) {
        if (frames_.size() == 1) {
          const bool proven = !frame.cut && frame.low >= frame.number;
          PopFrame();
          return proven ? PassEnd::Lost : PassEnd::Cut;
        }
        PopFrame();
        continue;
      }
      if ((++steps_ & 1023) == 0 && limits_.cancel && limits_.cancel->load(std::memory_order_relaxed))
        return PassEnd::Cancelled;
      const Move move = moves_[frame.next++].move;
      const Undo undo = Apply(position_, move);
      if (position_.Won()) {
        for (size_t i = 1; i < frames_.size(); ++i) result.line.push_back(frames_[i].undo.move);
        result.line.push_back(move);
        return PassEnd::Won;
      }
      ColumnKeys keys = frame.keys;
      if (move.kind == Move::Kind::Deal) {
        keys = KeysOf(position_);
      } else {
        keys[move.from] = ColumnKey(position_.columns[move.from]);
        keys[move.to] = ColumnKey(position_.columns[move.to]);
      }
      Entry& entry = seen_.Find(CombineKeys(keys, position_.dealt, position_.PilesLeft() > 0), added);
      if (!added && (lost_.Contains(entry.number) || entry.number >= passStart_)) {
        if (!lost_.Contains(entry.number)) frame.low = std::min(frame.low, entry.number);
        TakeBack(position_, undo);
        continue;
      }
      // New, or entered by an earlier pass without a proof: entered now, or after the pause, when
      // this move is tried again and finds its entry as one an earlier pass left unproven.
      if (result.states >= pauseAt_ && pauseAt_ < limits_.maxStates) {
        TakeBack(position_, undo);
        --frame.next;
        return PassEnd::Paused;
      }
      if (++result.states > limits_.maxStates) return PassEnd::Budget;
      // Numbers ran out: as good as the budget.
      if (counter_ == kNone) return PassEnd::Budget;
      if (result.states > frame.limit) {
        TakeBack(position_, undo);
        Abandon(result.states);
        continue;
      }
      entry.number = counter_++;
      uint64_t limit = frame.limit;
      if (move.kind == Move::Kind::Deal && cap_ > 0) limit = std::min(limit, result.states + Cap());
      PushFrame(&undo, entry.number, limit, keys);
    }
    return PassEnd::Cut;
  }

  // Back to the start position, ready for another pass.
  void Reset() {
    while (!frames_.empty()) PopFrame();
  }

 private:
  uint64_t Cap() const {
    uint64_t cap = cap_;
    for (int i = 0; i < position_.PilesLeft(); ++i) cap *= capPerPile_;
    return cap;
  }

  void PushFrame(const Undo* undo, uint32_t number, uint64_t limit, const ColumnKeys& keys) {
    Frame frame;
    frame.keys = keys;
    frame.begin = frame.next = moves_.size();
    // The first pass keeps the plain order; each later one breaks ties its own way. A table
    // that can never be won has no move worth trying: it is proven lost at once.
    const bool tookBack = !Hopeless(position_) && GenerateMoves(position_, undo, moves_, pass_ - 1);
    frame.end = moves_.size();
    if (undo) frame.undo = *undo;
    frame.number = number;
    frame.limit = limit;
    // The move left out leads straight back to the position before.
    if (tookBack) frame.low = frames_.back().number;
    frames_.push_back(frame);
  }

  void PopFrame() {
    const Frame frame = frames_.back();
    const bool proven = !frame.cut && frame.low >= frame.number;
    if (proven) lost_.Add(frame.number, counter_);
    moves_.resize(frame.begin);
    frames_.pop_back();
    if (frames_.empty()) return;
    TakeBack(position_, frame.undo);
    Frame& parent = frames_.back();
    parent.cut = parent.cut || frame.cut;
    if (!proven) parent.low = std::min(parent.low, frame.low);
  }

  // Leaves every subtree whose cap the count has passed.
  void Abandon(uint64_t states) {
    frames_.back().cut = true;
    while (frames_.size() > 1 && frames_.back().limit < states) {
      frames_.back().cut = true;
      PopFrame();
    }
  }

  Position position_;
  Limits limits_;
  uint64_t capPerPile_;
  SeenTable seen_;
  LostRanges lost_;
  std::vector<Candidate> moves_;
  std::vector<Frame> frames_;
  uint64_t steps_ = 0;
  uint64_t cap_ = 0;
  uint64_t pauseAt_ = kUnlimited;
  uint32_t pass_ = 0;
  // Numbers start at 1, so that a new entry's 0 is never this pass's nor a proven one.
  uint32_t counter_ = 1;
  uint32_t passStart_ = 1;
};

// A depth-first line wanders; this one jumps, from each position of the line, to the latest
// later position of the line that one move reaches. Keys here keep the columns' order, since the
// rest of the line names columns.
std::vector<Move> Shorten(const Position& start, const std::vector<Move>& line) {
  // Each position's key with its place on the line, sorted so that the latest place of a key
  // is the last of its equals.
  std::vector<std::pair<Key, size_t>> at;
  at.reserve(line.size() + 1);
  Position p = start;
  at.emplace_back(PositionKey(p, false), 0);
  for (size_t i = 0; i < line.size(); ++i) {
    Apply(p, line[i]);
    at.emplace_back(PositionKey(p, false), i + 1);
  }
  std::sort(at.begin(), at.end(), [](const auto& x, const auto& y) {
    return x.first < y.first || (!(y.first < x.first) && x.second < y.second);
  });
  const auto latest = [&](const Key& key) -> size_t {
    auto it = std::upper_bound(at.begin(), at.end(), key, [](const Key& k, const auto& e) { return k < e.first; });
    if (it == at.begin()) return 0;
    --it;
    return it->first.a == key.a && it->first.b == key.b ? it->second : 0;
  };
  std::vector<Move> shorter;
  std::vector<Candidate> moves;
  p = start;
  for (size_t i = 0; i < line.size();) {
    size_t best = i + 1;
    Move chosen = line[i];
    moves.clear();
    GenerateMoves(p, nullptr, moves);
    for (const Candidate& c : moves) {
      const Undo undo = Apply(p, c.move);
      const size_t reached = latest(PositionKey(p, false));
      TakeBack(p, undo);
      if (reached > best) {
        best = reached;
        chosen = c.move;
      }
    }
    Apply(p, chosen);
    shorter.push_back(chosen);
    i = best;
  }
  return shorter;
}

// A table packed for the guided pass: the columns' cards one after another, and their counts.
struct Packed {
  std::array<CardValue, kMaxCards> cards{};
  std::array<uint8_t, kColumns> count{};
  std::array<uint8_t, kColumns> faceDown{};
  std::array<uint8_t, kColumns> movable{};
  uint8_t dealt = 0;
  uint8_t completed = 0;
};

Packed Pack(const Position& p) {
  Packed packed;
  int at = 0;
  for (int i = 0; i < kColumns; ++i) {
    const Column& c = p.columns[i];
    std::copy(c.cards.begin(), c.cards.begin() + c.count, packed.cards.begin() + at);
    at += c.count;
    packed.count[i] = c.count;
    packed.faceDown[i] = c.faceDown;
    packed.movable[i] = c.movable;
  }
  packed.dealt = static_cast<uint8_t>(p.dealt);
  packed.completed = static_cast<uint8_t>(p.completed);
  return packed;
}

// Lays `packed` out on `p`, whose stock is the start's.
void Unpack(const Packed& packed, Position& p) {
  int at = 0;
  for (int i = 0; i < kColumns; ++i) {
    Column& c = p.columns[i];
    std::copy(packed.cards.begin() + at, packed.cards.begin() + at + packed.count[i], c.cards.begin());
    at += packed.count[i];
    c.count = packed.count[i];
    c.faceDown = packed.faceDown[i];
    c.movable = packed.movable[i];
  }
  p.dealt = packed.dealt;
  p.completed = packed.completed;
}

// How promising a column looks: cards turned up, a long movable run, cards resting on their own
// suit's next rank, an empty column; a card on one that is not a rank above it is a burden, the
// more so over cards still face down, which it keeps from being turned up.
int ColumnWorth(const Column& c) {
  if (c.Empty()) return 30;
  int worth = 2 * c.movable * c.movable - 40 * c.faceDown;
  for (int i = c.faceDown + 1; i < c.count; ++i) {
    const CardValue below = c.cards[i - 1];
    const CardValue upper = c.cards[i];
    if (Continues(upper, below))
      worth += 60;
    else if (RankOf(upper) + 1 == RankOf(below))
      worth += 4;
    else
      worth -= c.faceDown > 0 ? 16 : 6;
  }
  return worth;
}

using ColumnWorths = std::array<int, kColumns>;

int Worth(const ColumnWorths& worths, int completed) {
  int worth = 1000 * completed;
  for (const int w : worths) worth += w;
  return worth;
}

// A beam search for a quick win: from the best-looking positions of one step it enters every
// new position one move away and keeps the best of them for the next step; before each stock
// deal but the last it takes a fixed number of steps, then deals from the best of all the
// positions it kept since the previous deal. It skips most of the table, so it proves nothing:
// it answers a line or gives up, and what it entered counts against the budget.
class GuidedPass {
 public:
  GuidedPass(const Position& start, const Limits& limits, const SearchPlan& plan, uint32_t width)
      : work_(start), limits_(limits), plan_(plan), width_(width) {}

  // Enters at most `share` positions.
  bool Run(Result& result, uint64_t share) {
    end_ = std::min(limits_.maxStates, result.states + share);
    bool added = false;
    seen_.Find(PositionKey(work_), added);
    AddNode(kNone, Move::Deal());
    std::vector<uint32_t> stage{0};
    for (;;) {
      std::vector<uint32_t> kept = stage;
      const bool lastStage = work_.PilesLeft() == 0;
      std::vector<uint32_t> beam = stage;
      const uint32_t steps = lastStage ? plan_.beamLastSteps : plan_.beamSteps;
      for (uint32_t step = 0; !beam.empty() && (steps == 0 || step < steps); ++step) {
        if (limits_.cancel && limits_.cancel->load(std::memory_order_relaxed)) return false;
        for (const uint32_t index : beam) {
          Load(index);
          moves_.clear();
          GenerateMoves(work_, nullptr, moves_);
          for (const Candidate& c : moves_)
            if (c.move.kind == Move::Kind::Play && !Enter(index, c.move, result)) return Found();
        }
        beam = Best();
        // After the last deal only the step in hand is expanded again; before it, the whole
        // stage's positions are kept to deal from.
        if (lastStage && !beam.empty()) ForgetTablesBefore(beam.front());
        if (!lastStage) kept.insert(kept.end(), beam.begin(), beam.end());
        if (Found() || Spent(result)) return Found();
      }
      if (lastStage) {
        diedOut_ = beam.empty();
        return false;
      }
      for (const uint32_t index : kept) {
        Load(index);
        if (!Enter(index, Move::Deal(), result)) return Found();
      }
      stage = Best();
      if (stage.empty()) {
        diedOut_ = true;
        return false;
      }
      ForgetTablesBefore(stage.front());
      Unpack(TableOf(stage.front()), work_);
    }
  }

  // Whether the width left out any position: if not, a wider pass would go the same way.
  bool Narrowed() const { return narrowed_; }
  // Whether every line it kept came to a table that can never be won, or to nothing new.
  bool DiedOut() const { return diedOut_; }

  // The line to the win found, from the start.
  std::vector<Move> Line() const {
    std::vector<Move> line;
    for (uint32_t i = won_; nodes_[i].parent != kNone; i = nodes_[i].parent) line.push_back(nodes_[i].move);
    std::reverse(line.begin(), line.end());
    return line;
  }

 private:
  // How a position was reached; the table itself is kept only while it may be expanded.
  struct Node {
    uint32_t parent = kNone;
    Move move;
  };
  // A new position one move from a node, kept small: most are never kept.
  struct Step {
    uint32_t parent = kNone;
    Move move;
    int worth = 0;
  };

  bool Found() const { return won_ != kNone; }

  // A node for the table on work_.
  uint32_t AddNode(uint32_t parent, const Move& move) {
    nodes_.push_back({parent, move});
    tables_.push_back(Pack(work_));
    return static_cast<uint32_t>(nodes_.size() - 1);
  }
  const Packed& TableOf(uint32_t index) const { return tables_[index - firstTable_]; }
  // Nodes before `index` will not be expanded again.
  void ForgetTablesBefore(uint32_t index) {
    tables_.erase(tables_.begin(), tables_.begin() + (index - firstTable_));
    firstTable_ = index;
  }
  bool Spent(const Result& result) const { return result.states >= end_; }

  // Lays the node out on work_, with its columns' keys and worths.
  void Load(uint32_t index) {
    Unpack(TableOf(index), work_);
    keys_ = KeysOf(work_);
    for (int i = 0; i < kColumns; ++i) worths_[i] = ColumnWorth(work_.columns[i]);
  }

  // Tries `move` from the node `from` laid out on work_; a new position becomes a candidate.
  // Answers false to stop: a win (won_ set) or the budget spent.
  bool Enter(uint32_t from, const Move& move, Result& result) {
    const Undo undo = Apply(work_, move);
    ColumnKeys keys = keys_;
    ColumnWorths worths = worths_;
    if (move.kind == Move::Kind::Deal) {
      keys = KeysOf(work_);
      for (int i = 0; i < kColumns; ++i) worths[i] = ColumnWorth(work_.columns[i]);
    } else {
      for (const int i : {int{move.from}, int{move.to}}) {
        keys[i] = ColumnKey(work_.columns[i]);
        worths[i] = ColumnWorth(work_.columns[i]);
      }
    }
    bool added = false;
    seen_.Find(CombineKeys(keys, work_.dealt, work_.PilesLeft() > 0), added);
    if (added) {
      ++result.states;
      // A table that can never be won would only take the place of one that might.
      if (!Hopeless(work_)) candidates_.push_back({from, move, Worth(worths, work_.completed)});
      if (work_.Won()) {
        won_ = static_cast<uint32_t>(nodes_.size());
        nodes_.push_back({from, move});
      }
    }
    TakeBack(work_, undo);
    return !Found() && !Spent(result);
  }

  // Keeps the best candidates as nodes and answers their numbers, the best first.
  std::vector<uint32_t> Best() {
    const size_t keep = std::min<size_t>(candidates_.size(), width_);
    narrowed_ = narrowed_ || keep < candidates_.size();
    std::stable_sort(candidates_.begin(), candidates_.end(),
                     [](const Step& x, const Step& y) { return x.worth > y.worth; });
    std::vector<uint32_t> best;
    for (size_t i = 0; i < keep; ++i) {
      const Step& step = candidates_[i];
      Unpack(TableOf(step.parent), work_);
      Apply(work_, step.move);
      best.push_back(AddNode(step.parent, step.move));
    }
    candidates_.clear();
    return best;
  }

  Position work_;
  Limits limits_;
  SearchPlan plan_;
  SeenTable seen_;
  std::vector<Node> nodes_;
  // The tables of nodes `firstTable_` on.
  std::vector<Packed> tables_;
  uint32_t firstTable_ = 0;
  std::vector<Step> candidates_;
  std::vector<Candidate> moves_;
  ColumnKeys keys_{};
  ColumnWorths worths_{};
  uint32_t width_ = 0;
  bool narrowed_ = false;
  bool diedOut_ = false;
  uint64_t end_ = 0;
  uint32_t won_ = kNone;
};

Verdict VerdictOf(PassEnd end) {
  return end == PassEnd::Won ? Verdict::Winnable : end == PassEnd::Lost ? Verdict::Lost : Verdict::Unknown;
}

// Capped passes while the widest cap stays well inside the budget left, then one without. They
// can stop at a count of positions and go on later from where they stood.
class DepthFirst {
 public:
  DepthFirst(const Position& start, const Limits& limits, const SearchPlan& plan)
      : search_(start, limits, plan.capPerPile), piles_(start.PilesLeft()), limits_(limits), plan_(plan),
        cap_(std::max<uint64_t>(plan.firstCap, 1)) {}

  // Searches until the verdict is settled (answering true, `result` holding it), or until
  // `result` has counted `pauseAt` positions.
  bool Advance(Result& result, uint64_t pauseAt) {
    search_.PauseAt(pauseAt);
    for (;;) {
      const PassEnd end = search_.InPass() ? search_.Resume(result) : Begin(result);
      if (end == PassEnd::Paused) return false;
      if (end != PassEnd::Cut) {
        result.verdict = VerdictOf(end);
        result.cancelled = end == PassEnd::Cancelled;
        if (end != PassEnd::Won) result.line.clear();
        return true;
      }
      search_.Reset();
      // Past the budget a cap only means "uncapped" the next time round; this keeps it from wrapping.
      cap_ = std::min(cap_ * plan_.capGrowth, std::max<uint64_t>(limits_.maxStates, 1));
    }
  }

 private:
  PassEnd Begin(Result& result) {
    uint64_t widest = cap_;
    for (int i = 0; i < piles_; ++i) widest *= plan_.capPerPile;
    const uint64_t left = limits_.maxStates - std::min(result.states, limits_.maxStates);
    const bool last = piles_ == 0 || (plan_.lastPassFactor > 0 && widest * plan_.lastPassFactor >= left);
    return search_.Pass(last ? 0 : cap_, result);
  }

  Search search_;
  int piles_;
  Limits limits_;
  SearchPlan plan_;
  uint64_t cap_;
};

bool Cancelled(const Limits& limits) { return limits.cancel && limits.cancel->load(std::memory_order_relaxed); }

int SuitsIn(const Position& p) {
  unsigned seen = 0;
  for (const Column& c : p.columns)
    for (int i = 0; i < c.count; ++i) seen |= 1u << SuitOf(c.cards[i]);
  for (const auto& pile : p.stock)
    for (const CardValue v : pile) seen |= 1u << SuitOf(v);
  return std::popcount(seen);
}

// A short depth-first search settles easy tables at once. Then guided passes, each wider than
// the one before, look for a win, and after each the depth-first passes go on for as many
// positions as it took, so that proofs of loss are not starved; once the guided passes have had
// their share, or have died out often enough on a table of few suits, the depth-first ones get
// the rest. Only they answer "lost".
Result SearchAll(const Position& start, const Limits& limits, const SearchPlan& plan) {
  Result result;
  DepthFirst depthFirst(start, limits, plan);
  const bool guided = plan.beamWidth > 0 && plan.beamStates > 0;
  if (guided && depthFirst.Advance(result, std::min(plan.probeStates, limits.maxStates))) return result;
  const bool mayGiveUp = plan.giveUpAfterDiedOut > 0 && SuitsIn(start) <= plan.giveUpUpToSuits;
  uint64_t spent = 0;
  uint32_t diedOut = 0;
  for (uint64_t width = plan.beamWidth; guided && width > 0 && spent < plan.beamStates;
       width *= std::max<uint64_t>(plan.beamGrowth, 2)) {
    const uint64_t before = result.states;
    bool narrowed = false;
    {
      // The pass and what it holds are freed before the depth-first passes go on.
      GuidedPass pass(start, limits, plan, static_cast<uint32_t>(std::min<uint64_t>(width, UINT32_MAX)));
      if (pass.Run(result, plan.beamStates - spent)) {
        result.verdict = Verdict::Winnable;
        result.line = pass.Line();
        return result;
      }
      narrowed = pass.Narrowed();
      diedOut = pass.DiedOut() ? diedOut + 1 : 0;
    }
    if (Cancelled(limits)) {
      result.cancelled = true;
      return result;
    }
    const uint64_t took = result.states - before;
    spent += took;
    if (depthFirst.Advance(result, result.states + took * plan.depthShare)) return result;
    // A width that left nothing out went where any wider one would.
    if (!narrowed || (mayGiveUp && diedOut >= plan.giveUpAfterDiedOut)) break;
  }
  depthFirst.Advance(result, kUnlimited);
  return result;
}

}  // namespace

Result SolveWith(const Position& start, const Limits& limits, const SearchPlan& plan) {
  if (!IsWellFormed(start)) return {};
  if (start.Won()) return {Verdict::Winnable, {}, 0, false};
  try {
    Result result = SearchAll(start, limits, plan);
    if (result.verdict == Verdict::Winnable) result.line = Shorten(start, result.line);
    return result;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

Result Solve(const Position& start, const Limits& limits) {
  return SolveWith(start, limits, SearchPlan{});
}

}  // namespace solver
