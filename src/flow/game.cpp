/*
 * Builds the table's scene nodes, runs deals and restores on the model, keeps the action log with
 * its redo list, and reacts to layout changes. The constructor creates and attaches the nodes;
 * Init then registers the layout listeners and loads the stored deal order. Every deal follows one
 * path: clear the table, assign suits for the current difficulty, then lay out initialBrand_, with
 * a restore replaying the log on top. Callbacks handed to the layout and the effects hold a handle
 * to the table, so they do nothing once it is gone.
 */
#include "flow/game.h"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "core/column_layout.h"
#include "core/counters.h"
#include "core/pile_outline.h"
#include "engine/clock.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/particles.h"
#include "engine/scene.h"
#include "engine/tween.h"

namespace {

Game* g_instance = nullptr;

// Cards wait this far above the top edge of the screen until they are dealt.
constexpr int kParkedAboveScreen = 700;
constexpr eng::Vec2 kScorePointSize{64, 64};

// The burst of a completed run's suit at its slot.
eng::ParticleSettings SlotBurst() {
  eng::ParticleSettings s;
  s.count = 24;
  s.lifetime_min = 0.5f;
  s.lifetime_max = 0.9f;
  s.speed_min = 200;
  s.speed_max = 520;
  s.gravity = -900;
  s.end_scale = 0.3f;
  s.spin_min = -240;
  s.spin_max = 240;
  return s;
}

// Picks the given service or the table's own null object, so later code calls its services without
// null checks.
template <typename T>
T& Or(T* given, T& fallback) {
  return given ? *given : fallback;
}

}  // namespace

Game::Game(eng::Node& table, eng::TweenManager& tweens, TableServices services)
    : data_(Or<TableData>(services.data, nullData_)),
      styles_(Or<CardStyleSettings>(services.styles, nullStyles_)),
      sprites_(Or<CardSprites>(services.sprites, nullSprites_)),
      statistics_(Or<GameStatistics>(services.statistics, nullStatistics_)),
      analytics_(Or<GameAnalytics>(services.analytics, nullAnalytics_)),
      topBar_(services.topBar, nullTopBar_),
      bottomBar_(services.bottomBar, nullBottomBar_),
      layout_(Or<AdaptiveLayout>(services.layout, nullLayout_)),
      uiSprites_(Or<UISprites>(services.uiSprites, nullUISprites_)),
      magic_(services.magic ? services.magic : &nullMagic_),
      hints_(services.hints ? services.hints : &nullHints_),
      random_(services.random ? *services.random : eng::Random::Global()),
      tweens_(tweens) {
  // Set before BuildNodes, which creates the table's own column layout only when this is null.
  columnLayout_ = services.columnLayout;
  BuildNodes(table);
  g_instance = this;
}

Game::~Game() {
  // A newer table may already have published itself, in which case its pointer must stay.
  if (g_instance == this) g_instance = nullptr;
}

Game* Game::Instance() { return g_instance; }

void Game::BuildNodes(eng::Node& table) {
  tableNode_ = &table;
  std::array<eng::Node*, TableModel::kColumnCount> columns{};
  for (int i = 0; i < TableModel::kColumnCount; ++i) columns[i] = table.AddChild(fmt::format("GameHeap{}", i));
  for (int i = 0; i < TableModel::kStockCount; ++i) SHS()[i].Attach(table.AddChild(fmt::format("StandbyHeap{}", i)));
  for (int i = 0; i < TableModel::kSlotCount; ++i) CHS()[i].Attach(table.AddChild(fmt::format("CompleteHeap{}", i)));
  // The default column layout is built from slot 0's node, so the slots are attached before this
  // and the columns after it, although the column nodes were created first.
  if (!columnLayout_) {
    ownColumnLayout_ = std::make_unique<TableColumnLayout>(layout_, *CHS()[0].node());
    columnLayout_ = ownColumnLayout_.get();
  }
  for (int i = 0; i < TableModel::kColumnCount; ++i) GHS()[i].Attach(columns[i], &layout_, columnLayout_);
  eng::Node* front = table.AddChild("GameFront");
  gameFront_ = front;
  for (int id = 0; id < TableModel::kCardCount; ++id) {
    eng::Node* node = front->AddChild(fmt::format("Card{}", id));
    node->AddComponent<eng::Image>();
    AllCards()[id].Attach(*node);
  }
  BuildEffects(table);
}

void Game::BuildEffects(eng::Node& table) {
  eng::Node* bursts = table.AddChild("SlotEffects");
  const auto sendPoint = [self = eng::Handle<Game>(this)](int index, eng::Vec3 from) {
    if (Game* game = self.Get()) game->SendPoint(index, from);
  };
  for (int i = 0; i < TableModel::kSlotCount; ++i) {
    SlotEffects effects;
    for (int suit = 0; suit < 4; ++suit) {
      eng::Node* node = bursts->AddChild(fmt::format("CompleteHeap{}Suit{}", i, suit));
      effects.particles[suit] = node->AddComponent<eng::ParticleBurst>(SlotBurst(), random_);
    }
    effects.sprites = &uiSprites_;
    effects.sendPoint = sendPoint;
    CHS()[i].SetEffects(std::move(effects));
  }
  eng::Node* trail = table.AddChild("ScorePoint");
  trail->set_size(kScorePointSize);
  trail->AddComponent<eng::Image>()->set_raycast_target(false);
  trail->SetActive(false);
  trail_ = trail;
  scoreEffect_ = ScoreEffect::Create(table, scoreEffectSettings_, uiSprites_, layout_, layout_.CurrentLayout(),
                                     layoutScale_);
}

void Game::SetScores(int value) {
  scores_ = value;
  topBar_->SetScoreText(value);
}

// The bar gets whole seconds while the fraction stays in times_: 61.9 kept seconds are shown as
// 61, and short frames still add up.
void Game::SetTimesSet(float seconds) {
  times_ = PlayTime(seconds);
  topBar_->SetTimeText(Times(), false);
}

void Game::SetMoves(int value) {
  moves_ = value;
  topBar_->SetMoveText(value);
}

void Game::Init() {
  const eng::Handle<Game> self(this);
  layout_.AddLinser(
      [self](int layout, float) {
        if (Game* game = self.Get()) game->PlacePiles(ComputeTableGeometry(layout, game->ScreenSize()));
      },
      kPlacePilesPriority);
  // Slot 0 gives every card its size. Without its node the cards are initialised with their id
  // alone.
  const eng::Node* slot = CHS()[0].node();
  for (int id = 0; id < TableModel::kCardCount; ++id) {
    if (slot) {
      AllCards()[id].Init(id, CardEnv{tweens_, sprites_, styles_, layout_, *slot, gameFront_.Get()});
    } else {
      AllCards()[id].Init(id);
    }
  }
  layout_.AddLinser(
      [self](int layout, float scale) {
        if (Game* game = self.Get()) game->OnLayoutChange(layout, scale);
      },
      kLayoutChangePriority);
  scoreEffects_ = std::make_shared<ScoreEffectPool>();
  // The template doubles as the pool's first idle effect, so a clone is needed only when it is
  // busy or gone.
  if (ScoreEffect* effect = scoreEffect_.Get()) {
    effect->SetPool(scoreEffects_);
    scoreEffects_->emplace_back(effect);
  }
  // Returning here or below leaves brandKnown_ false, and StoredGameFits then refuses any saved
  // log, because the identity order held by default is not the deal that log was played on.
  if (data_.LaunchCount() <= 1) return;
  const auto stored = data_.GetInitialBrand();
  if (!stored) return;
  if (const auto order = MakeDealOrder(*stored)) {
    initialBrand_ = *order;
    brandKnown_ = true;
  } else {
    eng::LogError("stored deal order refused: it is not each of the 48 card ids once");
  }
}

void Game::NewRandom() {
  data_.SetRealPlayCount(Incremented(data_.RealPlayCount()));
  // Must come before the new difficulty is stored, since an abandoned game is counted as lost at
  // the difficulty it was played at. SetCardsSuit must come after, because it reads the new value.
  ResetGame();
  data_.SetUsedMagicCount(0);
  data_.SetUsedMagicCount4Desktop(0);
  data_.SetGameDifficult(data_.SettingDifficulty());
  SetCardsSuit();
  SetBrandForRandom();
  SetCardsToHeapForInit();
  data_.SaveInitialBrand(initialBrand_);
}

// Unlike NewRandom, this leaves the difficulty and initialBrand_ alone, so the same cards land in
// the same places.
void Game::Replay() {
  data_.SetRealPlayCount(Incremented(data_.RealPlayCount()));
  ResetGame();
  data_.SetUsedMagicCount(0);
  data_.SetUsedMagicCount4Desktop(0);
  SetCardsSuit();
  SetCardsToHeapForInit();
}

bool Game::DataGame() {
  std::optional<ActionLog> stored = ReadUndoInfo(data_.UndoInfoStr());
  if (!stored || !StoredGameFits(*stored)) {
    eng::LogError("saved game refused: a new game is dealt instead");
    return false;
  }
  // ClearGame and not ResetGame: a resumed game must not be counted as lost, and its undo flag has
  // to survive. The log is moved in only afterwards, because clearing empties actions_.
  ClearGame();
  SetCardsSuit();
  actions_ = std::move(*stored);
  return SetCardsToHeapForData();
}

bool Game::StoredGameFits(const ActionLog& actions) const {
  if (!brandKnown_) {
    eng::LogError("saved game refused: no usable stored deal order");
    return false;
  }
  // The trial repeats the steps of the real restore on a separate model: same suits, same
  // difficulty, same deal, then each record in turn. A log that fails halfway therefore spoils
  // only the scratch table.
  TableModel scratch;
  scratch.CopySuits(table_);
  scratch.SetCardsSuit(data_.GameDifficult());
  scratch.SetCardsToHeapForInit(initialBrand_);
  for (size_t i = 0; i < actions.size(); ++i) {
    if (!actions[i]->Redo(scratch)) {
      eng::LogError(fmt::format("saved game refused: record {} \"{}\" does not fit the table", i + 1,
                                actions[i]->ToData()));
      return false;
    }
  }
  return true;
}

void Game::ResetGame() {
  if (playing_) {
    statistics_.AddGameLost(data_.GameDifficult());
    analytics_.OnLoseEvent();
  }
  data_.SetIsUndo(false);
  ClearGame();
}

void Game::ClearGame() {
  actions_.clear();
  redo_.clear();
  bottomBar_->UndoButtonDisable(true);
  SetScores(0);
  SetTimesSet(0);
  SetMoves(0);
  steps_ = 0;
  undoCount_ = 0;
  hintCount_ = 0;
  table_.Clear();
  ParkCards();
}

// Prefers the scene the table stands in, then the active scene; with neither the size is zero, and
// cards park 700 above the origin.
eng::Vec2 Game::ScreenSize() const {
  const eng::Node* table = tableNode_.Get();
  if (const eng::Scene* scene = table ? table->scene() : nullptr) return scene->screen_size();
  if (const eng::Scene* active = eng::Scene::Active()) return active->screen_size();
  return {};
}

void Game::ParkCards() {
  eng::Node* front = gameFront_.Get();
  const int screenHeight = static_cast<int>(ScreenSize().y);
  // Half the height is the top edge, as positions count from the screen's centre. The halving is
  // in whole numbers: a height of 1335 gives 667 + 700 = 1367.
  const eng::Vec3 parked{0, static_cast<float>(screenHeight / 2 + kParkedAboveScreen), 0};
  for (Card& card : AllCards()) {
    // Moves are stopped before the card is placed, or one still running could carry it away from
    // its parked spot.
    card.StopMove();
    card.SetColorGray(false);
    card.FilpAni(false);
    eng::Node* node = card.node();
    if (!node) continue;
    // The parent changes first because the parked position is local to the front layer.
    if (front) node->SetParent(front);
    node->set_local_position(parked);
    node->SetActive(true);
  }
}

void Game::SetCardsSuit() { table_.SetCardsSuit(data_.GameDifficult()); }

void Game::SetBrandForRandom() {
  // The exchange empties nextDealOrder_ as it reads it, so a scripted order serves one deal and
  // the next one is shuffled again.
  initialBrand_ = nextDealOrder_ ? *std::exchange(nextDealOrder_, std::nullopt) : ShuffledDealOrder(random_);
  brandKnown_ = true;
}

void Game::SetCardsToHeapForInit() { table_.SetCardsToHeapForInit(initialBrand_); }

// Stopping at a misfit leaves the earlier records applied to the live table, which is why DataGame
// tries the log on a scratch table first.
bool Game::SetCardsToHeapForData() {
  SetCardsToHeapForInit();
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (!actions_[i]->Redo(table_)) {
      eng::LogError(fmt::format("action log: record {} \"{}\" does not fit the table", i + 1, actions_[i]->ToData()));
      return false;
    }
  }
  return true;
}

void Game::AddAction(std::unique_ptr<IAction> action, bool redone) {
  if (!action) return;
  // With three records undone, redoing one keeps the other two available, while a fresh move drops
  // them all, since they were made on a table that no longer exists.
  if (!redone) redo_.clear();
  // Tested before the append, so the button is switched on only when the log goes from empty to
  // one record.
  if (actions_.empty()) bottomBar_->UndoButtonDisable(false);
  actions_.push_back(std::move(action));
}

std::unique_ptr<IAction> Game::TakeRedo() {
  if (redo_.empty()) return nullptr;
  ReadActionResult read = ReadActionQuietly(redo_.back());
  // Taken off even when it could not be read, so a bad record cannot block the ones beneath it.
  redo_.pop_back();
  return std::move(read.action);
}

// Reads the text form without removing it. An empty answer means either nothing to redo or an
// unreadable record.
std::optional<ActionType> Game::NextRedoType() const {
  if (redo_.empty()) return std::nullopt;
  const ReadActionResult read = ReadActionQuietly(redo_.back());
  if (!read.action) return std::nullopt;
  return read.action->Type();
}

std::unique_ptr<IAction> Game::GetLastAction() {
  if (actions_.empty()) return nullptr;
  std::unique_ptr<IAction> last = std::move(actions_.back());
  actions_.pop_back();
  if (actions_.empty()) bottomBar_->UndoButtonDisable(true);
  return last;
}

// Sizing slot 0 here also settles CardSize(), so this has to run before the cards take their size;
// the listener priorities 98 and 99 keep that order. Piles without a node are skipped.
void Game::PlacePiles(const TableGeometry& geometry) {
  const auto place = [&geometry](eng::Node* node, eng::Vec2 at) {
    if (!node) return;
    node->set_size(geometry.cardSize);
    node->set_local_position({at.x, at.y, 0});
  };
  for (int i = 0; i < TableModel::kColumnCount; ++i) place(GHS()[i].node(), geometry.columns[i]);
  for (int i = 0; i < TableModel::kStockCount; ++i) place(SHS()[i].node(), geometry.stock[i]);
  for (int i = 0; i < TableModel::kSlotCount; ++i) place(CHS()[i].node(), geometry.slots[i]);
  for (GameHeap& gh : GHS())
    if (eng::Node* node = gh.node()) ShowPileOutline(*node, uiSprites_);
  for (CompleteHeap& ch : CHS())
    if (eng::Node* node = ch.node()) ShowPileOutline(*node, uiSprites_);
}

void Game::OnLayoutChange(int layout, float scale) {
  // Stored first, because score effects and the score point's flight use the latest scale.
  layoutScale_ = scale;
  hints_->StopHint();
  // Ending the moves runs their callbacks, which may still change the table, so this comes before
  // the piles are snapped into place.
  tweens_.Complete(Card::kMoveTweenId);
  for (StandbyHeap& sh : SHS())
    if (!sh.IsNull()) sh.MoveToHeap(false, nullptr);
  for (CompleteHeap& ch : CHS()) {
    ch.SetCardFilp(false);
    ch.MoveToHeap(false, nullptr);
  }
  for (GameHeap& gh : GHS()) {
    if (layout <= 1) {
      gh.SetUnMoveShow(nullptr);
      gh.SetCardColor();
    }
    // The column whose group is still shown keeps its colours; in layouts 0 and 1 the group has
    // just been closed, so the column is recoloured here too.
    if (!gh.IsUnMoveShow()) gh.SetUnMoveColor();
    gh.ResetCardPos(nullptr, false);
    gh.SetCardFilp(false);
  }
}

void Game::SendPoint(int index, eng::Vec3 from) {
  eng::Node* trail = trail_.Get();
  // Without a point to fly, the effect plays at once, so a completed run still gets its display.
  if (!trail) {
    PlayScoreEffects(index);
    return;
  }
  trail->SetActive(false);
  // The picture is fetched on the first flight and kept for later ones.
  if (auto* image = trail->GetComponent<eng::Image>(); image && !image->sprite())
    image->set_sprite(uiSprites_.UISprite("spark"));
  trail->SetWorldPosition(from);
  trail->SetActive(true);
  eng::TweenPtr flight =
      tweens_.Move(trail, ScoreEffect::RestPosition(layout_.CurrentLayout(), layoutScale_), kSendPointTime);
  // The flight may outlast the table or the point's node, so both are looked up again through
  // handles on arrival.
  flight->OnComplete([self = eng::Handle<Game>(this), index] {
    Game* game = self.Get();
    if (!game) return;
    if (eng::Node* point = game->trail_.Get()) point->SetActive(false);
    game->PlayScoreEffects(index);
  });
}

void Game::PlayScoreEffects(int index) {
  if (!scoreEffects_) scoreEffects_ = std::make_shared<ScoreEffectPool>();
  ScoreEffect* effect = nullptr;
  // Handles of destroyed effects are dropped on the way. If the last handle is dead and the one
  // before it is alive, both are popped and the live one plays, which takes it out of the idle
  // pool.
  while (!effect && !scoreEffects_->empty()) {
    effect = scoreEffects_->back().Get();
    scoreEffects_->pop_back();
  }
  if (!effect) {
    // A new effect goes beside the template, or under the table node if the template is gone. With
    // neither there is nowhere to show it, and nothing plays.
    const ScoreEffect* model = scoreEffect_.Get();
    eng::Node* parent = model ? model->node().parent() : tableNode_.Get();
    if (!parent) return;
    effect = ScoreEffect::Create(*parent, scoreEffectSettings_, uiSprites_, layout_, layout_.CurrentLayout(),
                                 layoutScale_);
    effect->SetPool(scoreEffects_);
  }
  effect->Play(index);
}
