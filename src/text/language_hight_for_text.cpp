/*
 * Measures only after the base class has shown the new text, so the height fits that text.
 */
#include "text/language_hight_for_text.h"

#include "engine/text.h"

void LanguageHightForText::OnLanguageChange() {
  LanguageText::OnLanguageChange();
  SetSize();
}

void LanguageHightForText::SetSize() {
  eng::Text* widget = text();
  if (!widget) return;
  eng::Node& rm = node();
  rm.set_size({rm.size().x, widget->PreferredSize().y});
}
