/*
 * Turns a JSON settings text into the addresses the game may open, judging each field by itself so
 * that one bad entry doesn't cost the others. ReadAppLinks loads the text and ParseAppLinks takes
 * it apart, passing the store, support and lookup fields to ReadServiceLinks. Nonempty addresses
 * are stored only after IsOpenableUrl accepts them; a refused or absent one leaves its field
 * empty.
 */
#include "platform/app_links.h"

#include <nlohmann/json.hpp>

#include "engine/assets.h"
#include "engine/log.h"

namespace {

constexpr std::string_view kLinksFile = "Config/links.json";

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// An empty result covers both a wrong type and a refused address; the promoted apps loop drops an
// entry on it.
std::string OpenableOrEmpty(const nlohmann::json& value, std::string_view what, std::string_view file) {
  if (!value.is_string()) {
    eng::LogError(std::string(file) + ": " + std::string(what) + " is not a text");
    return {};
  }
  std::string url = value.get<std::string>();
  if (IsOpenableUrl(url)) return url;
  eng::LogError(std::string(file) + ": " + std::string(what) + " \"" + url + "\" is no http, https or mailto address");
  return {};
}

void ReadServiceLinks(const nlohmann::json& json, std::string_view file, AppLinks& links) {
  // The contains checks must come first: operator[] on a const JSON object is undefined for an
  // absent key.
  if (json.contains("storePage")) links.storePage = OpenableOrEmpty(json["storePage"], "storePage", file);
  if (json.contains("supportEmail")) {
    const auto& mail = json["supportEmail"];
    // A value that is no text turns empty and so ends in the error below.
    const std::string address = mail.is_string() ? mail.get<std::string>() : std::string();
    // Taken only as a plain address: it becomes the head of a mailto link.
    if (!address.empty() && IsOpenableUrl("mailto:" + address) &&
        address.find_first_of("?&# ") == std::string::npos && address.find('@') != std::string::npos)
      links.supportEmail = address;
    else
      eng::LogError(std::string(file) + ": supportEmail is not a plain e-mail address");
  }
  if (json.contains("regionLookup")) {
    const auto& lookup = json["regionLookup"];
    // An empty text is a valid setting here, so a value of another type becomes "?", which
    // IsOpenableUrl refuses, and gets logged.
    const std::string url = lookup.is_string() ? lookup.get<std::string>() : std::string("?");
    if (url.empty() || (IsOpenableUrl(url) && !StartsWith(url, "mailto:")))
      links.regionLookup = url;
    else
      eng::LogError(std::string(file) + ": regionLookup is no http or https address; the lookup is off");
  }
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
  if (url.size() > 2048) return false;
  // Unsigned, so that UTF-8 bytes above 0x7f don't compare as negative and count as control
  // characters.
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return false;
  // The sizes demand at least one character after the scheme, which must be lower case.
  return (StartsWith(url, "https://") && url.size() > 8) || (StartsWith(url, "http://") && url.size() > 7) ||
         (StartsWith(url, "mailto:") && url.size() > 7);
}

AppLinks ParseAppLinks(std::string_view text, std::string_view file) {
  AppLinks links;
  // Without exceptions, malformed text yields a discarded value, which is no object either.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) {
    eng::LogError(std::string(file) + ": not a JSON object; no addresses to open");
    return links;
  }
  if (json.contains("privacyPolicy")) links.privacyPolicy = OpenableOrEmpty(json["privacyPolicy"], "privacyPolicy", file);
  // Read before the promoted apps, whose early returns would otherwise skip these fields.
  ReadServiceLinks(json, file, links);
  if (!json.contains("promotedApps")) return links;
  if (!json["promotedApps"].is_array()) {
    eng::LogError(std::string(file) + ": promotedApps is not a list");
    return links;
  }
  for (const auto& app : json["promotedApps"]) {
    if (!app.is_object() || !app.contains("package") || !app["package"].is_string() || !app.contains("store")) {
      eng::LogError(std::string(file) + ": a promoted app without package or store is left out");
      continue;
    }
    std::string store = OpenableOrEmpty(app["store"], "a store page", file);
    if (!store.empty()) links.promotedApps.push_back({app["package"].get<std::string>(), std::move(store)});
  }
  return links;
}

AppLinks ReadAppLinks(const eng::Assets& assets) {
  const auto text = assets.ReadText(kLinksFile);
  if (!text) {
    eng::LogError("links: no " + std::string(kLinksFile) + " in the asset folder; nothing can be opened outside the game");
    return {};
  }
  return ParseAppLinks(*text, kLinksFile);
}
