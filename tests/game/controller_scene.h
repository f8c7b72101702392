#pragma once
// A headless game scene for the controller and its states: an app, a preference store handed to
// the data facade, the layout controller, the table, the panel manager and the controller, with
// recording stand-ins for the bars, ads, panels, rotation and sounds.
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/data_manager.h"
#include "engine/pref_store.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "play/play_services.h"
#include "fake_services.h"
#include "flow/game.h"
#include "flow/game_controller.h"
#include "layout/adaptive_controller.h"
#include "layout/layout_profiles.h"
#include "platform/date_time_text.h"
#include "support/harness.h"
#include "ui/ui_manager.h"

namespace controller_scene {

using Calls = std::vector<std::string>;

class RecordingBar final : public BottomBar {
 public:
  void UndoButtonDisable(bool b) override { calls.push_back(b ? "undo off" : "undo on"); }
  void HintButtonDisable(bool b) override { calls.push_back(b ? "hint off" : "hint on"); }
  void ChangeLeftHandMode() override { calls.push_back("left hand"); }
  Calls calls;
};

class FakeAds final : public GameAdPolicy {
 public:
  bool isWinShow() const override { return winShow; }
  void SetWinShow(bool shown) override { winShow = shown; }
  void ShowItAD() override { calls.push_back("interstitial"); }
  bool isShowItAD() const override { return onScreen; }
  bool IsItLocalADShow() const override { return localOnScreen; }
  void CloseItLocalAD() override {
    calls.push_back("close local");
    localOnScreen = false;
  }
  bool winShow = false;
  bool onScreen = false;
  bool localOnScreen = false;
  Calls calls;
};

class FakeRotation final : public ScreenRotation {
 public:
  explicit FakeRotation(eng::App& app) : app_(app) {}
  bool AutoRotateOn() override {
    readFrames.push_back(app_.clock().frame());
    return systemAutoRotate;
  }
  void SetAutoRotation(bool allowed) override { calls.push_back(allowed ? "auto on" : "auto off"); }
  void SetOrientation(int code) override { calls.push_back("orientation " + std::to_string(code)); }
  void ReapplyOrientation() override {}
  void NeverSleep() override {}
  bool systemAutoRotate = false;
  std::vector<uint64_t> readFrames;
  Calls calls;

 private:
  eng::App& app_;
};

class FakePanels final : public ControllerPanels {
 public:
  void PrepareConfirm(std::function<std::string()> text, std::function<void()> onYes) override {
    calls.push_back("confirm " + text());
    yes = std::move(onYes);
  }
  bool TutorialOnLastPage() const override { return tutorialOnLastPage; }
  bool WinContinue() override { return false; }
  bool GetCoinClick() override { return false; }
  void RefreshCoinCount(int) override {}
  void RefreshMagicCount(int) override {}
  bool tutorialOnLastPage = true;
  std::function<void()> yes;
  Calls calls;
};

class RecordingSounds final : public MoveSounds {
 public:
  void PlayFlipCard() override { calls.push_back("flip"); }
  void PlayError() override { calls.push_back("error"); }
  Calls calls;
};

class TemplateSource final : public PanelSource {
 public:
  std::map<UIPanelType, std::string> panels;
  std::shared_ptr<const eng::Template> PanelPfb(UIPanelType t) override {
    auto it = panels.find(t);
    return it == panels.end() ? nullptr : eng::Template::Parse(it->second, std::string(UIPanelTypeName(t)) + ".json");
  }
  std::shared_ptr<const eng::Template> MessagePanel() override { return nullptr; }
};

// A fixed wall clock: 7 March 2024, 09:05:00 local time.
inline std::chrono::system_clock::time_point FixedNow() { return ToTimePoint({2024, 3, 7, 9, 5, 0}).value(); }

// The scene; `Build` adds the controller, whose Start runs in the next frame.
class ControllerScene {
 public:
  explicit ControllerScene(eng::PrefStore& store, int width = 540, int height = 960) : h(width, height) {
    DataManager::UseStore(&store);
    eng::Node& root = h.app().scene().root();
    layout = root.AddChild("Layout")->AddComponent<AdaptiveController>(DefaultLayoutInfos());
    table = root.AddChild("Table");
    game = std::make_unique<Game>(*table, h.app().tweens(),
                                  TableServices{&Data(), &Data(), &sprites, &Data(), nullptr, &topBar, &bar, layout});
    eng::Node* uiRoot = root.AddChild("UI");
    uiRoot->set_anchors({0, 0}, {1, 1});
    uiRoot->set_size_delta({0, 0});
    source.panels[UIPanelType::mask] =
        R"({"name":"BlackMask","anchorMin":[0,0],"anchorMax":[1,1],"size":[0,0],"image":{}})";
    source.panels[UIPanelType::confirm] = R"({"name":"confirm","size":[200,200],"image":{}})";
    UIManagerServices uiServices;
    uiServices.panels = &source;
    ui = std::make_unique<UIManager>(*uiRoot, h.app().tweens(), h.app().tasks(), uiServices);
  }

  ~ControllerScene() {
    if (controllerNode) h.app().scene().root().DestroyChildNow(controllerNode);
    ui.reset();
    game.reset();
    DataManager::UseStore(nullptr);
  }

  DataManager& Data() { return DataManager::Instance(); }

  // As if the app had been started `n` times before, first at the fixed time.
  void SetLaunchesBefore(int n) {
    Data().SetLaunchCount(n);
    Data().SetLaunchCount_FB(n);
    if (n == 0) return;
    Data().SetFirstInTime(DateTime2Str(ToDateTime(FixedNow())));
    Data().SetFirstInTime_FB(DateTime2Str(ToDateTime(FixedNow())));
  }

  // A celebration of two seconds on the engine's tweens that keeps its end callback, so a test can
  // also call it late, as a presentation that outlived the win would.
  struct RecordingWin final : WinPresentation {
    explicit RecordingWin(eng::TweenManager& tweens) : tweens(tweens) {}
    void SetWinPanelHightScore(int) override {}
    eng::TweenPtr PlayAnition(std::function<void()> onComplete) override {
      ++celebrations;
      lastComplete = onComplete;
      eng::SequencePtr s = tweens.NewSequence();
      s->AppendInterval(2.0f);
      s->OnComplete(std::move(onComplete));
      return s;
    }
    void OnWinEvent() override {}
    eng::TweenManager& tweens;
    int celebrations = 0;
    std::function<void()> lastComplete;
  };

  GameController& Build(GameControllerSettings settings = {}) {
    GameControllerServices s;
    s.app = &h.app();
    s.ui = ui.get();
    s.layout = layout;
    s.bottomBar = &bar;
    s.panels = &panels;
    s.ads = &ads;
    s.rotation = &rotation;
    s.now = FixedNow;
    s.homeQuit = [this] { quits++; };
    PlayServices play;
    play.sounds = &sounds;
    play.win = &win;
    controllerNode = h.app().scene().root().AddChild("GameController");
    controller = controllerNode->AddComponent<GameController>(settings, s, play);
    return *controller;
  }

  // Runs frames until the state is current, at most `maxFrames`; answers whether it got there.
  bool RunUntil(GameState state, int maxFrames = 900) {
    for (int i = 0; i < maxFrames; ++i) {
      if (controller->IsState(state)) return true;
      h.Frames(1);
    }
    return controller->IsState(state);
  }

  // Builds the controller and runs until the first game waits for the player.
  GameController& BuildAndPlay() {
    Build();
    RunUntil(GameState::Player);
    return *controller;
  }

  testing_support::Harness h;
  AdaptiveController* layout = nullptr;
  eng::Node* table = nullptr;
  fakes::NamedSprites sprites;
  fakes::RecordingBars topBar;
  RecordingBar bar;
  FakeAds ads;
  FakeRotation rotation{h.app()};
  FakePanels panels;
  RecordingSounds sounds;
  RecordingWin win{h.app().tweens()};
  TemplateSource source;
  std::unique_ptr<Game> game;
  std::unique_ptr<UIManager> ui;
  eng::Node* controllerNode = nullptr;
  GameController* controller = nullptr;
  int quits = 0;
};

}  // namespace controller_scene
