/*
 * Drives a GameController inside a ControllerScene whose settings and saved data live in an
 * in-memory PrefStore, then compares the controller's state, the game's counters and the calls its
 * fake sounds, panels, ads and rotation recorded. Settings and stored keys are written before
 * Build, because the start-up may read them. Build leaves the start-up to run over the following
 * frames, while BuildAndPlay carries it on to the Player state. From there a command starts an
 * animated state, and RunUntil steps frames until the named state is reached, so tests wait for
 * Player before sending another command.
 */
#include "flow/game_controller.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <optional>
#include <string>

#include "controller_scene.h"
#include "core/card.h"
#include "engine/log.h"
#include "engine/pref_store.h"
#include "platform/date_time_text.h"

namespace {

using controller_scene::ControllerScene;

// A movable card of the table: the top card of the first column that has one.
Card& MovableCard(Game& game) {
  for (GameHeap& gh : game.GHS())
    if (gh.CanMoveCount() > 0) return *gh.CanMove().back();
  // Reached when no column has a movable run. Top() is dereferenced here, so column 0 must then
  // hold a card.
  return *game.GHS()[0].Top();
}

// The key is only queued on SDL's event queue, so nothing answers it until a frame polls the
// queue; callers run one frame before they check the result.
void PressEscape() {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&e);
}

// While CanPlay is false, a command must leave the state, the move count and the sounds untouched.
// The first three commands are then sent again with CanPlay true, to show that it was the guard
// that stopped them.
TEST(GameControllerTest, PlayCommandsAreRefusedUnlessThePlayerMayAct) {
  auto store = eng::PrefStore::InMemory();
  ControllerScene scene(*store);
  // With tap-to-move off, PushAll would do nothing in any case, so the setting is on to make the
  // CanPlay guard the cause of the refusal.
  scene.Data().SetSettingTapMove(true);
  GameController& c = scene.BuildAndPlay();
  ASSERT_TRUE(c.IsState(GameState::Player));
  Game& game = *scene.game;
  Card& card = MovableCard(game);

  struct Command {
    const char* name;
    std::function<void()> send;
    // Read only for the first three rows, the ones that are sent for real below.
    GameState enters;  // where it goes when accepted and lingers
  };
  const Command commands[] = {
      {"drop", [&] { c.PushRound(card); }, GameState::PushRound},
      {"re-lay", [&] { c.Shinrk(card); }, GameState::Shinrk},
      {"deal from the stock", [&] { c.SendStandby(); }, GameState::SendStandby},
      {"tap-to-move", [&] { c.PushAll(card); }, GameState::PushAll},
      {"magic", [&] { c.UseMagic(); }, GameState::Magic},
      {"undo", [&] { c.Undo(); }, GameState::Undo},
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    game.SetCanPlay(false);
    // The state object itself is compared, so a switch to any other state is caught without naming
    // the state expected.
    const auto* before = c.gameStateMachine()->GetCurrentState();
    command.send();
    EXPECT_EQ(c.gameStateMachine()->GetCurrentState(), before);
    EXPECT_EQ(game.Moves(), 0);
    EXPECT_TRUE(scene.sounds.calls.empty());
    game.SetCanPlay(true);
  }
  // This counts on the order of the table: indices 0 to 2 are the drop, the re-lay and the stock
  // deal. A row inserted among them would be sent here too and would need the right state in
  // enters.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(commands[i].name);
    commands[i].send();
    EXPECT_TRUE(c.IsState(commands[i].enters));
    // The next command is refused unless the table is back at rest, so the animation is played out
    // first.
    ASSERT_TRUE(scene.RunUntil(GameState::Player));
  }
}

TEST(GameControllerTest, TapToMoveFollowsItsSetting) {
  for (const bool tapMove : {false, true}) {
    SCOPED_TRACE(tapMove ? "tap-to-move on" : "tap-to-move off");
    auto store = eng::PrefStore::InMemory();
    ControllerScene scene(*store);
    scene.Data().SetSettingTapMove(tapMove);
    GameController& c = scene.BuildAndPlay();
    // Rules out the other cause of a silent tap: with play allowed, a count of 0 can come only
    // from the setting.
    ASSERT_TRUE(scene.game->CanPlay());
    c.PushAll(MovableCard(*scene.game));
    // An accepted tap either moves the run (card sound) or wobbles it (error sound).
    EXPECT_EQ(scene.sounds.calls.size(), tapMove ? 1u : 0u);
  }
}

TEST(GameControllerTest, BackKeyRules) {
  auto store = eng::PrefStore::InMemory();
  ControllerScene scene(*store);
  GameController& c = scene.Build();

  // During the start-up nothing answers the key.
  PressEscape();
  scene.h.Frames(1);
  ASSERT_TRUE(c.IsState(GameState::Init));
  // The same key by the direct route, past the event queue, to show that the controller itself
  // ignores it during Init.
  c.KeyCommand(DesktopKey::Back);
  EXPECT_TRUE(scene.panels.calls.empty());
  EXPECT_FALSE(scene.ui->WhetherWindowDisplay());

  ASSERT_TRUE(scene.RunUntil(GameState::Player));
  struct Press {
    const char* name;
    // The whole list of panels expected open after the press, so an extra panel fails the test as
    // well.
    std::vector<UIPanelType> panelsAfter;
  };
  const Press presses[] = {
      {"with no panel open the quit question opens", {UIPanelType::confirm}},
      {"with the question on top the key closes it", {}},
  };
  // The rows build on one another: the second press closes the question that the first one opened,
  // so their order matters.
  for (const Press& press : presses) {
    SCOPED_TRACE(press.name);
    PressEscape();
    scene.h.Frames(1);
    EXPECT_EQ(scene.ui->OpenPanels(), press.panelsAfter);
  }
  // Still one entry after two presses, since closing the question opens no other panel.
  EXPECT_EQ(scene.panels.calls, (controller_scene::Calls{"confirm #49"}));
  ASSERT_TRUE(scene.panels.yes);
  // The fake keeps the yes callback after the question has closed, so the answer can still be
  // given here and must quit exactly once.
  scene.panels.yes();
  EXPECT_EQ(scene.quits, 1);

  // An in-house promotion on screen takes the key first, and no question opens.
  scene.ads.localOnScreen = true;
  c.EscapeClick();
  EXPECT_EQ(scene.ads.calls, (controller_scene::Calls{"close local"}));
  EXPECT_FALSE(scene.ui->WhetherWindowDisplay());
}

TEST(GameControllerTest, DesktopKeysGoThroughTheGuards) {
  auto store = eng::PrefStore::InMemory();
  ControllerScene scene(*store);
  GameController& c = scene.BuildAndPlay();
  Game& game = *scene.game;

  struct KeyCase {
    const char* name;
    SDL_Keycode key;
    // Empty for a key that stands for no command, such as X.
    std::optional<DesktopKey> command;
  };
  const KeyCase keys[] = {
      {"N", SDLK_n, DesktopKey::NewGame},  {"R", SDLK_r, DesktopKey::Replay},
      {"Z", SDLK_z, DesktopKey::Undo},     {"Space", SDLK_SPACE, DesktopKey::Deal},
      {"D", SDLK_d, DesktopKey::Deal},     {"Escape", SDLK_ESCAPE, DesktopKey::Back},
      {"F11", SDLK_F11, DesktopKey::FullScreen}, {"X", SDLK_x, std::nullopt},
  };
  for (const KeyCase& k : keys) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(DesktopKeyFor(k.key), k.command);
  }

  // Undo with an empty log does nothing, not even count.
  c.KeyCommand(DesktopKey::Undo);
  EXPECT_TRUE(c.IsState(GameState::Player));
  EXPECT_EQ(game.undoCount(), 0);

  // A deal from the stock, then its undo as one press.
  c.KeyCommand(DesktopKey::Deal);
  EXPECT_TRUE(c.IsState(GameState::SendStandby));
  // Sent in the middle of the deal on purpose: the state must stay SendStandby instead of starting
  // a new game.
  c.KeyCommand(DesktopKey::NewGame);  // the table is not at rest
  EXPECT_TRUE(c.IsState(GameState::SendStandby));
  ASSERT_TRUE(scene.RunUntil(GameState::Player));
  EXPECT_EQ(game.Moves(), 1);
  SDL_KeyboardEvent ctrlZ{};
  ctrlZ.type = SDL_KEYDOWN;
  ctrlZ.keysym.sym = SDLK_z;
  // The table above maps Z without looking at modifiers; this event shows that Z with Ctrl held
  // undoes too when it comes through OnKey.
  ctrlZ.keysym.mod = KMOD_LCTRL;
  c.OnKey(ctrlZ);
  // The undo is counted as soon as it is accepted, before its animation ends. The action log is
  // checked only once the state is Player again.
  EXPECT_EQ(game.undoCount(), 1);
  ASSERT_TRUE(scene.RunUntil(GameState::Player));
  EXPECT_TRUE(game.Actions().empty());

  // With a panel open the play keys wait.
  c.EscapeClick();
  ASSERT_TRUE(scene.ui->WhetherWindowDisplay());
  c.KeyCommand(DesktopKey::Deal);
  EXPECT_TRUE(c.IsState(GameState::Player));
  // Closes the panel opened above; left open, it would hold back the deals that follow.
  c.EscapeClick();

  // Every stock pile dealt: the deal key finds nothing to deal.
  for (size_t pile = 0; pile < game.SHS().size(); ++pile) {
    // One deal uses up one pile. The undo above put the first dealt pile back, so as many deals as
    // there are piles empty the stock.
    c.KeyCommand(DesktopKey::Deal);
    ASSERT_TRUE(scene.RunUntil(GameState::Player));
  }
  ASSERT_EQ(game.GetStandbyHeap(), nullptr);
  const int moves = game.Moves();
  c.KeyCommand(DesktopKey::Deal);
  EXPECT_TRUE(c.IsState(GameState::Player));
  EXPECT_EQ(game.Moves(), moves);

  // A new game at rest: the ad step runs and the deal begins.
  c.KeyCommand(DesktopKey::NewGame);
  EXPECT_TRUE(c.IsState(GameState::InitSendCardState));
  EXPECT_EQ(scene.ads.calls, (controller_scene::Calls{"interstitial"}));
}

TEST(GameControllerTest, NewGamesSkipTheInterstitialRightAfterAWin) {
  auto store = eng::PrefStore::InMemory();
  ControllerScene scene(*store);
  GameController& c = scene.BuildAndPlay();
  const int played = scene.Data().DMMSC();
  // Stands for a win that has just shown its own ad. The next new game must skip the interstitial
  // and clear the flag, so that the replay after it shows one again.
  scene.ads.winShow = true;
  c.NewRandomGame();
  EXPECT_TRUE(scene.ads.calls.empty());
  EXPECT_FALSE(scene.ads.winShow);
  ASSERT_TRUE(scene.RunUntil(GameState::Player));
  c.Replay();
  EXPECT_EQ(scene.ads.calls, (controller_scene::Calls{"interstitial"}));
  // Both the new game and the replay are counted, whether or not an ad was shown: from 7, say, the
  // count goes to 9.
  EXPECT_EQ(scene.Data().DMMSC(), played + 2);
}

TEST(GameControllerTest, LaunchesAreCountedAndTheFirstTimeKept) {
  auto store = eng::PrefStore::InMemory();
  const std::string firstTime = DateTime2Str(ToDateTime(controller_scene::FixedNow()));
  // One store outlives three scenes, so each pass is a new launch that finds what the earlier ones
  // saved.
  for (int launch = 1; launch <= 3; ++launch) {
    SCOPED_TRACE(launch);
    ControllerScene scene(*store);
    GameController& c = scene.Build();
    scene.h.Frames(1);
    EXPECT_EQ(scene.Data().LaunchCount(), launch);
    EXPECT_EQ(scene.Data().LaunchCount_FB(), launch);
    EXPECT_EQ(scene.Data().FirstInTime(), firstTime);
    EXPECT_EQ(c.FirstInTime(), controller_scene::FixedNow());
    EXPECT_EQ(c.FirstInTime_FB(), controller_scene::FixedNow());
    // The clock is fixed, so no time has passed since the first launch and the hour cannot be
    // over.
    EXPECT_FALSE(c.OverSpaceOfTime_1h_FB());
  }
}

TEST(GameControllerTest, AnUnreadableFirstLaunchTimeIsLoggedAndKept) {
  auto store = eng::PrefStore::InMemory();
  {
    ControllerScene scene(*store);
    // Four launches are already on record, so this start is not a first launch that would set the
    // time itself.
    scene.Data().SetLaunchCount(4);
    scene.Data().SetFirstInTime("yesterday");
    // Created before Build so that whatever the start-up logs is captured.
    eng::LogCapture log;
    scene.Build();
    scene.h.Frames(1);
    EXPECT_TRUE(log.Contains("\"yesterday\" is not a date"));
    EXPECT_EQ(scene.Data().FirstInTime(), "yesterday");
  }
}

TEST(GameControllerTest, AStoredFirstLaunchTimeBeyondTheClockOrStillToComeIsRefusedAndKept) {
  using TimePoint = std::chrono::system_clock::time_point;
  // value() throws if the date does not fit the clock, so a mistyped expected date cannot slip
  // through as a refusal.
  const auto at = [](DateTime d) { return ToTimePoint(d).value(); };
  // A system clock that counts nanoseconds in 64 bits reaches about 292 years either side of 1970,
  // from 1677 to 2262. The years 2263, 9999 and 1600 lie outside that and would overflow if
  // converted unchecked.
  struct Case {
    const char* name;
    std::string stored;
    // A time slightly ahead is still taken: 21:05 the same day is 12 hours after now and is kept,
    // while 9 March at 09:05 is 48 hours ahead and is refused.
    std::optional<TimePoint> taken;  // none: refused, and now is taken
  };
  // Now is 7 March 2024, 09:05:00.
  const Case cases[] = {
      {"after the clock's last year", "2263 1 1 0 0 0", std::nullopt},
      {"the last date there is", "9999 12 31 23 59 59", std::nullopt},
      {"before the clock's first year", "1600 1 1 0 0 0", std::nullopt},
      {"two days ahead", "2024 3 9 9 5 0", std::nullopt},
      {"half a day ahead", "2024 3 7 21 5 0", at({2024, 3, 7, 21, 5, 0})},
      {"a year before", "2023 3 7 9 5 0", at({2023, 3, 7, 9, 5, 0})},
  };
  struct Key {
    const char* name;
    // A pointer to the getter lets both stored keys run through the same cases.
    TimePoint (GameController::*read)() const;
  };
  const Key keys[] = {{"FIRST_LANCH_TIME", &GameController::FirstInTime},
                      {"FIRST_LANCH_TIME_V1_1_3", &GameController::FirstInTime_FB}};
  for (const Key& k : keys) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(k.name) + ", " + c.name);
      auto store = eng::PrefStore::InMemory();
      ControllerScene scene(*store);
      scene.SetLaunchesBefore(4);
      // Written under the raw key before Build, so the start-up meets the text exactly as given.
      store->SetString(k.name, c.stored);
      eng::LogCapture log;
      GameController& controller = scene.Build();
      scene.h.Frames(1);
      EXPECT_EQ((controller.*k.read)(), c.taken.value_or(controller_scene::FixedNow()));
      // The stored text must appear in the log when it is refused and must not when it is taken.
      EXPECT_EQ(log.Contains("\"" + c.stored + "\""), !c.taken.has_value());
      // Even a refused time stays in the store as it was; now is used in memory without being
      // written over it.
      EXPECT_EQ(store->GetString(k.name), c.stored);
    }
  }
}

TEST(GameControllerTest, LayoutFollowsTheScreen) {
  struct LayoutCase {
    eng::Vec2 screen;
    bool leftHanded;
    int layout;
    // Picks the formula for the expected scale: GetScale with 0 as its second argument when true,
    // otherwise Scale.
    bool widthMatched;
  };
  // The boundary is taken from both sides: 1920/1280 is exactly 1.5 and 1921/1280 is just above
  // it. The layout numbers follow two choices: 2 is added when the screen is wider than high, and
  // 1 for the left hand. A square screen is not wider than high, so left-handed it gets 1.
  const LayoutCase cases[] = {
      {{1920, 1280}, false, 2, true},   // exactly 3:2
      {{1921, 1280}, false, 2, false},  // wider than 3:2
      {{1280, 1920}, false, 0, false},
      {{1921, 1280}, true, 3, false},
      {{1280, 1280}, true, 1, false},   // not wider than high
  };
  auto store = eng::PrefStore::InMemory();
  ControllerScene scene(*store);
  GameController& c = scene.BuildAndPlay();
  for (const LayoutCase& lc : cases) {
    SCOPED_TRACE(testing::Message() << lc.screen.x << "x" << lc.screen.y << (lc.leftHanded ? " left" : ""));
    // Stored before the size changes, so that the frame run below sees both. No two neighbouring
    // rows share a size, so each row is a real change.
    scene.Data().SetSettingLeftHandMode(lc.leftHanded);
    scene.h.app().scene().SetScreenSize(lc.screen);
    scene.h.Frames(1);
    EXPECT_EQ(c.ScreenSize(), lc.screen);
    EXPECT_EQ(scene.layout->CurrentLayout(), lc.layout);
    const LayoutInfo& info = scene.layout->layoutInfos()[lc.layout];
    const float expected = lc.widthMatched ? info.GetScale(lc.screen, 0) : info.Scale(lc.screen);
    EXPECT_FLOAT_EQ(scene.layout->CurrentScale(), expected);
  }
}

TEST(GameControllerTest, AutoRotateIsReadEverySixthFrame) {
  auto store = eng::PrefStore::InMemory();
  ControllerScene scene(*store);
  scene.BuildAndPlay();
  // Drops the reads made while the game was starting, so that the count covers the 30 frames
  // below: 30 / 6 = 5.
  scene.rotation.readFrames.clear();
  scene.h.Frames(30);
  ASSERT_EQ(scene.rotation.readFrames.size(), 5u);
  for (size_t i = 1; i < scene.rotation.readFrames.size(); ++i)
    EXPECT_EQ(scene.rotation.readFrames[i] - scene.rotation.readFrames[i - 1], 6u);
  scene.rotation.systemAutoRotate = true;
  // Six frames hold one read wherever the cycle stands, so the new value is certain to be noticed.
  scene.h.Frames(6);
  EXPECT_EQ(scene.rotation.calls.back(), "auto on");
}

TEST(GameControllerTest, PauseAndQuitSaveOnlyOnceTheStartUpIsOver) {
  struct SaveCase {
    const char* name;
    bool startUpOver;
    bool quit;  // else pause
  };
  const SaveCase cases[] = {
      {"pause during the start-up", false, false},
      {"quit during the start-up", false, true},
      {"pause while playing", true, false},
      {"quit while playing", true, true},
  };
  for (const SaveCase& sc : cases) {
    SCOPED_TRACE(sc.name);
    auto store = eng::PrefStore::InMemory();
    ControllerScene scene(*store);
    // A game saved by an earlier run that the start-up has not restored yet.
    scene.Data().SaveGame(SavedGame{true, {}, "", 0, 0, 0, 0, 500, 0, 0, std::nullopt});
    GameController& c = scene.Build();
    if (sc.startUpOver) {
      ASSERT_TRUE(scene.RunUntil(GameState::Player));
    } else {
      scene.h.Frames(1);
    }
    // A marker that no real move count equals. A save overwrites it with the game's moves, so
    // finding -1 afterwards proves that nothing was saved.
    store->SetInt("CURRENT_MOVES", -1);
    if (sc.quit) {
      c.OnApplicationQuit();
    } else {
      c.OnApplicationPause(true);
    }
    EXPECT_TRUE(scene.Data().HaveData());
    EXPECT_EQ(store->GetInt("CURRENT_MOVES"), sc.startUpOver ? scene.game->Moves() : -1);
    // The frame rate does not depend on the start-up: a pause drops it to 1, a quit leaves it at
    // 60.
    EXPECT_EQ(scene.h.app().target_frame_rate(), sc.quit ? 60 : 1);
  }
}

}  // namespace
