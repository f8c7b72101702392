#pragma once
// The addresses the game opens outside itself: the privacy policy and the two promoted apps
// (package id and store page). They are settings in the asset folder's "Config/links.json":
//   { "privacyPolicy": "https://…", "promotedApps": [ { "package": "…", "store": "https://…" }, … ],
//     "storePage": "https://…", "supportEmail": "help@…", "regionLookup": "https://…" }
// Only http, https and mailto addresses are taken (the region lookup: http and https); anything
// else is logged and dropped. The game's own store page and the support address are where the
// rating prompt sends the player; the region lookup's address empty turns the lookup off.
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
  std::string storePage;
  std::string supportEmail;
  std::string regionLookup;
};

// Whether an address may be handed to the system's opener: http, https or mailto, no control
// characters.
bool IsOpenableUrl(std::string_view url);

// Parses the links file's text; a malformed file or entry is logged (with `file`) and left out.
AppLinks ParseAppLinks(std::string_view text, std::string_view file);
// Reads "Config/links.json" from the asset folder; a missing file is logged and answers none.
AppLinks ReadAppLinks(const eng::Assets& assets);
