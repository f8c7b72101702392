#pragma once
// A language binding that trims its text: leading spaces go, and so do the last `removeLast`
// characters (a trailing colon the layout does not want, say).
#include <string>
#include <string_view>

#include "text/language_text.h"

class LanguageRemoveText : public LanguageText {
 public:
  LanguageRemoveText(std::string key, int removeLast) : LanguageText(std::move(key)), removeLast(removeLast) {}
  void OnLanguageChange() override;

  // `s` without its leading U+0020 spaces and then without its last `count` characters (code
  // points); empty when fewer are left. A negative count removes nothing.
  static std::string Trimmed(std::string_view s, int count);

 private:
  int removeLast;
};
