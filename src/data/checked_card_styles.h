#pragma once
// The player's card back as the cards can draw it. A stored back that the catalogue does not
// have (an index written by hand or by a damaged store, or the player's own back when its
// picture could not be read) draws back 0, the way an unknown table background shows
// background 0; each refused value is logged once, not once per card.
#include <functional>
#include <optional>
#include <utility>

#include "data/card_style_settings.h"

class CheckedCardStyles final : public CardStyleSettings {
 public:
  // `stored` answers the stored choices and `backCount` the number of backs the catalogue has
  // now; both must outlive this object.
  CheckedCardStyles(const CardStyleSettings& stored, std::function<int()> backCount)
      : stored_(stored), backCount_(std::move(backCount)) {}

  // The face style as stored: the catalogue itself draws any unknown style as style 1.
  int SettingCardFront() const override { return stored_.SettingCardFront(); }
  // The stored back when the catalogue has it, else 0.
  int SettingCardBack() const override;

 private:
  const CardStyleSettings& stored_;
  std::function<int()> backCount_;
  // The last refused value, already logged.
  mutable std::optional<int> refused_;
};
