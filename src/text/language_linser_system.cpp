/*
 * Maps the device locale to a language and passes it to the manager, which replaces unshipped
 * ones, Unknown included, with its default. Start-up and resume differ only when the manager finds
 * the language unchanged.
 */
#include "text/language_linser_system.h"

#include "engine/log.h"
#include "platform/system_locale.h"

LanguageLinser_System::LanguageLinser_System(LanguageManager& manager, const SystemLocale& locale)
    : lm(&manager), locale_(locale) {}

MySystemLanguage LanguageLinser_System::CurrentLanguange() const {
  const std::optional<std::string> code = locale_.GetLanguage();
  if (!code) return MySystemLanguage::Unknown;
  std::optional<std::string> country;
  // The country is asked for only when the code alone maps to Simplified Chinese, where it can
  // select another Chinese variant.
  if (LanguageForCode(*code) == MySystemLanguage::ChineseSimplified) country = locale_.GetCountry();
  return LanguageForLocale(*code, country);
}

void LanguageLinser_System::InitLoadLanguange() {
  LanguageManager* manager = lm.Get();
  if (!manager) {
    eng::LogError("LanguageLinser_System: the language manager is gone");
    return;
  }
  // False means nothing was read because the language was already current, so the load is
  // requested explicitly.
  if (!manager->UpdateLoadLanguae(CurrentLanguange())) manager->LoadLanguae();
}

void LanguageLinser_System::CheakLanguangeChange() {
  LanguageManager* manager = lm.Get();
  if (!manager) {
    eng::LogError("LanguageLinser_System: the language manager is gone");
    return;
  }
  manager->UpdateLoadLanguae(CurrentLanguange());
}
