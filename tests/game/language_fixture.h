#pragma once
// Language files held in memory for the language tests, with a record of every path read.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/system_locale.h"
#include "text/language_manager.h"

namespace language_testing {

using Entries = std::vector<std::pair<std::string, std::string>>;

// A well-formed file: the byte-order mark, then one {"key","value"} object per line, each
// ended by a line feed.
inline std::string FileText(const Entries& entries) {
  std::string text = "\xEF\xBB\xBF";
  for (const auto& [key, value] : entries) text += R"({"key":")" + key + R"(","value":")" + value + "\"}\n";
  return text;
}

class FakeLanguageFiles {
 public:
  void Put(MySystemLanguage l, const Entries& entries) { PutRaw(l, FileText(entries)); }
  void PutRaw(MySystemLanguage l, std::string content) { files_[LanguageManager::FilePath(l)] = std::move(content); }
  void Remove(MySystemLanguage l) { files_.erase(LanguageManager::FilePath(l)); }
  LanguageManager::FileReader Reader() {
    return [this](const std::string& path) -> std::optional<std::string> {
      reads.push_back(path);
      const auto it = files_.find(path);
      if (it == files_.end()) return std::nullopt;
      return it->second;
    };
  }
  std::vector<std::string> reads;

 private:
  std::map<std::string, std::string> files_;
};

// English and Simplified Chinese shipped, English the default; ids 0 and 1 stand for the keys
// "你好" and "再见".
inline LanguageSetup TwoLanguages() {
  LanguageSetup setup;
  setup.languagelist = {MySystemLanguage::English, MySystemLanguage::ChineseSimplified};
  setup.template_ = {"你好", "再见"};
  setup.defaultLanguage = MySystemLanguage::English;
  return setup;
}

inline void PutTwoLanguages(FakeLanguageFiles& files) {
  files.Put(MySystemLanguage::English, {{"你好", "Hello"}, {"再见", "Goodbye"}});
  files.Put(MySystemLanguage::ChineseSimplified, {{"你好", "你好"}, {"再见", "再见"}});
}

inline std::string PathOf(MySystemLanguage l) { return LanguageManager::FilePath(l); }

}  // namespace language_testing
