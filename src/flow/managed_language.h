#pragma once
// The game's language table for the controller: the language manager, with the detector the
// start-up creates for it.
#include <memory>

#include "engine/handle.h"
#include "flow/game_controller_services.h"

class LanguageLinser_System;
class LanguageManager;
class SystemLocale;

class ManagedLanguage final : public GameLanguage {
 public:
  // Both must outlive this object.
  ManagedLanguage(LanguageManager& manager, const SystemLocale& locale);
  ~ManagedLanguage() override;

  // Creates the detector and lets it load the system language.
  void InitLoadLanguange() override;
  bool HaveData() const override;
  bool GaveUp() const override;
  void CheakLanguangeChange() override;
  std::string GetString(std::string_view key) const override;
  std::string GetString(int id) const override;

 private:
  eng::Handle<LanguageManager> manager_;
  const SystemLocale& locale_;
  std::unique_ptr<LanguageLinser_System> languageLinser_System;
};
