#pragma once
// The language table: which languages the game ships, which one is current, the key-to-text
// table read from that language's file, and the listeners told whenever a table arrives.
// Keys are the game's Chinese source texts; a few texts are reached by an id into `template_`.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "text/json_dictionary.h"
#include "text/my_system_language.h"

namespace eng {
class Assets;
}

// What the scene sets up: the shipped languages, the id-to-key list and the fallback language.
struct LanguageSetup {
  std::vector<MySystemLanguage> languagelist;
  // `template`, the id-to-key list (the name is taken by the language); an empty entry is an
  // unused id.
  std::vector<std::string> template_;
  MySystemLanguage defaultLanguage = MySystemLanguage::English;
};

class LanguageManager : public eng::Trackable {
 public:
  // Reads a file of the read-only asset folder by its path ("/Language/English.json");
  // nullopt when it cannot be read.
  using FileReader = std::function<std::optional<std::string>(const std::string& path)>;

  static constexpr std::string_view FILEPATH = "/Language";

  // Becomes the instance when there is none; the current language starts as the default one.
  LanguageManager(LanguageSetup setup, FileReader reader);
  // Withdraws the instance when it is this manager.
  ~LanguageManager() override;
  LanguageManager(const LanguageManager&) = delete;
  LanguageManager& operator=(const LanguageManager&) = delete;

  // The published manager, or null.
  static LanguageManager* Instance();

  // The path of a language's file: FILEPATH + "/" + its name + ".json".
  static std::string FilePath(MySystemLanguage language);

  // The language whose file was last requested.
  MySystemLanguage CurrentLanguage() const { return currentLanguage; }
  // The language of the table now loaded (the default one while none is).
  MySystemLanguage LoadedLanguage() const { return loadedLanguage; }
  // The font language of the loaded table, for text widgets ("zh-cn").
  std::string_view FontLanguage() const { return FontLanguageCode(loadedLanguage); }
  // A table is loaded.
  bool HaveData() const { return currentLanguaeInfo.has_value(); }
  const std::vector<MySystemLanguage>& Languagelist() const { return setup_.languagelist; }
  MySystemLanguage DefaultLanguage() const { return setup_.defaultLanguage; }

  // A language that is not shipped counts as the default one. Answers false when that is the
  // current language; otherwise makes it current, loads its file and answers true.
  bool UpdateLoadLanguae(MySystemLanguage newl);
  // Loads the current language's file. When no table has been loaded yet and that file fails,
  // the default language's file is loaded instead, so start-up never waits for ever; when that
  // fails too the manager gives up: logged, GaveUp() holds and the give-up listeners are told,
  // so texts show their keys and the start goes on.
  void LoadLanguae();
  // No table is loaded and none could be.
  bool GaveUp() const { return gaveUp_ && !HaveData(); }
  // Called when the manager gives up; skipped once `owner` is gone.
  void AddOnGiveUp(eng::Handle<eng::Trackable> owner, std::function<void()> callback);
  // Reads and parses the file of `l`; on success replaces the table and calls every listener,
  // then the HaveDataDo callbacks. On failure logs why (file and line), keeps the previous table
  // (or none) and calls nobody. Answers whether the table was replaced.
  bool LoadLanguaeInfo(MySystemLanguage l);

  // Appends a listener; listeners are called in registration order whenever a table arrives.
  void AddOnLanguageChange(std::function<void()> callback);
  // The same for a listener that belongs to `owner`: it is skipped and dropped once the owner
  // is gone.
  void AddOnLanguageChange(eng::Handle<eng::Trackable> owner, std::function<void()> callback);
  // Calls every listener.
  void OnLanguageChange();

  // The table's text for the key. A key the loaded file lacks is taken from the default
  // language's file when that has it, logged as "LanguaeManager:not find key " + key + " in "
  // + the file; a key missing there too (or no table) logs "LanguaeManager:not find key " + key
  // as an error and answers the empty text.
  std::string GetString(std::string_view key) const;
  // The text of the key `template_[id]`; an id without a key logs an error and answers the
  // empty text.
  std::string GetString(int id) const;

  // Calls `fun` with the manager once a table is loaded: at once when one is, otherwise as soon
  // as the first one arrives. Called once.
  void HaveDataDo(std::function<void(LanguageManager&)> fun);

 private:
  struct Listener {
    std::function<void()> callback;
    std::optional<eng::Handle<eng::Trackable>> owner;
    bool Gone() const { return owner && !owner->Alive(); }
  };
  void RunHaveDataDo();

  LanguageSetup setup_;
  FileReader reader_;
  std::optional<LanguageTable> currentLanguaeInfo;
  MySystemLanguage currentLanguage;
  MySystemLanguage loadedLanguage;
  std::vector<Listener> onLanguageChange;
  std::vector<std::function<void(LanguageManager&)>> haveDataDo_;
  int notifying_ = 0;  // > 0 while listeners run; gone listeners are swept at 0
  bool gaveUp_ = false;
  std::vector<Listener> onGiveUp_;
  // The default language's table, read on the first key the loaded file lacks (empty when it
  // cannot be read).
  const LanguageTable* DefaultTable() const;
  mutable std::optional<LanguageTable> defaultTable_;
};

// A reader over the asset folder, whose root the paths' leading "/" stands for. `assets` must
// outlive the reader.
LanguageManager::FileReader AssetLanguageReader(const eng::Assets& assets);
