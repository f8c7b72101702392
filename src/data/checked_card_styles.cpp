/*
 * Tests the stored back against the present count on each call, so a changed count takes effect.
 */
#include "data/checked_card_styles.h"

#include <string>

#include "engine/log.h"

int CheckedCardStyles::SettingCardBack() const {
  const int stored = stored_.SettingCardBack();
  // Without a count function the count is 0, and even back 0 is refused.
  const int count = backCount_ ? backCount_() : 0;
  if (stored >= 0 && stored < count) return stored;
  if (refused_ != stored) {
    refused_ = stored;
    eng::LogError("card back " + std::to_string(stored) + " is not one of the " + std::to_string(count) +
                  " backs; the cards show back 0");
  }
  return 0;
}
