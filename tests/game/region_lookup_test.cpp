// The region flag against a small HTTP server on 127.0.0.1: a good answer decides, every bad one
// (an error status, garbage, a huge body, a redirect loop, no country, no answer at all) leaves
// it to the device's country with one line in the log; mainland China asks nobody.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "engine/log.h"
#include "engine/scene.h"
#include "platform/http_get.h"
#include "platform/system_locale.h"
#include "platform/user_info.h"
#include "support/harness.h"
#include "support/tiny_http_server.h"

namespace {

using testing_support::TinyHttpServer;

// Short time-outs keep the unanswered case brief; the limits are the shipped ones otherwise.
HttpLimits TestLimits() {
  HttpLimits l;
  l.connectTimeoutMs = 400;
  l.totalTimeoutMs = 400;
  return l;
}

struct Lookup {
  testing_support::Harness h;
  FixedLocale locale;
  CurlHttpGetter http{TestLimits()};
  UserInfoServices services;

  Lookup(LocaleCodes codes, std::string url) : locale(std::move(codes)) {
    services.parent = &h.app().scene().root();
    services.locale = &locale;
    services.http = &http;
    services.ip_Http = std::move(url);
    UserInfo::Configure(&services);
  }
  ~Lookup() {
    UserInfo::Configure(nullptr);
    h.Frames(1);
  }
  // Frames until every request has been handed back (the worker runs in real time).
  void Settle() {
    for (int i = 0; i < 1500 && http.pending() > 0; ++i) {
      h.Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    h.Frames(1);
    ASSERT_EQ(http.pending(), 0);
  }
};

TEST(RegionLookup, TheFirstQueryAnswersTrueAndTheAnswerDecidesAfterwards) {
  struct Case {
    std::string countryCode;
    bool flag;
  };
  for (const Case& c : {Case{"US", true}, Case{"us", true}, Case{"DE", false}}) {
    TinyHttpServer server(TinyHttpServer::Response(200, R"({"status":"success","countryCode":")" + c.countryCode + "\"}"));
    Lookup lookup({"en", "FR"}, server.url());
    EXPECT_TRUE(UserInfo::IsDevelopedRegions()) << "until the lookup has finished";
    lookup.Settle();
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(UserInfo::IsDevelopedRegions(), c.flag) << c.countryCode;
  }
}

TEST(RegionLookup, EveryBadAnswerLeavesItToTheDevicesCountryWithOneLineInTheLog) {
  const std::string huge = R"({"countryCode":"DE","pad":")" + std::string(100 * 1024, 'x') + "\"}";
  struct Case {
    const char* what;
    std::string answer;
    bool redirectToSelf;
  };
  const std::vector<Case> cases = {
      {"an error status", TinyHttpServer::Response(500, R"({"countryCode":"DE"})"), false},
      {"garbage", TinyHttpServer::Response(200, "<html>not json"), false},
      {"a huge body", TinyHttpServer::Response(200, huge), false},
      {"a redirect loop", "", true},
      {"no countryCode", TinyHttpServer::Response(200, R"({"status":"fail"})"), false},
      {"an empty countryCode", TinyHttpServer::Response(200, R"({"countryCode":""})"), false},
      {"a countryCode that is no text", TinyHttpServer::Response(200, R"({"countryCode":840})"), false},
      {"no answer at all", "", false},
  };
  for (const Case& c : cases) {
    for (const auto& [country, flag] : {std::pair{"US", true}, std::pair{"FR", false}}) {
      std::unique_ptr<TinyHttpServer> server;
      if (c.redirectToSelf) {
        // The server answers every request with a redirect to the same address.
        server = std::make_unique<TinyHttpServer>(
            TinyHttpServer::Response(302, "", "Location: /json\r\n"));
      } else {
        server = std::make_unique<TinyHttpServer>(c.answer);
      }
      eng::LogCapture log;
      Lookup lookup({"en", country}, server->url());
      UserInfo::IsDevelopedRegions();
      lookup.Settle();
      EXPECT_EQ(UserInfo::IsDevelopedRegions(), flag) << c.what << ", device in " << country;
      EXPECT_EQ(log.Count("region: the lookup at"), 1u) << c.what;
      if (c.redirectToSelf) {
        EXPECT_GT(server->requests(), 1) << "the loop was followed a few times";
        EXPECT_LE(server->requests(), 6) << "and then given up";
      }
    }
  }
}

TEST(RegionLookup, MainlandChinaAndAnEmptyAddressSendNoRequest) {
  TinyHttpServer server(TinyHttpServer::Response(200, R"({"countryCode":"DE"})"));
  {
    Lookup lookup({"zh", "CN"}, server.url());
    EXPECT_TRUE(UserInfo::IsDevelopedRegions());
    lookup.Settle();
    EXPECT_TRUE(UserInfo::IsDevelopedRegions());
  }
  {
    Lookup lookup({"en", "FR"}, "");
    UserInfo::IsDevelopedRegions();
    lookup.Settle();
    EXPECT_FALSE(UserInfo::IsDevelopedRegions()) << "the device's country decides";
  }
  EXPECT_EQ(server.requests(), 0);
}

TEST(RegionLookup, ReturningToTheForegroundLooksAgain) {
  TinyHttpServer server(TinyHttpServer::Response(200, R"({"countryCode":"US"})"));
  Lookup lookup({"en", "FR"}, server.url());
  UserInfo::IsDevelopedRegions();
  lookup.Settle();
  UserInfo::StaticUpdateInfo("DE");
  EXPECT_FALSE(UserInfo::IsDevelopedRegions());
  lookup.h.app().scene().BroadcastPause(true);
  lookup.h.app().scene().BroadcastPause(false);
  lookup.Settle();
  EXPECT_EQ(server.requests(), 2);
  EXPECT_TRUE(UserInfo::IsDevelopedRegions());
}

// A request waiting on a server that never answers sleeps without waking on a timer of its own,
// and a cancel (what quitting does) wakes it at once rather than at its time-out, a minute away.
TEST(RegionLookup, AHangingRequestSleepsUntilACancelWakesIt) {
  TinyHttpServer server("");
  HttpLimits patient;
  patient.connectTimeoutMs = 60000;
  patient.totalTimeoutMs = 60000;
  CurlHttpGetter http(patient);
  std::optional<HttpAnswer> answer;
  // The server counts the connections it accepts; on a busy machine one more may come from
  // elsewhere on the loopback (a client of another test finding its port used again), so each
  // wait is for the count to grow rather than for an exact number.
  const auto arrived = [&](int before) {
    for (int i = 0; i < 500 && server.requests() <= before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return server.requests() > before;
  };
  const int before = server.requests();
  http.Get(server.url(), [&](HttpAnswer a) { answer = std::move(a); });
  ASSERT_TRUE(arrived(before));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the request is sent and waits
  const int waking = http.wakeups();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(http.wakeups(), waking) << "nothing wakes the waiting worker";
  http.Poll();
  EXPECT_FALSE(answer) << "still waiting";

  http.Cancel();
  for (int i = 0; i < 1500 && http.pending() > 0; ++i) {
    http.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(answer) << "the cancel ended the request before its time-out";
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->error, "cancelled");
  EXPECT_EQ(http.wakeups(), waking + 1) << "one wake-up: the cancel's";

  // Quitting while a request hangs: the getter goes away without waiting for the time-out.
  auto quitting = std::make_unique<CurlHttpGetter>(patient);
  bool called = false;
  const int first = server.requests();
  quitting->Get(server.url(), [&](HttpAnswer) { called = true; });
  ASSERT_TRUE(arrived(first));
  quitting.reset();
  EXPECT_FALSE(called) << "no answer is handed to a getter that is gone";
}

}  // namespace
