#pragma once
// One HTTP GET off the main thread: libcurl on a worker thread of its own, with a connect and a
// total time-out, a limit on the answer's size, at most a few redirects, http and https only
// (TLS verification on). The answer is handed back on the main thread by Poll.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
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

// The libcurl side. A waiting worker sleeps in the kernel until its socket, curl's own deadline
// or a cancel wakes it, never on a timer of its own; a finished answer is handed over through an
// atomic flag, so a frame never waits on a lock. Cancelling wakes the workers at once, and the
// destructor cancels and joins them.
class CurlHttpGetter final : public HttpGetter {
 public:
  explicit CurlHttpGetter(HttpLimits limits = {});
  ~CurlHttpGetter() override;
  CurlHttpGetter(const CurlHttpGetter&) = delete;
  CurlHttpGetter& operator=(const CurlHttpGetter&) = delete;

  void Get(const std::string& url, std::function<void(HttpAnswer)> done) override;
  void Poll() override;
  // Stops every running request now; their callbacks get the error "cancelled" from Poll.
  void Cancel();
  // Requests started and not yet handed back (main thread).
  int pending() const { return static_cast<int>(requests_.size()); }
  // How often the workers have woken from waiting, all requests together.
  int wakeups() const { return wakeups_->load(); }

 private:
  struct Request;
  static void Run(Request& request, const HttpLimits& limits, std::atomic<int>& wakeups);

  HttpLimits limits_;
  std::vector<std::unique_ptr<Request>> requests_;
  std::shared_ptr<std::atomic<int>> wakeups_ = std::make_shared<std::atomic<int>>(0);
};
