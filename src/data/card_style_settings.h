#pragma once
// The player's chosen card face style and card back, as the cards read them each time they
// change their picture. The preference façade implements it; the null default answers the
// stored defaults (style 0, back 0).

class CardStyleSettings {
 public:
  virtual ~CardStyleSettings() = default;
  virtual int SettingCardFront() const = 0;
  virtual int SettingCardBack() const = 0;
};

class NullCardStyleSettings final : public CardStyleSettings {
 public:
  int SettingCardFront() const override { return 0; }
  int SettingCardBack() const override { return 0; }
};
