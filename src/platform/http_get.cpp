#include "platform/http_get.h"

#include "engine/wake.h"
#include "platform/curl_library.h"

namespace {

struct Body {
  std::string text;
  std::size_t limit = 0;
  bool tooLarge = false;
};

size_t Write(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const size_t bytes = size * count;
  if (body->text.size() + bytes > body->limit) {
    body->tooLarge = true;
    return 0;  // makes curl stop with a write error
  }
  body->text.append(data, bytes);
  return bytes;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

}  // namespace

HttpAnswer CurlHttpGetter::Fetch(const std::string& url, const HttpLimits& limits, const std::atomic<bool>& cancel) {
  HttpAnswer answer;
  const CurlLibrary* api = LoadCurlLibrary(answer.error);
  if (!api) return answer;
  CURL* curl = api->easy_init();
  if (!curl) {
    answer.error = "the HTTP client could not start";
    return answer;
  }
  Body body;
  body.limit = limits.maxBytes;
  char errorText[CURL_ERROR_SIZE] = {};
  api->easy_setopt(curl, CURLOPT_URL, url.c_str());
  api->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  api->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  api->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  api->easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
  api->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  api->easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
  api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  api->easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, Write);
  api->easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  api->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  api->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
  api->easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&cancel));
  api->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  const CURLcode result = api->easy_perform(curl);
  api->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
  api->easy_cleanup(curl);
  if (body.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    answer.error = "the answer is larger than " + std::to_string(limits.maxBytes) + " bytes";
  } else if (result == CURLE_ABORTED_BY_CALLBACK) {
    answer.error = "cancelled";
  } else if (result != CURLE_OK) {
    answer.error = errorText[0] ? errorText : api->easy_strerror(result);
  } else if (answer.status < 200 || answer.status >= 300) {
    answer.error = "HTTP status " + std::to_string(answer.status);
  } else {
    answer.ok = true;
    answer.body = std::move(body.text);
  }
  return answer;
}

CurlHttpGetter::CurlHttpGetter(HttpLimits limits) : limits_(limits) {}

CurlHttpGetter::~CurlHttpGetter() {
  cancel_->store(true);
  for (std::thread& t : workers_)
    if (t.joinable()) t.join();
}

void CurlHttpGetter::Get(const std::string& url, std::function<void(HttpAnswer)> done) {
  bool allHandedBack = false;
  {
    std::lock_guard lock(mutex_);
    allHandedBack = pending_ == 0;
    ++pending_;
  }
  // Every earlier worker has handed its answer over and is ending: take their threads back.
  if (allHandedBack) {
    for (std::thread& t : workers_) t.join();
    workers_.clear();
  }
  workers_.emplace_back([this, url, done = std::move(done), limits = limits_, cancel = cancel_]() mutable {
    HttpAnswer answer = Fetch(url, limits, *cancel);
    {
      std::lock_guard lock(mutex_);
      finished_.push_back({std::move(answer), std::move(done)});
    }
    // A sleeping window runs a frame to take the answer.
    eng::WakeRequests::PostFromAnyThread();
  });
}

void CurlHttpGetter::Poll() {
  std::vector<Finished> ready;
  {
    std::lock_guard lock(mutex_);
    if (finished_.empty()) return;
    ready.swap(finished_);
    pending_ -= static_cast<int>(ready.size());
  }
  for (Finished& f : ready)
    if (f.done) f.done(std::move(f.answer));
}

int CurlHttpGetter::pending() const {
  std::lock_guard lock(mutex_);
  return pending_;
}
