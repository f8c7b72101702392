#include "flow/game.h"

#include <fmt/format.h>

#include "engine/clock.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace {

Game* g_instance = nullptr;

// Cards wait this far above the top edge of the screen until they are dealt.
constexpr int kParkedAboveScreen = 700;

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
      topBar_(Or<TopBar>(services.topBar, nullTopBar_)),
      bottomBar_(Or<BottomBar>(services.bottomBar, nullBottomBar_)),
      layout_(Or<AdaptiveLayout>(services.layout, nullLayout_)),
      columnLayout_(services.columnLayout),
      random_(services.random ? *services.random : eng::Random::Global()),
      tweens_(tweens) {
  BuildNodes(table);
  g_instance = this;
}

Game::~Game() {
  if (g_instance == this) g_instance = nullptr;
}

Game* Game::Instance() { return g_instance; }

void Game::BuildNodes(eng::Node& table) {
  for (int i = 0; i < TableModel::kColumnCount; ++i)
    GHS()[i].Attach(table.AddChild(fmt::format("GameHeap{}", i)), &layout_, columnLayout_);
  for (int i = 0; i < TableModel::kStockCount; ++i) SHS()[i].Attach(table.AddChild(fmt::format("StandbyHeap{}", i)));
  for (int i = 0; i < TableModel::kSlotCount; ++i) CHS()[i].Attach(table.AddChild(fmt::format("CompleteHeap{}", i)));
  eng::Node* front = table.AddChild("GameFront");
  gameFront_ = front;
  for (int id = 0; id < TableModel::kCardCount; ++id) {
    eng::Node* node = front->AddChild(fmt::format("Card{}", id));
    node->AddComponent<eng::Image>();
    AllCards()[id].Attach(*node);
  }
}

void Game::SetScores(int value) {
  scores_ = value;
  topBar_.SetScoreText(value);
}

void Game::SetTimesSet(float seconds) {
  times_ = seconds;
  topBar_.SetTimeText(Times(), false);
}

void Game::SetMoves(int value) {
  moves_ = value;
  topBar_.SetMoveText(value);
}

void Game::Init() {
  const eng::Node* slot = CHS()[0].node();
  for (int id = 0; id < TableModel::kCardCount; ++id) {
    if (slot) {
      AllCards()[id].Init(id, CardEnv{tweens_, sprites_, styles_, layout_, *slot});
    } else {
      AllCards()[id].Init(id);
    }
  }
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
  data_.SetRealPlayCount(data_.RealPlayCount() + 1);
  ResetGame();
  data_.SetUsedMagicCount(0);
  data_.SetUsedMagicCount4Desktop(0);
  data_.SetGameDifficult(data_.SettingDifficulty());
  SetCardsSuit();
  SetBrandForRandom();
  SetCardsToHeapForInit();
  data_.SaveInitialBrand(initialBrand_);
}

void Game::Replay() {
  data_.SetRealPlayCount(data_.RealPlayCount() + 1);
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
  ResetGame();
  SetCardsSuit();
  actions_ = std::move(*stored);
  return SetCardsToHeapForData();
}

bool Game::StoredGameFits(const ActionLog& actions) const {
  if (!brandKnown_) {
    eng::LogError("saved game refused: no stored deal order");
    return false;
  }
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
  actions_.clear();
  bottomBar_.UndoButtonDisable(true);
  data_.SetIsUndo(false);
  SetScores(0);
  SetTimesSet(0);
  SetMoves(0);
  steps_ = 0;
  undoCount_ = 0;
  hintCount_ = 0;
  table_.Clear();
  ParkCards();
}

void Game::ParkCards() {
  eng::Node* front = gameFront_.Get();
  const eng::Node* anyNode = front ? front : CHS()[0].node();
  const eng::Scene* scene = anyNode ? anyNode->scene() : nullptr;
  const int screenHeight = scene ? static_cast<int>(scene->screen_size().y) : 0;
  const eng::Vec3 parked{0, static_cast<float>(screenHeight / 2 + kParkedAboveScreen), 0};
  for (Card& card : AllCards()) {
    card.SetColorGray(false);
    card.FilpAni(false);
    eng::Node* node = card.node();
    if (!node) continue;
    if (front) node->SetParent(front);
    node->set_local_position(parked);
    node->SetActive(true);
  }
}

void Game::SetCardsSuit() { table_.SetCardsSuit(data_.GameDifficult()); }

void Game::SetBrandForRandom() {
  initialBrand_ = ShuffledDealOrder(random_);
  brandKnown_ = true;
}

void Game::SetCardsToHeapForInit() { table_.SetCardsToHeapForInit(initialBrand_); }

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

void Game::AddAction(std::unique_ptr<IAction> action) {
  if (!action) return;
  if (actions_.empty()) bottomBar_.UndoButtonDisable(false);
  actions_.push_back(std::move(action));
}

std::unique_ptr<IAction> Game::GetLastAction() {
  if (actions_.empty()) return nullptr;
  std::unique_ptr<IAction> last = std::move(actions_.back());
  actions_.pop_back();
  if (actions_.empty()) bottomBar_.UndoButtonDisable(true);
  return last;
}
