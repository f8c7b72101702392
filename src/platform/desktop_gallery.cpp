/*
 * Asks the user for a picture file through a chain of choosers and returns one GalleryPick.
 * OpenGallery starts RunDesktopChooser as a background job; that loads GIO, tries the portal, then
 * runs zenity and kdialog until one gives a pick or a cancel. The portal accepts the request in a
 * method call but answers later by a signal, so AskPortal runs its own event loop until OnResponse
 * has filled a Response on its stack. A failed chooser leaves its reason in a text, and the
 * reasons are joined when none has worked.
 */
#include "platform/desktop_gallery.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>

#include "engine/log.h"
#include "platform/gio_library.h"

namespace {

namespace fs = std::filesystem;

// Owners of what the library hands out, freed through the library's own functions.
struct ObjectUnref {
  const GioLibrary* g;
  void operator()(GDBusConnection* c) const { g->object_unref(c); }
};
struct VariantUnref {
  const GioLibrary* g;
  void operator()(GVariant* v) const { g->variant_unref(v); }
};
struct ErrorFree {
  const GioLibrary* g;
  void operator()(GError* e) const { g->error_free(e); }
};
struct TextFree {
  const GioLibrary* g;
  void operator()(gchar* s) const { g->free(s); }
};
using Connection = std::unique_ptr<GDBusConnection, ObjectUnref>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;
using Error = std::unique_ptr<GError, ErrorFree>;
using Text = std::unique_ptr<gchar, TextFree>;

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

// The portal's answer, filled by the Response signal.
struct Response {
  const GioLibrary* g = nullptr;
  bool done = false;
  // Starts as a non-zero code, so a request that never gets its answer cannot pass for a success.
  guint32 code = 2;
  std::optional<fs::path> file;
};

// Runs inside AskPortal's main_context_iteration, on the same thread, so it fills the Response
// without a lock.
void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                gpointer data) {
  auto* r = static_cast<Response*>(data);
  const GioLibrary* g = r->g;
  GVariant* results = nullptr;
  g->variant_get(parameters, "(u@a{sv})", &r->code, &results);
  // The `@` format hands over a reference to the results, which this releases; the `u` value is
  // copied straight into the code.
  const Variant owned(results, {g});
  r->done = true;
  if (r->code != 0) return;
  const gchar** uris = nullptr;
  // The strings in this array still belong to `results`; only the array itself is freed below, and
  // `owned` has to live until they have been read.
  if (!g->variant_lookup(results, "uris", "^a&s", &uris) || !uris) return;
  if (uris[0]) {
    // A URI that is no local file gives null: the file stays unset and the caller sees the same
    // pick as after a cancel.
    const Text name(g->filename_from_uri(uris[0], nullptr, nullptr), {g});
    if (name) r->file = fs::path(name.get());
  }
  g->free(uris);
}

std::string Token() {
  std::random_device seed;
  return "marrowfin" + std::to_string(seed() % 1000000000u);
}

// The request object the portal will answer on: the caller's unique name without its colon and
// with dots as underscores, and the token.
std::string RequestPath(const GioLibrary& g, GDBusConnection* bus, const std::string& token) {
  const gchar* unique = g.dbus_connection_get_unique_name(bus);
  std::string sender = unique ? unique : "";
  // ":1.42" becomes "1_42", so token "t7" gives "/org/freedesktop/portal/desktop/request/1_42/t7".
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

// Returns a floating variant: the g.variant_new call in AskPortal takes it over, so nothing here
// frees it. The token has to be the one given to RequestPath, or the answer comes on another path.
GVariant* OpenFileOptions(const GioLibrary& g, const std::string& token) {
  GVariantBuilder patterns;
  g.variant_builder_init(&patterns, GioVariantType("a(us)"));
  for (const std::string& p : PicturePatterns()) g.variant_builder_add(&patterns, "(us)", 0u, p.c_str());
  g.variant_builder_add(&patterns, "(us)", 1u, "image/png");
  g.variant_builder_add(&patterns, "(us)", 1u, "image/jpeg");
  GVariantBuilder filters;
  g.variant_builder_init(&filters, GioVariantType("a(sa(us))"));
  // Adding a builder in this way also ends it, so `patterns` must be complete by now and is not
  // ended separately.
  g.variant_builder_add(&filters, "(sa(us))", "Pictures", &patterns);
  GVariantBuilder options;
  g.variant_builder_init(&options, GioVariantType("a{sv}"));
  g.variant_builder_add(&options, "{sv}", "handle_token", g.variant_new_string(token.c_str()));
  g.variant_builder_add(&options, "{sv}", "modal", g.variant_new_boolean(TRUE));
  g.variant_builder_add(&options, "{sv}", "multiple", g.variant_new_boolean(FALSE));
  g.variant_builder_add(&options, "{sv}", "filters", g.variant_builder_end(&filters));
  return g.variant_builder_end(&options);
}

Connection ConnectBus(const GioLibrary& g, const DesktopGalleryConfig& config, std::string& error) {
  GError* raw = nullptr;
  GDBusConnection* bus = nullptr;
  if (config.busAddress.empty()) {
    bus = g.bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw);
  } else {
    // The message-bus flag makes GIO register with the bus and get the unique name that
    // RequestPath needs.
    bus = g.dbus_connection_new_for_address_sync(
        config.busAddress.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw);
  }
  const Error owned(raw, {&g});
  if (!bus) error = owned ? owned->message : "no session bus";
  return Connection(bus, {&g});
}

// The portal's pick; nullopt with `error` set when no portal answers the request.
std::optional<GalleryPick> AskPortal(const GioLibrary& g, const DesktopGalleryConfig& config, const std::string& title, std::string& error) {
  // GIO delivers signals to the context that was the thread's default at subscription, so a
  // private one lets this thread wait for its answer without running the main loop.
  GMainContext* context = g.main_context_new();
  g.main_context_push_thread_default(context);
  std::optional<GalleryPick> pick;
  {
    Connection bus = ConnectBus(g, config, error);
    if (bus) {
      const std::string token = Token();
      std::string path = RequestPath(g, bus.get(), token);
      Response response;
      response.g = &g;
      // Subscribed before the call: an answer sent right after the request is accepted would
      // otherwise be lost.
      guint subscription = g.dbus_connection_signal_subscribe(bus.get(), kPortal, "org.freedesktop.portal.Request",
                                                              "Response", path.c_str(), nullptr,
                                                              G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &response, nullptr);
      GError* raw = nullptr;
      // The time limit covers the portal's acceptance of the request, not the time the user takes
      // to choose.
      const Variant reply(g.dbus_connection_call_sync(
          bus.get(), kPortal, kPortalPath, "org.freedesktop.portal.FileChooser", "OpenFile",
          g.variant_new("(ss@a{sv})", "", title.c_str(), OpenFileOptions(g, token)), GioVariantType("(o)"),
          G_DBUS_CALL_FLAGS_NONE, config.portalCallTimeoutMs, nullptr, &raw), {&g});
      const Error failed(raw, {&g});
      if (reply) {
        const gchar* handle = nullptr;
        g.variant_get(reply.get(), "(&o)", &handle);
        if (handle && path != handle) {
          // An older portal picks its own request path.
          g.dbus_connection_signal_unsubscribe(bus.get(), subscription);
          path = handle;
          subscription = g.dbus_connection_signal_subscribe(bus.get(), kPortal, "org.freedesktop.portal.Request",
                                                            "Response", path.c_str(), nullptr,
                                                            G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &response, nullptr);
        }
        while (!response.done && !g.dbus_connection_is_closed(bus.get())) g.main_context_iteration(context, TRUE);
        // An accepted request settles the matter: a cancel gives an empty pick, not nullopt, so no
        // second chooser opens.
        pick = GalleryPick{};
        if (response.done && response.code == 0) pick->file = response.file;
        if (!response.done) error = "the portal went away";
      } else {
        error = failed ? failed->message : "the portal did not answer";
      }
      // Must come before `response` goes out of scope, as the subscription holds its address.
      g.dbus_connection_signal_unsubscribe(bus.get(), subscription);
    }
  }
  while (g.main_context_iteration(context, FALSE)) {
  }
  g.main_context_pop_thread_default(context);
  g.main_context_unref(context);
  return pick;
}

// Searches the folders in order and skips empty entries: "/usr/bin::/opt/bin" is two folders. The
// error code keeps an unreadable folder from throwing; it counts as a miss.
std::optional<fs::path> FindProgram(const GioLibrary& g, const std::string& name, const std::string& searchPath) {
  const char* env = std::getenv("PATH");
  std::istringstream dirs(searchPath.empty() ? (env ? env : "") : searchPath);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const fs::path candidate = fs::path(dir) / name;
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec) && g.file_test(candidate.c_str(), G_FILE_TEST_IS_EXECUTABLE)) return candidate;
  }
  return std::nullopt;
}

enum class Outcome { Picked, Cancelled, Failed };

// Runs a chooser program; its first line of output is the chosen file.
Outcome RunProgram(const GioLibrary& g, const std::vector<std::string>& argv, std::optional<fs::path>& file, std::string& error) {
  // These pointers borrow from `argv`, which must stay unchanged until the child ends; the closing
  // null marks the end of the list.
  std::vector<gchar*> args;
  for (const std::string& a : argv) args.push_back(const_cast<gchar*>(a.c_str()));
  args.push_back(nullptr);
  gchar* out = nullptr;
  gint status = 0;
  GError* raw = nullptr;
  const bool ran = g.spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr, &out,
                                nullptr, &status, &raw);
  const Error failed(raw, {&g});
  const Text output(out, {&g});
  if (!ran) {
    error = failed ? failed->message : "cannot be started";
    return Outcome::Failed;
  }
  if (!WIFEXITED(status)) {
    error = "ended abnormally";
    return Outcome::Failed;
  }
  // Both programs exit with 1 on a cancel, which must end the chain; other non-zero codes let the
  // next program try.
  if (WEXITSTATUS(status) == 1) return Outcome::Cancelled;
  if (WEXITSTATUS(status) != 0) {
    error = "exit status " + std::to_string(WEXITSTATUS(status));
    return Outcome::Failed;
  }
  std::string line = output ? output.get() : "";
  if (const auto end = line.find('\n'); end != std::string::npos) line.erase(end);
  if (line.empty()) return Outcome::Cancelled;
  file = fs::path(line);
  return Outcome::Picked;
}

// Shares its parameters with KdialogArguments so that both fit the table in RunDesktopChooser. The
// filter reads "Pictures | *.png *.jpg" and so on.
std::vector<std::string> ZenityArguments(const GioLibrary&, const fs::path& program, const std::string& title) {
  std::string filter = "Pictures |";
  for (const std::string& p : PicturePatterns()) filter += " " + p;
  return {program.string(), "--file-selection", "--title=" + title, "--file-filter=" + filter};
}

std::vector<std::string> KdialogArguments(const GioLibrary& g, const fs::path& program, const std::string& title) {
  std::string filter = "Pictures (";
  for (size_t i = 0; i < PicturePatterns().size(); ++i) filter += (i ? " " : "") + PicturePatterns()[i];
  filter += ")";
  const char* home = g.get_home_dir();
  return {program.string(), "--title", title, "--getopenfilename", home ? home : ".", filter};
}

}  // namespace

const std::vector<std::string>& PicturePatterns() {
  // Upper case is listed too because glob matching can distinguish case.
  static const std::vector<std::string> patterns = {"*.png", "*.jpg", "*.jpeg", "*.PNG", "*.JPG", "*.JPEG"};
  return patterns;
}

GalleryPick RunDesktopChooser(const DesktopGalleryConfig& config, const std::string& title) {
  std::string loadError;
  const GioLibrary* g = config.gioLibrary.empty() ? LoadGioLibrary(loadError) : LoadGioLibrary(config.gioLibrary, loadError);
  if (!g) {
    // The portal and the programs are both reached through it: nothing can be asked.
    eng::LogError("Gallery: no picture chooser: " + loadError);
    return {std::nullopt, loadError};
  }
  std::string portalError;
  if (auto pick = AskPortal(*g, config, title, portalError)) return *pick;
  eng::LogInfo("Gallery: no desktop portal (" + portalError + "); trying zenity and kdialog");
  std::string errors = "portal: " + portalError;
  using Arguments = std::vector<std::string> (*)(const GioLibrary&, const fs::path&, const std::string&);
  const std::pair<const char*, Arguments> programs[] = {{"zenity", ZenityArguments}, {"kdialog", KdialogArguments}};
  for (const auto& [name, arguments] : programs) {
    const auto program = FindProgram(*g, name, config.programPath);
    if (!program) {
      errors += std::string("; ") + name + ": not found";
      continue;
    }
    GalleryPick pick;
    std::string error;
    const Outcome outcome = RunProgram(*g, arguments(*g, *program, title), pick.file, error);
    // A cancel returns here as well, with no file and no error, so the user is not asked again by
    // the next program.
    if (outcome != Outcome::Failed) return pick;
    // Builds up to, for example, "portal: no session bus; zenity: not found; kdialog: exit status
    // 2".
    errors += std::string("; ") + name + ": " + error;
  }
  return {std::nullopt, errors};
}

std::shared_ptr<eng::BackgroundJob<GalleryPick>> DesktopGallery::OpenGallery(const std::string& title) {
  // Config and title are copied into the job, which may outlive this object.
  return eng::BackgroundJob<GalleryPick>::Start([config = config_, title] { return RunDesktopChooser(config, title); });
}
