#pragma once
// The device's locale as the system reports it: the language code and the country code of the
// default locale. On the desktop it is the process locale; a launch option or a test may fix it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A language code in lower case ("fi") and a country code in upper case ("FI"), each absent
// when the system reports none.
struct LocaleCodes {
  std::optional<std::string> language;
  std::optional<std::string> country;
  bool operator==(const LocaleCodes&) const = default;
};

// Reads a locale name as the environment or the --lang option spells it: "fi_FI.UTF-8",
// "zh_TW", "zh-HK", "en", "sr_RS@latin". The language must be two to eight letters and the
// country two letters or three digits; otherwise that part is absent. "C" and "POSIX" name no
// language.
LocaleCodes ParseLocaleName(std::string_view name);

class SystemLocale {
 public:
  virtual ~SystemLocale() = default;
  // The default locale's language code, for example "en"; nullopt when there is none.
  virtual std::optional<std::string> GetLanguage() const = 0;
  // The default locale's country code, for example "US"; nullopt when there is none.
  virtual std::optional<std::string> GetCountry() const = 0;
};

// A locale that answers what it was given, until told otherwise.
class FixedLocale : public SystemLocale {
 public:
  explicit FixedLocale(LocaleCodes codes = {}) : codes_(std::move(codes)) {}
  void Set(LocaleCodes codes) { codes_ = std::move(codes); }
  std::optional<std::string> GetLanguage() const override { return codes_.language; }
  std::optional<std::string> GetCountry() const override { return codes_.country; }

 private:
  LocaleCodes codes_;
};

// The process locale: the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty,
// read again on every call.
class ProcessLocale : public SystemLocale {
 public:
  // Looks an environment variable up; nullopt when it is not set.
  using Environment = std::function<std::optional<std::string>(const char* name)>;
  // Reads the real environment unless given another one.
  explicit ProcessLocale(Environment environment = {});
  std::optional<std::string> GetLanguage() const override { return Read().language; }
  std::optional<std::string> GetCountry() const override { return Read().country; }

 private:
  LocaleCodes Read() const;
  Environment environment_;
};

// The locale the game follows: the override (LaunchOptions::language, "CODE[_COUNTRY]") when it
// is not empty, the process locale otherwise.
// Whether CODE or CODE_COUNTRY names a language the game ships a file for.
bool NamesAShippedLanguage(std::string_view name);

std::unique_ptr<SystemLocale> MakeSystemLocale(std::string_view languageOverride);
