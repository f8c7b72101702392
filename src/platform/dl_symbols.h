#pragma once
// Functions of a library opened with dlopen, found by name.
#include <dlfcn.h>

#include <string>

// Sets `function` to the library's `name`; false when it has none, naming the first one missing
// (as "<what> has no <name>") in `error`.
template <typename F>
bool BindSymbol(void* library, const char* what, const char* name, F& function, std::string& error) {
  function = reinterpret_cast<F>(dlsym(library, name));
  if (!function && error.empty()) error = std::string(what) + " has no " + name;
  return function != nullptr;
}
