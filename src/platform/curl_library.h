#pragma once
// libcurl, loaded the first time a request runs rather than linked: most runs make no request,
// and the library with the TLS and directory-service libraries it pulls in would otherwise be
// mapped, and partly touched, in every run. Loaded once per process and kept.
#include <curl/curl.h>

#include <string>

struct CurlLibrary {
  CURLcode (*global_init)(long flags) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL* curl, CURLoption option, ...) = nullptr;
  CURLcode (*easy_getinfo)(CURL* curl, CURLINFO info, ...) = nullptr;
  void (*easy_cleanup)(CURL* curl) = nullptr;
  const char* (*easy_strerror)(CURLcode code) = nullptr;
  CURLM* (*multi_init)() = nullptr;
  CURLMcode (*multi_cleanup)(CURLM* multi) = nullptr;
  CURLMcode (*multi_wakeup)(CURLM* multi) = nullptr;
  CURLMcode (*multi_add_handle)(CURLM* multi, CURL* curl) = nullptr;
  CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* curl) = nullptr;
  CURLMcode (*multi_perform)(CURLM* multi, int* running) = nullptr;
  CURLMsg* (*multi_info_read)(CURLM* multi, int* left) = nullptr;
  CURLMcode (*multi_poll)(CURLM* multi, struct curl_waitfd extra[], unsigned int count, int timeoutMs, int* ready) = nullptr;
  const char* (*multi_strerror)(CURLMcode code) = nullptr;
};

// The library with its global set-up done, from any thread; null when it cannot be loaded or
// lacks a function, with the reason in `error` (the same on every later call).
const CurlLibrary* LoadCurlLibrary(std::string& error);
