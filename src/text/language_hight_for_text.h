#pragma once
// A language binding that also fits its node's height to the text: the width stays, the height
// becomes the text's preferred height.
#include "text/language_text.h"

class LanguageHightForText : public LanguageText {
 public:
  using LanguageText::LanguageText;
  // Shows the text, then sizes the node.
  void OnLanguageChange() override;
  // The node keeps its width; its height becomes the widget's preferred height.
  void SetSize();
};
