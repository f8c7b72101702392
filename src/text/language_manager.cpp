/*
 * Loads one language file at a time and serves its texts by key. A request passes through
 * UpdateLoadLanguae and LoadLanguae to LoadLanguaeInfo, which parses the file completely before
 * replacing the table, then notifies listeners and runs the waiting one-time callbacks.
 * currentLanguage is what was requested and loadedLanguage what the table holds; they differ after
 * a failed load that leaves an older table in place. Lookups and fonts therefore follow
 * loadedLanguage.
 */
#include "text/language_manager.h"

#include <algorithm>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/utf8.h"

namespace {

// The first manager constructed while this is null is published; later ones work unpublished and
// do not take over when it is destroyed.
LanguageManager* instance = nullptr;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void LogFileError(const std::string& path, int line, std::string_view why) {
  eng::LogError("LanguageManager: " + path + " line " + std::to_string(line) + ": " + std::string(why) +
                "; the file is not used");
}

// No text widget draws more than this, so a longer translation is cut where it is read, once.
constexpr size_t kMaxTextBytes = eng::Text::kMaxBytes;

void CutLongTexts(const std::string& path, LanguageTable& table) {
  size_t cut = 0;
  for (auto& [key, value] : table) {
    if (value.size() <= kMaxTextBytes) continue;
    // Only the first long text is named in the log; a file with several gets one more line with
    // the total.
    if (cut++ == 0)
      eng::LogWarn("LanguageManager: " + path + ": the text of \"" + std::string(eng::Utf8Prefix(key, 60)) + "\" is " +
                   std::to_string(value.size()) + " bytes long; it is cut to " + std::to_string(kMaxTextBytes));
    value.resize(eng::Utf8Prefix(value, kMaxTextBytes).size());
  }
  if (cut > 1) eng::LogWarn("LanguageManager: " + path + ": " + std::to_string(cut) + " texts in all are cut");
}

// The table of a language file: the byte-order mark, then the dictionary text.
std::optional<LanguageTable> ParseLanguageFile(const std::string& path, std::string_view data) {
  if (!data.starts_with(kByteOrderMark)) {
    LogFileError(path, 1, "the file does not start with the UTF-8 byte-order mark");
    return std::nullopt;
  }
  // The mark holds no line feed, so removing it leaves the line numbers in errors correct.
  JsonDictionaryResult read = JsonDictionary::ToDictinary(data.substr(kByteOrderMark.size()));
  if (!read.ok()) {
    LogFileError(path, read.error->line, read.error->message);
    return std::nullopt;
  }
  if (read.ignoredLine)
    eng::LogWarn("LanguageManager: " + path + " line " + std::to_string(*read.ignoredLine) +
                 ": the last line has no line feed at its end and is ignored");
  CutLongTexts(path, read.dictionary);
  // `read.dictionary` is a member, not a local variable, so without the move the whole table would
  // be copied.
  return std::move(read.dictionary);
}

}  // namespace

// Members are initialised in declaration order, so setup_ must stay declared ahead of the two
// languages that read their start value from it.
LanguageManager::LanguageManager(LanguageSetup setup, FileReader reader)
    : setup_(std::move(setup)),
      reader_(std::move(reader)),
      currentLanguage(setup_.defaultLanguage),
      loadedLanguage(setup_.defaultLanguage) {
  if (!instance) instance = this;
}

LanguageManager::~LanguageManager() {
  if (instance == this) instance = nullptr;
}

LanguageManager* LanguageManager::Instance() { return instance; }

std::string LanguageManager::FilePath(MySystemLanguage language) {
  return std::string(FILEPATH) + "/" + std::string(LanguageName(language)) + ".json";
}

bool LanguageManager::UpdateLoadLanguae(MySystemLanguage newl) {
  const auto& shipped = setup_.languagelist;
  if (std::find(shipped.begin(), shipped.end(), newl) == shipped.end()) newl = setup_.defaultLanguage;
  if (newl == currentLanguage) return false;
  // Set before loading and kept if the load fails, so true means a load was attempted, not that it
  // succeeded.
  currentLanguage = newl;
  LoadLanguae();
  return true;
}

void LanguageManager::LoadLanguae() {
  if (LoadLanguaeInfo(currentLanguage) || HaveData() || currentLanguage == setup_.defaultLanguage) return;
  eng::LogWarn("LanguageManager: no language table yet; falling back to " + std::string(LanguageName(setup_.defaultLanguage)));
  // Reached only without any table. If French was requested and its file fails, English becomes
  // current, so a later request for French counts as a change and tries its file again.
  currentLanguage = setup_.defaultLanguage;
  if (LoadLanguaeInfo(currentLanguage)) return;
  eng::LogError("LanguageManager: no language file could be read; texts show their keys");
  // Must be set before the callbacks run: LanguageText asks GaveUp() in its callback to choose the
  // key over a lookup.
  gaveUp_ = true;
  for (const Listener& l : onGiveUp_)
    if (!l.Gone() && l.callback) l.callback();
}

void LanguageManager::AddOnGiveUp(eng::Handle<eng::Trackable> owner, std::function<void()> callback) {
  // Give-up listeners are swept here, on registration, as the notification loop only skips those
  // whose owner is gone.
  std::erase_if(onGiveUp_, [](const Listener& l) { return l.Gone(); });
  onGiveUp_.push_back({std::move(callback), std::move(owner)});
}

const LanguageTable* LanguageManager::DefaultTable() const {
  if (!defaultTable_) {
    const std::string path = FilePath(setup_.defaultLanguage);
    const std::optional<std::string> data = reader_ ? reader_(path) : std::nullopt;
    std::optional<LanguageTable> table = data ? ParseLanguageFile(path, *data) : std::nullopt;
    // A failed read is stored as an empty table, so an unreadable file is not opened again for
    // each missing key.
    defaultTable_ = table ? std::move(*table) : LanguageTable{};
  }
  return &*defaultTable_;
}
bool LanguageManager::LoadLanguaeInfo(MySystemLanguage l) {
  const std::string path = FilePath(l);
  const std::optional<std::string> data = reader_ ? reader_(path) : std::nullopt;
  if (!data) {
    eng::LogError("LanguageManager: cannot read " + path + "; the previous table stays");
    return false;
  }
  std::optional<LanguageTable> table = ParseLanguageFile(path, *data);
  if (!table) return false;
  // Table and language are both in place before anyone is told, because listeners call GetString
  // and FontLanguage at once.
  currentLanguaeInfo = std::move(table);
  loadedLanguage = l;
  OnLanguageChange();
  RunHaveDataDo();
  return true;
}

void LanguageManager::AddOnLanguageChange(std::function<void()> callback) {
  onLanguageChange.push_back({std::move(callback), std::nullopt});
}

void LanguageManager::AddOnLanguageChange(eng::Handle<eng::Trackable> owner, std::function<void()> callback) {
  onLanguageChange.push_back({std::move(callback), std::move(owner)});
}

void LanguageManager::OnLanguageChange() {
  // Counts nested rounds: a callback may load another language and start a second round inside
  // this one. Only the outermost round erases listeners, since erasing earlier would shift the
  // indices an outer loop still uses.
  ++notifying_;
  // Listeners added meanwhile find the table already there and refresh themselves.
  const size_t count = onLanguageChange.size();
  // Goes by index because a callback may register a listener, and growing the vector would
  // invalidate iterators.
  for (size_t i = 0; i < count; ++i) {
    if (onLanguageChange[i].Gone() || !onLanguageChange[i].callback) continue;
    const std::function<void()> callback = onLanguageChange[i].callback;  // the list may grow meanwhile
    callback();
  }
  if (--notifying_ == 0) std::erase_if(onLanguageChange, [](const Listener& l) { return l.Gone(); });
}

std::string LanguageManager::GetString(std::string_view key) const {
  if (currentLanguaeInfo) {
    const auto it = currentLanguaeInfo->find(key);
    // A key that is present with an empty text counts as found and does not fall back.
    if (it != currentLanguaeInfo->end()) return it->second;
    // A file lacking a key: the default language's text, read once, the first time one is missing.
    if (loadedLanguage != setup_.defaultLanguage) {
      const LanguageTable* fallback = DefaultTable();
      if (const auto found = fallback->find(key); found != fallback->end()) {
        eng::LogError("LanguaeManager:not find key " + std::string(key) + " in " + FilePath(loadedLanguage) +
                      "; the text of " + FilePath(setup_.defaultLanguage) + " is used");
        return found->second;
      }
    }
  }
  eng::LogError("LanguaeManager:not find key " + std::string(key));
  return {};
}

std::string LanguageManager::GetString(int id) const {
  if (id < 0 || static_cast<size_t>(id) >= setup_.template_.size() || setup_.template_[static_cast<size_t>(id)].empty()) {
    eng::LogError("LanguaeManager:no key for text id " + std::to_string(id));
    return {};
  }
  return GetString(setup_.template_[static_cast<size_t>(id)]);
}

void LanguageManager::HaveDataDo(std::function<void(LanguageManager&)> fun) {
  if (!fun) return;
  if (HaveData()) {
    fun(*this);
    return;
  }
  haveDataDo_.push_back(std::move(fun));
}

void LanguageManager::RunHaveDataDo() {
  std::vector<std::function<void(LanguageManager&)>> due;
  // Emptied before the calls, so a callback that triggers another load cannot make the same
  // functions run twice.
  due.swap(haveDataDo_);
  for (auto& fun : due) fun(*this);
}

LanguageManager::FileReader AssetLanguageReader(const eng::Assets& assets) {
  return [&assets](const std::string& path) {
    // Drops one leading slash: "/Language/English.json" is read as "Language/English.json".
    const std::string_view relative = std::string_view(path).substr(path.starts_with('/') ? 1 : 0);
    return assets.ReadText(relative);
  };
}
