/*
 * Checks that service structs report what was left unset, and that a real scene leaves nothing
 * out. Two tests fill or blank the structs by hand and compare the returned names; the other two
 * build the whole scene through GameSceneFixture, then look at what it logged and at the app's key
 * callback once the scene is gone.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "engine/log.h"
#include "flow/game_controller_services.h"
#include "platform/game_ad_policy.h"
#include "platform/screen_rotation.h"
#include "engine/node.h"
#include "engine/pointer.h"
#include "game/game_scene_fixture.h"
#include "layout/adaptive_layout.h"
#include "play/play_services.h"

namespace {

using Names = std::vector<std::string_view>;

// Every service set, to a null side; the check reads only whether each is set.
struct AllSet {
  NullHintService hints;
  NullMoveSounds sounds;
  NullBottomBar bottomBar;
  NullWinPresentation win;
  NullAdaptiveLayout layout;
  eng::Node root{"Root"};
  // Built from root, so root has to stay declared above it: members are initialized in declaration
  // order.
  eng::Input input{root};

  // The result points into this object, so the AllSet must outlive it.
  PlayServices Services() {
    PlayServices play;
    play.hints = &hints;
    play.sounds = &sounds;
    play.bottomBar = &bottomBar;
    play.win = &win;
    play.layout = &layout;
    play.input = &input;
    return play;
  }
};

}  // namespace

TEST(PlayServicesWiring, UnsetPlayServicesNamesEveryServiceLeftOut) {
  struct Case {
    void (*clear)(PlayServices&);
    Names unset;
  };
  const std::vector<Case> cases = {
      {[](PlayServices&) {}, {}},
      {[](PlayServices& p) { p.hints = nullptr; }, {"hints"}},
      {[](PlayServices& p) { p.sounds = nullptr; }, {"sounds"}},
      {[](PlayServices& p) { p.bottomBar = nullptr; }, {"bottomBar"}},
      {[](PlayServices& p) { p.win = nullptr; }, {"win"}},
      {[](PlayServices& p) { p.layout = nullptr; }, {"layout"}},
      {[](PlayServices& p) { p.input = nullptr; }, {"input"}},
      {[](PlayServices& p) { p = PlayServices{}; }, {"hints", "sounds", "bottomBar", "win", "layout", "input"}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    AllSet set;
    PlayServices play = set.Services();
    cases[i].clear(play);
    // Vector equality pins the order of the names as well as the set.
    EXPECT_EQ(UnsetPlayServices(play), cases[i].unset);
  }
}

TEST(ControllerServicesWiring, UnsetControllerServicesNamesEveryServiceLeftOut) {
  const Names all = {"app", "data", "ui", "layout", "language", "bottomBar", "panels", "audio", "ads", "notification", "rotation"};
  EXPECT_EQ(UnsetControllerServices(GameControllerServices{}), all);
  // Only the set ones drop out.
  DesktopAdPolicy ads;
  DesktopScreenRotation rotation;
  NullGameAudio audio;
  GameControllerServices some;
  some.ads = &ads;
  some.rotation = &rotation;
  some.audio = &audio;
  EXPECT_EQ(UnsetControllerServices(some), (Names{"app", "data", "ui", "layout", "language", "bottomBar", "panels", "notification"}));
}

TEST(GameSceneWiring, TheSceneWiresEveryPlayAndControllerService) {
  // Capturing starts before the fixture is built, because its constructor already opens the scene
  // and a message logged then would be missed.
  eng::LogCapture capture;
  GameSceneFixture scene;
  EXPECT_FALSE(capture.Contains("is not wired"));
}

TEST(GameSceneWiring, TheSceneTakesItsKeyCallbackWithIt) {
  GameSceneFixture fixture;
  ASSERT_TRUE(fixture.h.app().on_key);
  // The host was built on the scene, so it goes first, in the same order as Close().
  fixture.host.reset();
  fixture.scene.reset();
  EXPECT_FALSE(fixture.h.app().on_key);
}
