#include "text/language_setup.h"

LanguageSetup ShippedLanguageSetup() {
  LanguageSetup setup;
  setup.languagelist = {MySystemLanguage::English, MySystemLanguage::ChineseSimplified};
  setup.defaultLanguage = MySystemLanguage::English;
  setup.template_.resize(kTextWatchVideoForCoins + 1);
  setup.template_[kTextQuitGame] = "确定要退出游戏吗？";
  setup.template_[kTextResetStatistics] = "确定要重置统计数据吗？";
  setup.template_[kTextSpendCoins] = "确定花费{0}金币解锁吗？";
  setup.template_[kTextNotEnoughCoins] = "金币不足";
  setup.template_[kTextWatchVideoForCoins] = "观看视频即可获得{0}金币，要看吗？";
  return setup;
}
