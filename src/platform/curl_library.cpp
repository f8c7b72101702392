/*
 * Opens libcurl at run time and fills a table with pointers to its functions, which callers then
 * use. LoadCurlLibrary runs Load once for the process; Load opens the file, looks up every
 * function, runs the global set-up and records either success or a reason. The result stays in a
 * static, which keeps the returned pointer usable for the rest of the run.
 */
#include "platform/curl_library.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/dl_symbols.h"

namespace {

// The runtime name first; the development link as a fallback.
constexpr const char* kNames[] = {"libcurl.so.4", "libcurl.so"};

struct Loaded {
  CurlLibrary api;
  bool ok = false;
  std::string error;
};

template <typename F>
bool Bind(void* library, const char* name, F& function, std::string& error) {
  return BindSymbol(library, "libcurl", name, function, error);
}

Loaded Load() {
  Loaded loaded;
  void* library = nullptr;
  for (const char* name : kNames)
    if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
  if (!library) {
    // Read before any other dl call, which could replace the message; it tells of the last name
    // tried, and may be null.
    const char* why = dlerror();
    loaded.error = std::string("libcurl could not be loaded") + (why ? std::string(": ") + why : "");
    return loaded;
  }
  CurlLibrary& api = loaded.api;
  std::string& error = loaded.error;
  // `&` instead of `&&` looks up every function even after one is missing; BindSymbol writes to
  // `error` only while it is empty, so one missing name is reported, not a list.
  const bool bound = Bind(library, "curl_global_init", api.global_init, error) &
                     Bind(library, "curl_easy_init", api.easy_init, error) &
                     Bind(library, "curl_easy_setopt", api.easy_setopt, error) &
                     Bind(library, "curl_easy_getinfo", api.easy_getinfo, error) &
                     Bind(library, "curl_easy_cleanup", api.easy_cleanup, error) &
                     Bind(library, "curl_easy_strerror", api.easy_strerror, error) &
                     Bind(library, "curl_multi_init", api.multi_init, error) &
                     Bind(library, "curl_multi_cleanup", api.multi_cleanup, error) &
                     Bind(library, "curl_multi_wakeup", api.multi_wakeup, error) &
                     Bind(library, "curl_multi_add_handle", api.multi_add_handle, error) &
                     Bind(library, "curl_multi_remove_handle", api.multi_remove_handle, error) &
                     Bind(library, "curl_multi_perform", api.multi_perform, error) &
                     Bind(library, "curl_multi_info_read", api.multi_info_read, error) &
                     Bind(library, "curl_multi_poll", api.multi_poll, error) &
                     Bind(library, "curl_multi_strerror", api.multi_strerror, error);
  // Kept loaded even when broken: its code may already run in set-up it did on load.
  if (!bound) return loaded;
  if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    error = "libcurl's global set-up failed";
    return loaded;
  }
  loaded.ok = true;
  return loaded;
}

}  // namespace

const CurlLibrary* LoadCurlLibrary(std::string& error) {
  static std::once_flag once;
  static Loaded loaded;
  // Callers that arrive during the first load wait here, so none sees a half-filled table.
  std::call_once(once, [] { loaded = Load(); });
  error = loaded.error;
  return loaded.ok ? &loaded.api : nullptr;
}
