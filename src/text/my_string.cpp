#include "text/my_string.h"

#include "engine/log.h"

std::string MyString::Format(std::initializer_list<std::string_view> strings) {
  std::string sb;
  for (std::string_view s : strings) sb.append(s);
  return sb;
}

std::string MyString::Unformatted(std::string_view s, std::string_view why) {
  eng::LogError("MyString: cannot format \"" + std::string(s) + "\": " + std::string(why) + "; shown unformatted");
  return std::string(s);
}
