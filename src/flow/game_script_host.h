#pragma once
// The scripted mode's view of the running game: pointer gestures on the real input path, the
// controller's keys, window size and pause, deals through the new-game path, screenshots, the
// log since the last look, and the table's state as JSON.
#include <memory>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/node.h"
#include "platform/script_runner.h"

namespace eng {
class App;
}
class GameScene;

class GameScriptHost final : public ScriptHost {
 public:
  // Both must outlive the host.
  GameScriptHost(eng::App& app, GameScene& scene);

  void PointerDown(float x, float y) override;
  void PointerMove(float x, float y) override;
  void PointerUp(float x, float y) override;
  std::optional<std::pair<float, float>> CardCenter(int id) const override;
  std::optional<std::pair<float, float>> ColumnDropPoint(int column) const override;
  std::optional<std::pair<float, float>> ButtonCenter(const std::string& name) const override;
  bool Key(const std::string& name) override;
  bool Text(const std::string& text) override;
  void Resize(int width, int height) override;
  void Pause() override;
  void Resume() override;
  void Quit() override;
  std::optional<std::string> Deal(int difficulty, const std::vector<int>& order) override;
  std::optional<std::string> DealNumber(int difficulty, const std::string& number) override;
  nlohmann::json Solve() override;
  // Once the start-up has dealt its own game: a deal before would be dealt over.
  bool ReadyToDeal() const override;
  bool Screenshot(const std::string& path) override;
  std::vector<std::string> TakeLog() override;
  nlohmann::json State() const override;
  bool AdvanceClock(double seconds) override;
  bool ShowRewardVideo() override;
  // Queues the drop event a window would send, taken at the next frame.
  bool Drop(const std::string& path) override;
  bool DropBusy() const override;
  std::optional<std::string> Celebrate(int index) override;

 private:
  // A point of the widget where a press reaches it, in scene coordinates; none when it is covered.
  std::optional<eng::Vec2> ReachablePoint(eng::Node& button) const;

  eng::App& app_;
  GameScene& scene_;
  int drops_ = 0;
  std::unique_ptr<eng::LogCapture> log_ = std::make_unique<eng::LogCapture>();
  // What the scripted video requests were granted: shared with their callbacks.
  struct VideoCounts {
    int rewards = 0;
    int dismissals = 0;
  };
  std::shared_ptr<VideoCounts> videos_ = std::make_shared<VideoCounts>();
};
