#include "platform/http_get.h"

#include <thread>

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

void SetOptions(const CurlLibrary& api, CURL* curl, const std::string& url, const HttpLimits& limits, Body& body, char* errorText) {
  api.easy_setopt(curl, CURLOPT_URL, url.c_str());
  api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  api.easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
  api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  api.easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
  api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  api.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, Write);
  api.easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  api.easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
}

}  // namespace

struct CurlHttpGetter::Request {
  std::function<void(HttpAnswer)> done;
  std::string url;
  // The library, loaded by the first request; none when it cannot be (`answer` says why).
  const CurlLibrary* api = nullptr;
  // Made and freed on the main thread; the worker drives it, the main thread only wakes it.
  CURLM* multi = nullptr;
  std::atomic<bool> cancel{false};
  // Set by the worker once `answer` is written: from then on only the main thread touches it.
  std::atomic<bool> finished{false};
  HttpAnswer answer;
  std::thread worker;

  ~Request() {
    if (worker.joinable()) worker.join();
    if (multi) api->multi_cleanup(multi);
  }
  void Stop() {
    cancel.store(true);
    if (multi) api->multi_wakeup(multi);
  }
};

void CurlHttpGetter::Run(Request& request, const HttpLimits& limits, std::atomic<int>& wakeups) {
  HttpAnswer& answer = request.answer;
  if (!request.api) return;
  const CurlLibrary& api = *request.api;
  CURL* curl = request.multi ? api.easy_init() : nullptr;
  if (!curl) {
    answer.error = "the HTTP client could not start";
    return;
  }
  Body body;
  body.limit = limits.maxBytes;
  char errorText[CURL_ERROR_SIZE] = {};
  SetOptions(api, curl, request.url, limits, body, errorText);
  api.multi_add_handle(request.multi, curl);
  CURLcode result = CURLE_OK;
  bool done = false;
  std::string multiError;
  while (!request.cancel.load()) {
    int running = 0;
    if (const CURLMcode m = api.multi_perform(request.multi, &running); m != CURLM_OK) {
      multiError = api.multi_strerror(m);
      break;
    }
    int left = 0;
    while (CURLMsg* msg = api.multi_info_read(request.multi, &left))
      if (msg->msg == CURLMSG_DONE) {
        result = msg->data.result;
        done = true;
      }
    if (done || running == 0) break;
    // Sleeps until the socket is ready, curl's next deadline (it shortens the wait to it) or a
    // cancel's wake-up; the bound here is only a backstop past the total time-out.
    const int backstop = static_cast<int>(limits.totalTimeoutMs + limits.connectTimeoutMs + 1000);
    if (const CURLMcode m = api.multi_poll(request.multi, nullptr, 0, backstop, nullptr); m != CURLM_OK) {
      multiError = api.multi_strerror(m);
      break;
    }
    ++wakeups;
  }
  api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
  api.multi_remove_handle(request.multi, curl);
  api.easy_cleanup(curl);
  if (request.cancel.load()) {
    answer.error = "cancelled";
  } else if (!multiError.empty()) {
    answer.error = multiError;
  } else if (body.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    answer.error = "the answer is larger than " + std::to_string(limits.maxBytes) + " bytes";
  } else if (!done) {
    answer.error = "the request ended without an answer";
  } else if (result != CURLE_OK) {
    answer.error = errorText[0] ? errorText : api.easy_strerror(result);
  } else if (answer.status < 200 || answer.status >= 300) {
    answer.error = "HTTP status " + std::to_string(answer.status);
  } else {
    answer.ok = true;
    answer.body = std::move(body.text);
  }
}

CurlHttpGetter::CurlHttpGetter(HttpLimits limits) : limits_(limits) {}

CurlHttpGetter::~CurlHttpGetter() {
  for (auto& r : requests_) r->Stop();
  requests_.clear();  // joins the workers, which the stop has woken
}

void CurlHttpGetter::Cancel() {
  for (auto& r : requests_) r->Stop();
}

void CurlHttpGetter::Get(const std::string& url, std::function<void(HttpAnswer)> done) {
  auto request = std::make_unique<Request>();
  request->done = std::move(done);
  request->url = url;
  request->api = LoadCurlLibrary(request->answer.error);
  request->multi = request->api ? request->api->multi_init() : nullptr;
  request->worker = std::thread([r = request.get(), limits = limits_, wakeups = wakeups_] {
    Run(*r, limits, *wakeups);
    r->finished.store(true, std::memory_order_release);
    // A sleeping window runs a frame to take the answer.
    eng::WakeRequests::PostFromAnyThread();
  });
  requests_.push_back(std::move(request));
}

void CurlHttpGetter::Poll() {
  std::vector<std::unique_ptr<Request>> ready;
  for (auto it = requests_.begin(); it != requests_.end();) {
    if ((*it)->finished.load(std::memory_order_acquire)) {
      ready.push_back(std::move(*it));
      it = requests_.erase(it);
    } else {
      ++it;
    }
  }
  // The callbacks may start new requests: they run once the list is settled.
  for (auto& r : ready) {
    if (r->worker.joinable()) r->worker.join();
    if (r->done) r->done(std::move(r->answer));
  }
}
