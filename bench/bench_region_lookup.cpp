// Frames of the real game scene at rest, with and without region lookups waiting on a server
// that accepts the connection and never answers (the lookup's 5 s time-out keeps one in flight
// all the time). Compare the two rows' mean, tail and slowest frame within one run; the third
// row takes turns between the two in blocks of frames within one scene, which is the fairer
// comparison on a shared machine.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "game_bench.h"
#include "platform/http_get.h"
#include "platform/system_locale.h"
#include "platform/user_info.h"

namespace {

// A listener that never accepts: the kernel completes the handshake, nobody ever answers.
class SilentServer {
 public:
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 64);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    url_ = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/json";
  }
  ~SilentServer() { ::close(fd_); }
  const std::string& url() const { return url_; }

 private:
  int fd_ = -1;
  std::string url_;
};

// A game at rest beside a server that never answers, and the region lookup pointed at it.
struct RestingSceneBesideASilentServer {
  RestingSceneBesideASilentServer() {
    // At rest means nothing on screen moves: the automatic hint would start its animation after
    // a few idle seconds and every frame would draw.
    DataManager::Instance().SetSettingAutoHint(false);
    for (int i = 0; i < 30; ++i) b.app->Frame();
    services.parent = &b.app->scene().root();
    services.locale = &locale;
    services.http = &http;
    services.ip_Http = server.url();
  }
  ~RestingSceneBesideASilentServer() { UserInfo::Configure(nullptr); }
  void StartLookup() {
    UserInfo::Configure(&services);
    UserInfo::IsDevelopedRegions();
  }

  GameBench b;
  SilentServer server;
  FixedLocale locale{LocaleCodes{"en", "FR"}};
  CurlHttpGetter http;
  UserInfoServices services;
};

void Frames(benchmark::State& state, bool lookups) {
  RestingSceneBesideASilentServer scene;
  GameBench& b = scene.b;
  CurlHttpGetter& http = scene.http;
  if (lookups) scene.StartLookup();
  std::vector<double> frames;
  frames.reserve(1 << 20);
  long started = lookups ? 1 : 0;
  for (auto _ : state) {
    if (lookups && http.pending() == 0) {
      state.PauseTiming();
      UserInfo::Instance()->UpdateInfo();
      ++started;
      state.ResumeTiming();
    }
    const auto t0 = std::chrono::steady_clock::now();
    b.app->Frame();
    frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  // The tail as well as the slowest: on a shared machine the single slowest frame is noise.
  std::sort(frames.begin(), frames.end());
  const auto at = [&](double q) { return frames.empty() ? 0.0 : frames[static_cast<size_t>(q * (frames.size() - 1))]; };
  state.counters["p99_ms"] = at(0.99);
  state.counters["p999_ms"] = at(0.999);
  state.counters["slowest_ms"] = at(1.0);
  state.counters["lookups"] = static_cast<double>(started);
  state.counters["in_flight"] = http.pending();
  // Times the lookups' worker woke while waiting (its socket, curl's deadlines): a few per
  // lookup, none on a timer of its own.
  state.counters["worker_wakeups"] = http.wakeups();
}

// The same scene, blocks of frames with a lookup hanging and without one taking turns, so a
// shared machine's drift falls on both alike. A block without ends the lookup by cancelling it.
void BM_RestingFrameBlocksTakingTurns(benchmark::State& state) {
  RestingSceneBesideASilentServer scene;
  GameBench& b = scene.b;
  CurlHttpGetter& http = scene.http;
  scene.StartLookup();
  constexpr int kBlock = 2000;
  constexpr int kSettle = 200;
  std::vector<double> hanging, resting;
  hanging.reserve(1 << 20);
  resting.reserve(1 << 20);
  int inBlock = 0;
  bool hangs = true;
  for (auto _ : state) {
    if (++inBlock > kBlock) {
      state.PauseTiming();
      inBlock = 1;
      hangs = !hangs;
      if (hangs) {
        UserInfo::Instance()->UpdateInfo();
      } else {
        http.Cancel();
        while (http.pending() > 0) http.Poll();
      }
      state.ResumeTiming();
    }
    if (hangs && http.pending() == 0) {
      state.PauseTiming();
      UserInfo::Instance()->UpdateInfo();  // the time-out ended it: start the next
      state.ResumeTiming();
    }
    const auto t0 = std::chrono::steady_clock::now();
    b.app->Frame();
    // The first frames of a block run beside the worker's start or end (its thread starting,
    // connecting, sending; or being joined): the waiting is what is compared.
    if (inBlock > kSettle)
      (hangs ? hanging : resting).push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  const auto figures = [&](std::vector<double>& f, const std::string& name) {
    if (f.empty()) return;
    double sum = 0;
    for (double v : f) sum += v;
    std::sort(f.begin(), f.end());
    state.counters[name + "_mean_us"] = 1000 * sum / static_cast<double>(f.size());
    state.counters[name + "_p99_ms"] = f[static_cast<size_t>(0.99 * (f.size() - 1))];
    state.counters[name + "_p999_ms"] = f[static_cast<size_t>(0.999 * (f.size() - 1))];
  };
  figures(hanging, "hang");
  figures(resting, "none");
  state.counters["worker_wakeups"] = http.wakeups();
}

void BM_RestingFrame(benchmark::State& state) { Frames(state, false); }
void BM_RestingFrameWhileALookupHangs(benchmark::State& state) { Frames(state, true); }
BENCHMARK(BM_RestingFrame)->Unit(benchmark::kMicrosecond)->MinTime(6.0);
BENCHMARK(BM_RestingFrameWhileALookupHangs)->Unit(benchmark::kMicrosecond)->MinTime(6.0);
BENCHMARK(BM_RestingFrameBlocksTakingTurns)->Unit(benchmark::kMicrosecond)->MinTime(12.0);

}  // namespace

BENCHMARK_MAIN();
