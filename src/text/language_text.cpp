/*
 * Connects a node's text widget to the language table. Start finds the widget and registers for
 * both outcomes of loading, a table or giving up; either leads to OnLanguageChange, which
 * subclasses override to change what is shown.
 */
#include "text/language_text.h"

#include "engine/log.h"
#include "engine/text.h"
#include "text/language_manager.h"

void LanguageText::SetKey(std::string key) {
  key_ = std::move(key);
  LanguageManager* manager = bound_ ? Manager() : nullptr;
  // Before Start, or while loading is undecided, only the key is stored; Start or a listener shows
  // it later.
  if (manager && (manager->HaveData() || manager->GaveUp())) OnLanguageChange();
}

void LanguageText::Start() {
  FindWidgets();
  LanguageManager* manager = Manager();
  if (!manager) return;
  // Skipped by the manager once this binding is gone.
  manager->AddOnLanguageChange(eng::Handle<eng::Trackable>(this), [this] { OnLanguageChange(); });
  manager->AddOnGiveUp(eng::Handle<eng::Trackable>(this), [this] { OnLanguageChange(); });
  bound_ = true;
  // A table that arrived, or a give-up that happened, before registration triggers no callback, so
  // it is caught up here.
  if (manager->HaveData() || manager->GaveUp()) OnLanguageChange();
}

void LanguageText::OnLanguageChange() {
  LanguageManager* manager = Manager();
  if (!manager) return;
  // With no table at all the key itself is better than a blank widget.
  ShowText(manager->GaveUp() ? key_ : manager->GetString(key_));
}

void LanguageText::FindWidgets() {
  text_ = node().GetComponent<eng::Text>();
  if (!text_) eng::LogError("LanguageText: node \"" + node().name() + "\" has no text widget for key " + key_);
}

void LanguageText::ShowText(std::string s) {
  eng::Text* widget = text_.Get();
  if (!widget) return;
  // The font follows the loaded table, not the requested language, so it matches the text actually
  // shown.
  if (const LanguageManager* manager = lm_.Get()) widget->set_language(std::string(manager->FontLanguage()));
  widget->set_text(std::move(s));
}

LanguageManager* LanguageText::Manager() {
  if (!lm_) lm_ = LanguageManager::Instance();
  if (!lm_) eng::LogOnce(eng::LogLevel::Error, "LanguageText:no-manager", "LanguageText: there is no language manager");
  return lm_.Get();
}
