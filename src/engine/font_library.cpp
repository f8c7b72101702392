/*
 * Turns a language, size and weight into an opened SDL_ttf font. Get normalizes the code, takes a
 * face from FaceFor, which asks fontconfig through Match on first use, and then reuses or opens
 * the font for that face. All sizes of a face share one font object, so a later Get can resize
 * what an earlier one returned. Both found faces and failed lookups are cached for the library's
 * lifetime.
 */
#include "engine/font_library.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/log.h"

namespace eng {
namespace {

// Live libraries in construction order; the last one is Current().
std::vector<FontLibrary*>& LiveLibraries() {
  // Built on first use, so a library constructed during static initialization finds it ready.
  static std::vector<FontLibrary*> live;
  return live;
}

// fontconfig spells language tags in lower case with a hyphen ("zh-cn").
std::string NormalizedLanguage(const std::string& code) {
  std::string out = code;
  // std::tolower is undefined for negative char values, hence the cast. "zh_CN" becomes "zh-cn".
  for (char& c : out) c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// HarfBuzz is not told the script by SDL_ttf, and the default shaper neither joins nor reorders:
// languages whose script needs that get their ISO 15924 tag. Direction is the text's own (see Text).
std::string ScriptFor(const std::string& normalized) {
  static const std::map<std::string, std::string, std::less<>> kScripts = {
      {"ar", "Arab"}, {"fa", "Arab"}, {"ur", "Arab"}, {"he", "Hebr"}, {"yi", "Hebr"},
      {"hi", "Deva"}, {"mr", "Deva"}, {"ne", "Deva"}, {"bn", "Beng"}, {"ta", "Taml"},
      {"th", "Thai"}, {"lo", "Laoo"}, {"km", "Khmr"}, {"my", "Mymr"},
  };
  // Only the primary tag counts: "ar-eg" looks up "ar". Without a hyphen, find answers npos and
  // the whole code is kept.
  const auto it = kScripts.find(normalized.substr(0, normalized.find('-')));
  return it == kScripts.end() ? std::string{} : it->second;
}

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

PatternPtr SansPattern(const std::string& language, bool bold) {
  PatternPtr pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  if (!language.empty()) FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(language.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  // Get sets one opened face to many sizes, so a scalable font is requested.
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  return pattern;
}

bool CoversLanguage(FcPattern* font, const std::string& language) {
  FcLangSet* langs = nullptr;
  // The language set still belongs to the pattern and must not be destroyed here.
  if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch) return false;
  // The same language for another territory counts as covered; only a different language fails.
  return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(language.c_str())) != FcLangDifferentLang;
}

FcConfig* LoadConfig(const std::string& file) {
  if (file.empty()) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) LogError("fonts: cannot load the system font configuration");
    return config;
  }
  FcConfig* config = FcConfigCreate();
  // FcTrue makes a missing file a failure, and fonts are built only after the file has parsed.
  if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) ||
      !FcConfigBuildFonts(config)) {
    LogError("fonts: cannot load the font configuration " + file);
    // No owner holds the configuration yet, so this path must destroy it by hand.
    FcConfigDestroy(config);
    return nullptr;
  }
  return config;
}

}  // namespace

FontLibrary::FontLibrary(const std::string& fontconfig_file) : config_(LoadConfig(fontconfig_file)) {
  // SDL_ttf counts its starts, so each successful TTF_Init here needs the one TTF_Quit in the
  // destructor.
  ttf_ready_ = TTF_Init() == 0;
  if (!ttf_ready_) LogError(std::string("fonts: cannot start SDL_ttf: ") + TTF_GetError());
  LiveLibraries().push_back(this);
}

FontLibrary::~FontLibrary() {
  auto& live = LiveLibraries();
  // Libraries may die in any order; the newest survivor becomes current.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  // Must precede TTF_Quit: left to member destruction, the fonts would close after SDL_ttf had
  // stopped.
  fonts_.clear();
  if (ttf_ready_) TTF_Quit();
}

FontLibrary* FontLibrary::Current() {
  const auto& live = LiveLibraries();
  return live.empty() ? nullptr : live.back();
}

FontFace FontLibrary::FaceFor(const std::string& language, bool bold) {
  const std::string code = NormalizedLanguage(language);
  const auto key = std::make_pair(code, bold);
  if (const auto it = faces_.find(key); it != faces_.end()) return it->second;
  // An empty face is stored too, so a language without a font is matched only once.
  return faces_[key] = Match(code, bold);
}

FontFace FontLibrary::Match(const std::string& language, bool bold) {
  if (!config_) return {};
  PatternPtr pattern = SansPattern(language, bold);
  // FcFontMatch needs a pattern completed by both substitutions, configuration rules first and
  // defaults second.
  FcConfigSubstitute(config_.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(config_.get(), pattern.get(), &result));
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return {};
  FontFace face;
  // The string belongs to the matched pattern, so it is copied before that pattern is released.
  face.file = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &face.index);
  int weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
  // A medium face (100) lies below demibold (180) and gets emboldened; a demibold one is used as
  // it is.
  face.synthetic_bold = bold && weight < FC_WEIGHT_DEMIBOLD;
  // A face that lacks the language is still answered, with a warning, so some text can be drawn.
  if (!language.empty() && !CoversLanguage(match.get(), language))
    ReportOnce("cover:" + language, "fonts: no installed font covers language '" + language + "'; using " + face.file);
  return face;
}

TTF_Font* FontLibrary::Get(const std::string& language, int size, bool bold) {
  if (!ttf_ready_) return nullptr;
  const std::string code = NormalizedLanguage(language);
  const FontFace face = FaceFor(code, bold);
  if (face.file.empty()) {
    ReportOnce("none:" + code, "fonts: no font found for language '" + code + "'");
    return nullptr;
  }
  size = std::max(size, 1);
  // Weight and script are part of the key because both are set on the font object. Regular and
  // synthetic bold from one file must therefore not share it, while "en" and "fr" can.
  FontKey key{face.file, face.index, bold, ScriptFor(code)};
  if (const auto it = fonts_.find(key); it != fonts_.end()) {
    OpenFont& open = it->second;
    if (open.font && open.size != size) {
      // On failure the recorded size stays as it was, so the next Get tries again.
      if (TTF_SetFontSize(open.font.get(), size) != 0) {
        ReportOnce("size:" + face.file + ":" + std::to_string(size),
                   "fonts: cannot set " + face.file + " to " + std::to_string(size) + " px: " + TTF_GetError());
        return nullptr;
      }
      open.size = size;
      ++size_changes_;
    }
    return open.font.get();
  }
  // The entry exists even if opening fails; its null font then answers later calls without
  // touching the file again.
  OpenFont& open = fonts_[key];
  open.font.reset(Open(face, code, size, bold));
  open.size = size;
  return open.font.get();
}

TTF_Font* FontLibrary::Open(const FontFace& face, const std::string& language, int size, bool bold) {
  TTF_Font* font = TTF_OpenFontIndex(face.file.c_str(), size, face.index);
  if (!font) {
    ReportOnce("open:" + face.file, "fonts: cannot open " + face.file + ": " + TTF_GetError());
    return nullptr;
  }
  if (bold && face.synthetic_bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  if (const std::string script = ScriptFor(language); !script.empty()) TTF_SetFontScriptName(font, script.c_str());
  return font;
}

// Per library rather than per run, so every library (and every test) reports its own failures,
// while a text redrawn every frame still logs a missing font only once.
void FontLibrary::ReportOnce(const std::string& key, const std::string& message) {
  // insert reports true only for a new key.
  if (reported_.insert(key).second) LogWarn(message);
}

}  // namespace eng
