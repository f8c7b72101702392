#pragma once
// Detects the device language from the system locale and has the language manager load it.
#include "engine/handle.h"
#include "text/language_manager.h"
#include "text/my_system_language.h"

class SystemLocale;

class LanguageLinser_System {
 public:
  // Works for `lm`, reading the locale from `locale`, which must outlive the detector.
  LanguageLinser_System(LanguageManager& lm, const SystemLocale& locale);

  // The system language: the locale's code and, for "zh", its country; Unknown when the system
  // reports no code or one the game does not know.
  MySystemLanguage CurrentLanguange() const;
  // Start-up: loads the detected language, or the manager's current one again when that is
  // unchanged, so each call reads exactly one file.
  void InitLoadLanguange();
  // Resume: loads a file only when the system language now maps to another shipped language.
  void CheakLanguangeChange();

 private:
  eng::Handle<LanguageManager> lm;
  const SystemLocale& locale_;
};
