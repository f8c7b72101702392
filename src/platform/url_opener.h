#pragma once
// Opens an address outside the game: the system browser or mail program on the desktop. A
// headless run opens nothing and logs what it would have opened.
#include <string>

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False (logged) when the address is not openable or the system refused it.
  virtual bool OpenURL(const std::string& url) = 0;
};

class DesktopUrlOpener final : public UrlOpener {
 public:
  bool OpenURL(const std::string& url) override;
};

class LoggingUrlOpener final : public UrlOpener {
 public:
  bool OpenURL(const std::string& url) override;
};
