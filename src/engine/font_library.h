#pragma once
// Finds, through fontconfig, a font file that covers a language, and keeps opened TTF fonts by
// (file, size, bold). One library per process run, owned by the app; Text reaches it through
// FontLibrary::Current().
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>

namespace eng {

class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  static FontLibrary* Current();

  // Path of the best sans-serif font for the language code ("" for the default); empty if none.
  std::string FileFor(const std::string& language, bool bold);
  // Opened font, cached; null (logged once) when it cannot be opened.
  TTF_Font* Get(const std::string& language, int size, bool bold);

 private:
  std::map<std::pair<std::string, bool>, std::string> files_;
  std::map<std::tuple<std::string, int, bool>, TTF_Font*> fonts_;
  bool ttf_ready_ = false;
};

}  // namespace eng
