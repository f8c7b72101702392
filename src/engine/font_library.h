#pragma once
// Finds, through fontconfig, a font face that covers a language, and keeps opened TTF fonts set up
// for that language's script. One library per process run, owned by the app;
// Text reaches it through FontLibrary::Current().
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

namespace eng {

// A face inside a font file; collections (.ttc) hold several, told apart by index.
struct FontFace {
  std::string file;  // empty when no font was found
  int index = 0;
  // The file has no bold weight, so bold is drawn by emboldening the regular face.
  bool synthetic_bold = false;
  bool operator==(const FontFace&) const = default;
};

class FontLibrary {
 public:
  // Uses the system's font configuration, or the given fontconfig file (an app may ship its own
  // fonts). Starts SDL_ttf if it is not running yet.
  explicit FontLibrary(const std::string& fontconfig_file = {});
  // Closes every font it opened before stopping SDL_ttf.
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The most recently constructed library that is still alive; null when there is none.
  static FontLibrary* Current();

  // Best sans-serif face for the language code ("en", "zh-cn", "ja", ...; "" for the system
  // default). Cached. An empty file when no font is installed.
  FontFace FaceFor(const std::string& language, bool bold);
  // Path of FaceFor's file; empty if none.
  std::string FileFor(const std::string& language, bool bold) { return FaceFor(language, bold).file; }
  // Opened font of `size` pixels, shaped for the language, owned by the library; null (logged
  // once per library and font) when none is found or the file cannot be opened. Each face is
  // opened once and shared by every size: the font answered is set to `size` now, so it is good
  // until the next Get of the same face at another size.
  TTF_Font* Get(const std::string& language, int size, bool bold);
  // Faces opened (and kept) so far, one per file, face index, weight and script.
  size_t open_faces() const { return fonts_.size(); }
  // How often a face was set to another size: each time its drawn glyphs are thrown away.
  size_t size_changes() const { return size_changes_; }

 private:
  struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
  };
  struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
  };
  using FontKey = std::tuple<std::string, int, bool, std::string>;  // file, index, bold, script
  struct OpenFont {
    std::unique_ptr<TTF_Font, FontCloser> font;  // null: the open failed
    int size = 0;                                // the size it is set to
  };

  FontFace Match(const std::string& language, bool bold);
  TTF_Font* Open(const FontFace& face, const std::string& language, int size, bool bold);
  void ReportOnce(const std::string& key, const std::string& message);

  std::unique_ptr<FcConfig, ConfigDeleter> config_;
  std::map<std::pair<std::string, bool>, FontFace> faces_;
  std::map<FontKey, OpenFont> fonts_;
  std::set<std::string> reported_;
  bool ttf_ready_ = false;
  size_t size_changes_ = 0;
};

}  // namespace eng
