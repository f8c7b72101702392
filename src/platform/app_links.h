#pragma once
// The addresses the game opens outside itself: the privacy policy and the two promoted apps
// (package id and store page). They are settings in the asset folder's "Config/links.json":
//   { "privacyPolicy": "https://…", "promotedApps": [ { "package": "…", "store": "https://…" }, … ] }
// Only http, https and mailto addresses are taken; anything else is logged and dropped.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Assets;
}

struct PromotedApp {
  std::string package;
  std::string store;
};

struct AppLinks {
  std::string privacyPolicy;
  std::vector<PromotedApp> promotedApps;
};

// Whether an address may be handed to the system's opener: http, https or mailto, no control
// characters.
bool IsOpenableUrl(std::string_view url);

// Parses the links file's text; a malformed file or entry is logged (with `file`) and left out.
AppLinks ParseAppLinks(std::string_view text, std::string_view file);
// Reads "Config/links.json" from the asset folder; a missing file is logged and answers none.
AppLinks ReadAppLinks(const eng::Assets& assets);
