#pragma once
// GIO with GLib and GObject, loaded the first time the desktop's picture chooser opens rather
// than linked: most runs never open it, and the library with what it pulls in (the mount,
// block-id, security-label, foreign-call and pattern libraries) would otherwise be mapped, and
// partly touched, in every run. Loaded once per library name and kept. Its headers give the
// types only; every call goes through these pointers.
#include <gio/gio.h>

#include <string>

struct GioLibrary {
  // GLib
  void (*free)(gpointer memory) = nullptr;
  void (*error_free)(GError* error) = nullptr;
  gchar* (*filename_from_uri)(const gchar* uri, gchar** hostname, GError** error) = nullptr;
  gboolean (*file_test)(const gchar* file, GFileTest test) = nullptr;
  const gchar* (*get_home_dir)() = nullptr;
  gboolean (*spawn_sync)(const gchar* workingDirectory, gchar** argv, gchar** envp, GSpawnFlags flags,
                         GSpawnChildSetupFunc childSetup, gpointer userData, gchar** standardOutput,
                         gchar** standardError, gint* waitStatus, GError** error) = nullptr;
  GMainContext* (*main_context_new)() = nullptr;
  void (*main_context_unref)(GMainContext* context) = nullptr;
  void (*main_context_push_thread_default)(GMainContext* context) = nullptr;
  void (*main_context_pop_thread_default)(GMainContext* context) = nullptr;
  gboolean (*main_context_iteration)(GMainContext* context, gboolean mayBlock) = nullptr;
  void (*variant_unref)(GVariant* value) = nullptr;
  void (*variant_get)(GVariant* value, const gchar* format, ...) = nullptr;
  gboolean (*variant_lookup)(GVariant* dictionary, const gchar* key, const gchar* format, ...) = nullptr;
  GVariant* (*variant_new)(const gchar* format, ...) = nullptr;
  GVariant* (*variant_new_string)(const gchar* string) = nullptr;
  GVariant* (*variant_new_boolean)(gboolean value) = nullptr;
  void (*variant_builder_init)(GVariantBuilder* builder, const GVariantType* type) = nullptr;
  void (*variant_builder_add)(GVariantBuilder* builder, const gchar* format, ...) = nullptr;
  GVariant* (*variant_builder_end)(GVariantBuilder* builder) = nullptr;
  // GObject
  void (*object_unref)(gpointer object) = nullptr;
  // GIO
  GDBusConnection* (*bus_get_sync)(GBusType type, GCancellable* cancellable, GError** error) = nullptr;
  GDBusConnection* (*dbus_connection_new_for_address_sync)(const gchar* address, GDBusConnectionFlags flags,
                                                           GDBusAuthObserver* observer, GCancellable* cancellable,
                                                           GError** error) = nullptr;
  const gchar* (*dbus_connection_get_unique_name)(GDBusConnection* connection) = nullptr;
  gboolean (*dbus_connection_is_closed)(GDBusConnection* connection) = nullptr;
  guint (*dbus_connection_signal_subscribe)(GDBusConnection* connection, const gchar* sender,
                                            const gchar* interfaceName, const gchar* member, const gchar* objectPath,
                                            const gchar* arg0, GDBusSignalFlags flags, GDBusSignalCallback callback,
                                            gpointer userData, GDestroyNotify userDataFreeFunc) = nullptr;
  void (*dbus_connection_signal_unsubscribe)(GDBusConnection* connection, guint subscriptionId) = nullptr;
  GVariant* (*dbus_connection_call_sync)(GDBusConnection* connection, const gchar* busName, const gchar* objectPath,
                                         const gchar* interfaceName, const gchar* methodName, GVariant* parameters,
                                         const GVariantType* replyType, GDBusCallFlags flags, gint timeoutMs,
                                         GCancellable* cancellable, GError** error) = nullptr;
};

// The library in the process's default name, from any thread; null when it cannot be loaded or
// lacks a function, with the reason in `error` (the same on every later call).
const GioLibrary* LoadGioLibrary(std::string& error);
// The same from the library file `name` (a name the dynamic loader resolves, or a path).
const GioLibrary* LoadGioLibrary(const std::string& name, std::string& error);

// A GVariant type string as the type it names, without a call into the library.
inline const GVariantType* GioVariantType(const char* typeString) {
  return reinterpret_cast<const GVariantType*>(typeString);
}
