/*
 * Trims the looked-up text by whole UTF-8 characters before showing it.
 */
#include "text/language_remove_text.h"

#include <algorithm>

#include "text/language_manager.h"

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

void LanguageRemoveText::OnLanguageChange() {
  LanguageManager* manager = Manager();
  if (!manager) return;
  ShowText(Trimmed(manager->GetString(key()), removeLast));
}

std::string LanguageRemoveText::Trimmed(std::string_view s, int count) {
  // For a string of only spaces the search gives npos, which min turns into the full size, leaving
  // it empty.
  s.remove_prefix(std::min(s.find_first_not_of(' '), s.size()));
  for (int i = 0; i < count && !s.empty(); ++i) {
    size_t last = s.size() - 1;
    while (last > 0 && IsContinuationByte(s[last])) --last;
    // Removing one character from "价：" steps from byte 5 back to 3 and keeps "价".
    s = s.substr(0, last);
  }
  return std::string(s);
}
