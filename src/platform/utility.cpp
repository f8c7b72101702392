/*
 * Builds and opens mail links and compares text without regard to ASCII case. EmailTo gets its
 * link from MailToLink, which checks the address and escapes the other parts with EscapeURL; an
 * empty link means refusal, and the opener is then not called.
 */
#include "platform/utility.h"

#include "engine/log.h"
#include "platform/url_opener.h"

namespace {

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '*';
}

// Works on ASCII only and ignores the locale, so bytes of multi-byte UTF-8 characters pass through
// unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string EscapeURL(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Three output characters per byte is the worst case.
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    // Where char is signed, a byte above 0x7F would be negative and index outside kHex. As
    // unsigned, 0xC3 gives "%C3".
    const auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string MailToLink(std::string_view email, std::string_view subject, std::string_view body) {
  for (const char ch : email) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || ch == '?' || ch == '&' || ch == '#' || ch == ' ') {
      eng::LogError("EmailTo: the support address \"" + std::string(email) + "\" is not a plain address; no mail link");
      return {};
    }
  }
  if (email.empty()) {
    eng::LogError("EmailTo: no support address is set; no mail link");
    return {};
  }
  return "mailto:" + std::string(email) + "?subject=" + EscapeURL(subject) + "&body=" + EscapeURL(body);
}

bool EmailTo(UrlOpener& opener, std::string_view email, std::string_view subject, std::string_view body) {
  const std::string link = MailToLink(email, subject, body);
  return !link.empty() && opener.OpenURL(link);
}

bool StrCompareIgnoreCase(std::string_view s1, std::string_view s2) {
  if (s1.size() != s2.size()) return false;
  for (size_t i = 0; i < s1.size(); ++i)
    if (Lower(s1[i]) != Lower(s2[i])) return false;
  return true;
}
