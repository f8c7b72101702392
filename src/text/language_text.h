#pragma once
// Binds the text widget on its node to a language key: shows the key's text in the current
// language, drawn with a font for that language, and refreshes whenever a table arrives.
#include <string>

#include "engine/handle.h"
#include "engine/node.h"
#include "engine/text.h"

class LanguageManager;

class LanguageText : public eng::Behaviour {
 public:
  explicit LanguageText(std::string key = {}) : key_(std::move(key)) {}

  const std::string& key() const { return key_; }
  // Binds another key; shows its text at once when the widget is already bound.
  void SetKey(std::string key);

  // Takes the manager's instance, registers for language changes and, when a table is already
  // loaded, shows the text at once. A node without a text widget or a missing manager is logged.
  void Start() override;
  // Shows the key's text of the current table.
  virtual void OnLanguageChange();

 protected:
  // Finds the widgets the binding writes to; variants find more.
  virtual void FindWidgets();
  // Shows `s` in the widget with the font language of the loaded table.
  void ShowText(std::string s);
  eng::Text* text() const { return text_.Get(); }
  // The manager, taken from the instance when unset; null (logged) when there is none.
  LanguageManager* Manager();

 private:
  std::string key_;
  eng::Handle<eng::Text> text_;
  eng::Handle<LanguageManager> lm_;
  bool bound_ = false;
};
