// A language file as the language manager reads it, and every text of it composed with the
// arguments the game passes ("{0}" a count; "{0}" and "{1}" minutes and seconds): any file is
// read or refused without fault, and a read table answers each of its keys with its text (or,
// for a text too long to draw, the start of it).
#include "harness.h"
#include "text/json_dictionary.h"
#include "text/language_manager.h"
#include "text/my_string.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(fuzz::Text(data, size));
  LanguageSetup setup;
  setup.languagelist = {MySystemLanguage::English};
  setup.defaultLanguage = MySystemLanguage::English;
  LanguageManager manager(setup, [&file](const std::string&) { return std::optional<std::string>(file); });
  manager.LoadLanguae();
  if (!manager.HaveData()) return 0;
  // The manager keeps its table to itself; the dictionary reader lists its entries.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const JsonDictionaryResult read = JsonDictionary::ToDictinary(std::string_view(file).substr(kByteOrderMark.size()));
  for (const auto& [key, value] : read.dictionary) {
    const std::string text = manager.GetString(key);
    // A key that is missing answers the empty text.
    fuzz::Check(text == value || (!text.empty() && value.starts_with(text)), "a key answers another text");
    MyString::AppendFormat(text, -2147483647 - 1);
    MyString::AppendFormat(text, std::string("59"), std::string("07"));
  }
  return 0;
}
