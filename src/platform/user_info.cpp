/*
 * Keeps one region flag in a component that is built when the flag is first asked for. UpdateInfo
 * decides at once for a Chinese device in China and otherwise starts a lookup, whose every outcome
 * ends in the overload that compares a country with "us". The published set-up and the current
 * instance are shared through two file-level pointers.
 */
#include "platform/user_info.h"

#include <nlohmann/json.hpp>

#include "engine/handle.h"
#include "engine/log.h"
#include "platform/system_locale.h"
#include "platform/utility.h"

namespace {

const UserInfoServices* g_services = nullptr;
UserInfo* g_instance = nullptr;

}  // namespace

std::optional<std::string> ParseCountryCode(std::string_view body) {
  // With exceptions turned off, malformed text gives a discarded value, which is not an object and
  // so ends as no country. A number under "countryCode" or an empty text counts as none too.
  const auto json = nlohmann::json::parse(body, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto it = json.find("countryCode");
  if (it == json.end() || !it->is_string()) return std::nullopt;
  CountryCode code{it->get<std::string>()};
  if (code.countryCode.empty()) return std::nullopt;
  return code.countryCode;
}

UserInfo::UserInfo(const UserInfoServices& services) : services_(services) { g_instance = this; }

UserInfo::~UserInfo() {
  // Only the current instance clears the pointer; one that a newer component has replaced leaves
  // it alone.
  if (g_instance == this) g_instance = nullptr;
}

void UserInfo::Configure(const UserInfoServices* services) {
  g_services = services;
  // Publishing another set-up does not rebuild a living component, which goes on with the copy of
  // the services it was built with.
  if (!services && g_instance) {
    g_instance->node().Destroy();
    g_instance = nullptr;
  }
}

UserInfo* UserInfo::Instance() { return g_instance; }

bool UserInfo::IsDevelopedRegions() {
  if (g_instance) return g_instance->isDevelopedRegions();
  if (!g_services || !g_services->parent) return true;
  eng::Node* node = g_services->parent->AddChild("UserInfo");
  UserInfo* info = node->AddComponent<UserInfo>(*g_services);
  info->UpdateInfo();
  // The first question answers true without reading the flag, even if UpdateInfo has already
  // settled it from the device's country. Later questions read the flag.
  return true;
}

void UserInfo::StaticUpdateInfo(std::string_view cou) {
  if (g_instance) g_instance->UpdateInfo(cou);
}

void UserInfo::UpdateInfo(std::optional<std::string_view> cou) {
  isDevelopedRegions_ = cou && StrCompareIgnoreCase(*cou, "us");
}

void UserInfo::UpdateInfo() {
  const auto language = services_.locale ? services_.locale->GetLanguage() : std::nullopt;
  const auto country = services_.locale ? services_.locale->GetCountry() : std::nullopt;
  if (language && country && StrCompareIgnoreCase(*language, "zh") && StrCompareIgnoreCase(*country, "CN")) {
    isDevelopedRegions_ = true;
    return;
  }
  StartLookup(country);
}

void UserInfo::StartLookup(std::optional<std::string> fallback) {
  if (services_.ip_Http.empty() || !services_.http) {
    eng::LogOnce(eng::LogLevel::Info, "platform.region-off", "region: no lookup address is set; the device's country decides");
    UpdateInfo(fallback);
    return;
  }
  // The answer may come after the component is gone, so the callback holds a handle and its own
  // copies of the fallback and the address. Until it runs, the flag keeps its previous value.
  services_.http->Get(services_.ip_Http, [self = eng::Handle<UserInfo>(this), fallback, url = services_.ip_Http](HttpAnswer answer) {
    UserInfo* me = self.Get();
    if (!me) return;
    if (!answer.ok) {
      eng::LogWarn("region: the lookup at " + url + " failed (" + answer.error + "); the device's country decides");
      me->UpdateInfo(fallback);
      return;
    }
    const auto country = ParseCountryCode(answer.body);
    if (!country) {
      eng::LogWarn("region: the lookup at " + url + " answered no country; the device's country decides");
      me->UpdateInfo(fallback);
      return;
    }
    me->UpdateInfo(*country);
  });
}

void UserInfo::Update(float) {
  if (services_.http) services_.http->Poll();
}

void UserInfo::OnApplicationPause(bool paused) {
  if (!paused) UpdateInfo();
}
