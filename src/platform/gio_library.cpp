/*
 * Loads GIO at run time and fills a table of function pointers from it. A request takes the lock
 * and looks the name up in a cache; the first one for a name opens the library and binds its
 * functions, and the outcome, good or bad, is stored. Later requests are answered from that entry
 * without touching the loader.
 */
#include "platform/gio_library.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "platform/dl_symbols.h"

namespace {

// GIO's runtime name: GLib and GObject come with it as its own dependencies, and its handle
// finds their functions too.
constexpr const char* kDefaultName = "libgio-2.0.so.0";

// One cached outcome. When ok is false the table may be partly filled and must not be handed out.
struct Loaded {
  GioLibrary api;
  bool ok = false;
  std::string error;
};

// F is deduced from the table's field, so each symbol is bound with the signature declared there.
template <typename F>
bool Bind(void* library, const char* name, F& function, std::string& error) {
  return BindSymbol(library, "GIO", name, function, error);
}

// The single & is deliberate: unlike && it evaluates every operand, so one missing function does
// not stop the others from being looked up. The result is true only if all were bound.
bool BindAll(void* library, GioLibrary& api, std::string& error) {
  return Bind(library, "g_free", api.free, error) & Bind(library, "g_error_free", api.error_free, error) &
         Bind(library, "g_filename_from_uri", api.filename_from_uri, error) &
         Bind(library, "g_file_test", api.file_test, error) &
         Bind(library, "g_get_home_dir", api.get_home_dir, error) &
         Bind(library, "g_spawn_sync", api.spawn_sync, error) &
         Bind(library, "g_main_context_new", api.main_context_new, error) &
         Bind(library, "g_main_context_unref", api.main_context_unref, error) &
         Bind(library, "g_main_context_push_thread_default", api.main_context_push_thread_default, error) &
         Bind(library, "g_main_context_pop_thread_default", api.main_context_pop_thread_default, error) &
         Bind(library, "g_main_context_iteration", api.main_context_iteration, error) &
         Bind(library, "g_variant_unref", api.variant_unref, error) &
         Bind(library, "g_variant_get", api.variant_get, error) &
         Bind(library, "g_variant_lookup", api.variant_lookup, error) &
         Bind(library, "g_variant_new", api.variant_new, error) &
         Bind(library, "g_variant_new_string", api.variant_new_string, error) &
         Bind(library, "g_variant_new_boolean", api.variant_new_boolean, error) &
         Bind(library, "g_variant_builder_init", api.variant_builder_init, error) &
         Bind(library, "g_variant_builder_add", api.variant_builder_add, error) &
         Bind(library, "g_variant_builder_end", api.variant_builder_end, error) &
         Bind(library, "g_object_unref", api.object_unref, error) &
         Bind(library, "g_bus_get_sync", api.bus_get_sync, error) &
         Bind(library, "g_dbus_connection_new_for_address_sync", api.dbus_connection_new_for_address_sync, error) &
         Bind(library, "g_dbus_connection_get_unique_name", api.dbus_connection_get_unique_name, error) &
         Bind(library, "g_dbus_connection_is_closed", api.dbus_connection_is_closed, error) &
         Bind(library, "g_dbus_connection_signal_subscribe", api.dbus_connection_signal_subscribe, error) &
         Bind(library, "g_dbus_connection_signal_unsubscribe", api.dbus_connection_signal_unsubscribe, error) &
         Bind(library, "g_dbus_connection_call_sync", api.dbus_connection_call_sync, error);
}

Loaded Load(const std::string& name) {
  Loaded loaded;
  // Kept loaded for the process: GLib starts threads and keeps state that cannot be unloaded.
  void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  // RTLD_NOW resolves the library's undefined symbols during dlopen, so a broken dependency shows
  // up here and not at a later call.
  if (!library) {
    // dlerror must be read before another loader call replaces its message, and it may return
    // null.
    const char* why = dlerror();
    loaded.error = "GIO (" + name + ") could not be loaded" + (why ? std::string(": ") + why : "");
    return loaded;
  }
  loaded.ok = BindAll(library, loaded.api, loaded.error);
  return loaded;
}

}  // namespace

const GioLibrary* LoadGioLibrary(const std::string& name, std::string& error) {
  static std::mutex mutex;
  // By name, so that a library that failed to load is not tried again on every opening.
  static std::map<std::string, Loaded> loaded;
  // Held through the load as well, so two threads asking for the same name at once load it once
  // and the second waits for the result.
  const std::lock_guard lock(mutex);
  auto found = loaded.find(name);
  // Entries of a std::map stay where they are when others are added, so table pointers already
  // returned remain valid.
  if (found == loaded.end()) found = loaded.emplace(name, Load(name)).first;
  // Overwritten on success too, so a caller's old message does not linger.
  error = found->second.error;
  return found->second.ok ? &found->second.api : nullptr;
}

const GioLibrary* LoadGioLibrary(std::string& error) { return LoadGioLibrary(kDefaultName, error); }
