#pragma once
// A small HTTP server on 127.0.0.1 for the tests of the one HTTP GET: every request gets the same
// canned answer, or none at all (the connection is held open, unanswered, until the server stops).
#include <atomic>
#include <string>
#include <thread>

namespace testing_support {

class TinyHttpServer {
 public:
  // `answer` is written as it stands after the request has been read; empty: never answers.
  explicit TinyHttpServer(std::string answer);
  ~TinyHttpServer();
  TinyHttpServer(const TinyHttpServer&) = delete;
  TinyHttpServer& operator=(const TinyHttpServer&) = delete;

  std::string url(const std::string& path = "/json") const;
  int requests() const { return requests_.load(); }

  // A whole response with status, headers and body.
  static std::string Response(int status, const std::string& body, const std::string& extraHeaders = "");

 private:
  void Serve();
  std::string answer_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

}  // namespace testing_support
