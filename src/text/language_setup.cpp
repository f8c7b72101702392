/*
 * Builds the setup a LanguageManager is constructed with. Languages outside the list are replaced
 * by the default when requested, and the numbered texts are stored as keys to look up, not as
 * finished texts.
 */
#include "text/language_setup.h"

LanguageSetup ShippedLanguageSetup() {
  LanguageSetup setup;
  // Every language the system language can select has its file.
  using L = MySystemLanguage;
  setup.languagelist = {
      L::Afrikaans, L::Arabic, L::Basque, L::Belarusian, L::Bulgarian, L::Catalan, L::Czech, L::Danish,
      L::Dutch, L::English, L::Estonian, L::Faroese, L::Finnish, L::French, L::German, L::Greek, L::Hebrew,
      L::Hungarian, L::Icelandic, L::Indonesian, L::Italian, L::Japanese, L::Korean, L::Latvian,
      L::Lithuanian, L::Norwegian, L::Polish, L::Portuguese, L::Romanian, L::Russian, L::SerboCroatian,
      L::Slovak, L::Slovenian, L::Spanish, L::Swedish, L::Thai, L::Turkish, L::Ukrainian, L::Vietnamese,
      L::ChineseSimplified, L::Hindi, L::ChineseHK, L::ChineseTW, L::Croatian, L::Malay,
  };
  setup.defaultLanguage = MySystemLanguage::English;
  // The highest id is 70, so there are 71 slots; those not filled below stay empty and count as
  // unused ids.
  setup.template_.resize(kTextWatchVideoForCoins + 1);
  setup.template_[kTextQuitGame] = "确定要退出游戏吗？";
  setup.template_[kTextResetStatistics] = "确定要重置统计数据吗？";
  // The {0} belongs to the key and must match the file's key exactly.
  setup.template_[kTextSpendCoins] = "确定花费{0}金币解锁吗？";
  setup.template_[kTextNotEnoughCoins] = "金币不足";
  setup.template_[kTextWatchVideoForCoins] = "观看视频即可获得{0}金币，要看吗？";
  return setup;
}
