// Which deals sound: the animated deal of a new game (and of a replay) plays the deal sound once;
// the first launch's instant deal under the tutorial and the quick re-deal of a restored game
// are laid out without it.
#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "flow/game.h"
#include "game_scene_fixture.h"

namespace {

// The deal sound is the one sound on the general player's anonymous channels, each play of it
// taking a channel while it lasts.
size_t DealSoundsSoFar() {
  const AudioManager* manager = AudioManager::Instance();
  return manager ? manager->AnonymousPlayerCount() : 0;
}

TEST(DealSound, OnlyTheAnimatedDealOfANewGameSounds) {
  GameSceneFixture f;
  f.Start();
  EXPECT_TRUE(f.scene->game().Playing());
  EXPECT_EQ(DealSoundsSoFar(), 0u) << "the first launch's deal under the tutorial";
  f.Press("CloseButton");
  f.h.Frames(40);

  f.Restart();
  f.Start();
  EXPECT_TRUE(f.scene->game().Playing());
  EXPECT_EQ(DealSoundsSoFar(), 0u) << "the restored game's re-deal";

  ASSERT_TRUE(f.host->Key("n"));
  f.h.Frames(5);
  EXPECT_EQ(DealSoundsSoFar(), 1u) << "a new game's deal";
}

}  // namespace
