/*
 * Checks that a stored card back the catalogue lacks is answered with back 0 while the stored
 * value stays as it was. The first two tests wrap a settings stub whose number can change between
 * calls, and supply the catalogue size through a callback. The last runs the game scene and
 * compares the sprites on face-down cards. Log lines are counted by the text they contain.
 */
#include "data/checked_card_styles.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/image.h"
#include "engine/log.h"
#include "flow/game.h"
#include "game_scene_fixture.h"
#include "res/resouces_manager.h"

namespace {

class StoredStyles final : public CardStyleSettings {
 public:
  int SettingCardFront() const override { return front; }
  int SettingCardBack() const override { return back; }
  int front = 1;
  int back = 0;
};

size_t LinesWith(const eng::LogCapture& log, const std::string& text) {
  size_t n = 0;
  for (const std::string& line : log.lines()) n += line.find(text) != std::string::npos;
  return n;
}

TEST(CheckedCardStyles, ABackTheCatalogueDoesNotHaveDrawsBackZeroAndIsLoggedOnce) {
  struct Case {
    int stored;
    int backs;  // in the catalogue
    int drawn;
  };
  // Valid backs run from 0 to the count less one: 7 of 7 is refused and drawn as 0, while 7 of 8
  // is drawn as 7. With an empty catalogue the answer is still 0.
  const Case cases[] = {{0, 7, 0}, {3, 7, 3}, {6, 7, 6}, {7, 7, 0}, {7, 8, 7}, {99, 7, 0}, {-1, 7, 0}, {2, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("back " + std::to_string(c.stored) + " of " + std::to_string(c.backs));
    StoredStyles stored;
    stored.back = c.stored;
    const CheckedCardStyles styles(stored, [&c] { return c.backs; });
    eng::LogCapture log;
    for (int card = 0; card < 48; ++card) EXPECT_EQ(styles.SettingCardBack(), c.drawn);
    EXPECT_EQ(LinesWith(log, "card back " + std::to_string(c.stored)), c.drawn == c.stored ? 0u : 1u);
    EXPECT_EQ(styles.SettingCardFront(), 1);
  }
}

TEST(CheckedCardStyles, AnotherRefusedBackIsLoggedAgain) {
  StoredStyles stored;
  int backs = 7;
  const CheckedCardStyles styles(stored, [&backs] { return backs; });
  eng::LogCapture log;
  // Two lines name 99 because other backs come between its first and last use; the immediate
  // repeats of 99 and 8 add none.
  const int sequence[] = {99, 99, 8, 8, 2, 99};
  for (const int back : sequence) {
    stored.back = back;
    styles.SettingCardBack();
  }
  EXPECT_EQ(LinesWith(log, "card back 99"), 2u);
  EXPECT_EQ(LinesWith(log, "card back 8"), 1u);
  EXPECT_EQ(LinesWith(log, "card back 2"), 0u);
}

// The shipped scene: a stored back it does not have shows back 0 on every face-down card, as a
// stored background it does not have shows background 0.
TEST(CheckedCardStyles, TheSceneDrawsBackZeroForABackItDoesNotHave) {
  for (const int stored : {99, -1}) {
    SCOPED_TRACE(stored);
    GameSceneFixture s;
    s.Data().SetSettingCardBack(stored);
    s.Restart();
    // Capturing starts after Restart, so the single line expected below has to come from Start or
    // later, however many cards ask for their back.
    eng::LogCapture log;
    s.Start();
    const ResoucesManager* resources = ResoucesManager::Instance();
    ASSERT_NE(resources, nullptr);
    const eng::SpritePtr back = resources->GetCardBack(0);
    ASSERT_NE(back, nullptr);
    int faceDown = 0;
    for (const Card& card : Game::Instance()->AllCards()) {
      if (card.Front()) continue;
      ++faceDown;
      ASSERT_NE(card.image(), nullptr);
      EXPECT_EQ(card.image()->sprite(), back);
    }
    EXPECT_GT(faceDown, 0);
    EXPECT_EQ(LinesWith(log, "card back"), 1u);
    EXPECT_EQ(s.Data().SettingCardBack(), stored) << "the stored choice is the player's; it stays";
  }
}

}  // namespace
