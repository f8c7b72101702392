// Saving the game on the table with an action log of 500 records, the commit to the store's
// file included: once after an action (the log and the counters changed) and once on a pause
// that follows it (nothing changed).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <numeric>
#include <string>

#include "data/data_manager.h"
#include "data/saved_game.h"
#include "engine/pref_store.h"

namespace {
namespace fs = std::filesystem;

std::string LogText(int records) {
  std::string text;
  for (int i = 0; i < records; ++i) {
    if (i > 0) text += '\n';
    text += std::to_string(i % 4) + "-" + std::to_string(i % 5 + 1) + " " + std::to_string(i % 6) + " " +
            std::to_string((i + 1) % 6) + " " + std::to_string(i % 2);
  }
  return text;
}

class StoreFolder {
 public:
  StoreFolder() {
    std::string pattern = (fs::temp_directory_path() / "bench-save-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~StoreFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

SavedGame GameInPlay() {
  SavedGame game;
  game.playing = true;
  game.dealOrder.resize(48);
  std::iota(game.dealOrder.begin(), game.dealOrder.end(), 0);
  game.difficulty = 1;
  game.time = 812.4f;
  game.score = 380;
  return game;
}

// Every save follows one more action: the log gains a record (it alternates between 500 and
// 501 records, so the stored text always changes) and the counters move.
void BM_SaveGameAfterAction(benchmark::State& state) {
  StoreFolder folder;
  std::unique_ptr<eng::PrefStore> store = eng::PrefStore::Open(folder.path() / "prefs.db");
  DataManager data(*store);
  const std::string logs[2] = {LogText(500), LogText(501)};
  SavedGame game = GameInPlay();
  for (auto _ : state) {
    ++game.moves;
    game.time += 0.5f;
    game.undoInfo = logs[game.moves % 2];
    data.SaveGame(game);
  }
}
BENCHMARK(BM_SaveGameAfterAction)->Unit(benchmark::kMicrosecond);

void BM_SaveGameUnchanged(benchmark::State& state) {
  StoreFolder folder;
  std::unique_ptr<eng::PrefStore> store = eng::PrefStore::Open(folder.path() / "prefs.db");
  DataManager data(*store);
  SavedGame game = GameInPlay();
  game.undoInfo = LogText(500);
  data.SaveGame(game);
  for (auto _ : state) data.SaveGame(game);
}
BENCHMARK(BM_SaveGameUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
