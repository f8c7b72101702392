/*
 * Forwards the controller's language calls to the language manager through a handle that is looked
 * up afresh in each call. With the manager gone, the strings come back empty, the data counts as
 * present and nothing counts as given up. The detector exists from InitLoadLanguange on; a check
 * for a language change before that does nothing.
 */
#include "flow/managed_language.h"

#include "text/language_linser_system.h"
#include "text/language_manager.h"

ManagedLanguage::ManagedLanguage(LanguageManager& manager, const SystemLocale& locale)
    : manager_(&manager), locale_(locale) {}

// Defined here because the header only forward-declares the detector's class, and unique_ptr needs
// the complete type to delete it.
ManagedLanguage::~ManagedLanguage() = default;

void ManagedLanguage::InitLoadLanguange() {
  LanguageManager* manager = manager_.Get();
  if (!manager) return;
  languageLinser_System = std::make_unique<LanguageLinser_System>(*manager, locale_);
  languageLinser_System->InitLoadLanguange();
}

bool ManagedLanguage::HaveData() const {
  // Without a manager nothing can arrive; the start-up must not wait for ever.
  const LanguageManager* manager = manager_.Get();
  return !manager || manager->HaveData();
}

bool ManagedLanguage::GaveUp() const {
  const LanguageManager* manager = manager_.Get();
  return manager && manager->GaveUp();
}

void ManagedLanguage::CheakLanguangeChange() {
  if (languageLinser_System) languageLinser_System->CheakLanguangeChange();
}

std::string ManagedLanguage::GetString(std::string_view key) const {
  const LanguageManager* manager = manager_.Get();
  return manager ? manager->GetString(key) : std::string();
}

std::string ManagedLanguage::GetString(int id) const {
  const LanguageManager* manager = manager_.Get();
  return manager ? manager->GetString(id) : std::string();
}
