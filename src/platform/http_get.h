#pragma once
// One HTTP GET off the main thread: libcurl on a worker thread of its own, with a connect and a
// total time-out, a limit on the answer's size, at most a few redirects, http and https only
// (TLS verification on). The answer is handed back on the main thread by Poll.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct HttpAnswer {
  // Empty when the request failed: then `error` says why.
  bool ok = false;
  long status = 0;
  std::string body;
  std::string error;
};

struct HttpLimits {
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 5000;
  std::size_t maxBytes = 64 * 1024;
  long maxRedirects = 5;
};

class HttpGetter {
 public:
  virtual ~HttpGetter() = default;
  // Starts a request; `done` runs later on the thread that calls Poll, with the answer.
  virtual void Get(const std::string& url, std::function<void(HttpAnswer)> done) = 0;
  // Hands finished answers to their callbacks (main thread, once per frame).
  virtual void Poll() = 0;
};

// The libcurl side. Its destructor cancels what still runs and waits for the workers, which
// notice the cancel within a fraction of a second.
class CurlHttpGetter final : public HttpGetter {
 public:
  explicit CurlHttpGetter(HttpLimits limits = {});
  ~CurlHttpGetter() override;
  CurlHttpGetter(const CurlHttpGetter&) = delete;
  CurlHttpGetter& operator=(const CurlHttpGetter&) = delete;

  void Get(const std::string& url, std::function<void(HttpAnswer)> done) override;
  void Poll() override;
  // Requests started and not yet handed back.
  int pending() const;

  // The request itself, blocking; `cancel` stops it early.
  static HttpAnswer Fetch(const std::string& url, const HttpLimits& limits, const std::atomic<bool>& cancel);

 private:
  struct Finished {
    HttpAnswer answer;
    std::function<void(HttpAnswer)> done;
  };
  HttpLimits limits_;
  std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
  mutable std::mutex mutex_;
  std::vector<Finished> finished_;
  std::vector<std::thread> workers_;
  int pending_ = 0;
};
