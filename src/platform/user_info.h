#pragma once
// The region flag of the rating prompt's schedule: true when the device's network address lies
// in the United States, as an IP geolocation service (its address a setting) answers with its
// "countryCode". A device set to Chinese in mainland China sends no request and counts as true.
// No network, a failing service or an answer without a country: the device's own country
// decides. Until a lookup has finished the flag is true. The lookup runs off the main thread and
// its answer is taken on the main thread, so it never slows a frame.
//
// The scene publishes the set-up (UserInfo::Configure); the component is then built on the
// first question, on a node "UserInfo" of its own, and looks again whenever the app returns to
// the foreground.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/node.h"
#include "platform/http_get.h"

class SystemLocale;

struct UserInfoServices {
  // Where the node "UserInfo" is built; the locale; the requests. All must outlive the set-up.
  eng::Node* parent = nullptr;
  const SystemLocale* locale = nullptr;
  HttpGetter* http = nullptr;
  // The service's JSON address; empty: no request, the device's country decides.
  std::string ip_Http;
};

// The answer's shape: the member "countryCode", empty when missing.
struct CountryCode {
  std::string countryCode;
};
// The country of an answer's body; nullopt when the body is not a JSON object or holds no
// text "countryCode".
std::optional<std::string> ParseCountryCode(std::string_view body);

class UserInfo final : public eng::Behaviour {
 public:
  explicit UserInfo(const UserInfoServices& services);
  ~UserInfo() override;

  // Publishes the set-up the component is built from (none: withdraws it, and with it the
  // component's instance).
  static void Configure(const UserInfoServices* services);
  static UserInfo* Instance();
  // The flag; the first question builds the component (flag true) and starts its lookup. Without
  // a set-up: true.
  static bool IsDevelopedRegions();
  static void StaticUpdateInfo(std::string_view cou);

  bool isDevelopedRegions() const { return isDevelopedRegions_; }
  // Looks again: the device's codes first, then the request.
  void UpdateInfo();
  // Flag = the country is "us" (any case); none gives false.
  void UpdateInfo(std::optional<std::string_view> cou);

  void Update(float dt) override;
  void OnApplicationPause(bool paused) override;

 private:
  void StartLookup(std::optional<std::string> fallback);

  UserInfoServices services_;
  bool isDevelopedRegions_ = true;
};
