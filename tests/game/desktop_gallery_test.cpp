// The desktop's file chooser against stand-ins: a portal service on a private session bus, and
// zenity and kdialog programs on a private program path.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "engine/log.h"
#include "platform/desktop_gallery.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

// A chooser program that records its arguments, prints `pick` and exits with `code`.
void StandIn(const fs::path& dir, const std::string& name, const std::string& pick, int code) {
  const fs::path file = dir / name;
  // The script writes its arguments one per line to "<name>.args" beside itself, so the tests take
  // that file as the sign that the program was asked. It prints the pick whatever the exit code
  // is, which leaves the code alone to tell a choice from a cancel. The pick stands between single
  // quotes in the shell text, so it must not contain one.
  std::ofstream(file) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir / (name + ".args")).string() << "'\n"
                      << "printf '%s\\n' '" << pick << "'\nexit " << code << "\n";
  fs::permissions(file, fs::perms::owner_all);
}

// A file that does not exist reads as an empty string, so a later search in it fails the
// expectation rather than throwing.
std::string Read(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The bus address names a socket that is not there, so connecting fails and the choice falls to
// the programs. The program path holds just the test's directory, which keeps a zenity installed
// on the machine out of the result.
DesktopGalleryConfig NoPortal(const fs::path& programs) {
  DesktopGalleryConfig config;
  config.busAddress = "unix:path=" + (programs / "no-bus").string();
  config.programPath = programs.string();
  return config;
}

// A private bus: dbus-daemon started for the test and stopped with it.
class PrivateBus {
 public:
  // With --fork the started command returns while the daemon stays behind, so closing the pipe
  // does not stop the bus and the printed process id is kept for the destructor. The address is
  // read first and the id second. If the daemon cannot be started the address stays empty, which
  // the test asserts on.
  PrivateBus() {
    FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (!out) return;
    char line[512] = {};
    if (std::fgets(line, sizeof line, out)) address_ = std::string(line).substr(0, std::string(line).find('\n'));
    if (std::fgets(line, sizeof line, out)) pid_ = std::atoi(line);
    ::pclose(out);
  }
  ~PrivateBus() {
    // The check matters because kill with process id 0 would signal the test's own process group.
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  const std::string& address() const { return address_; }

 private:
  std::string address_;
  int pid_ = 0;
};

// GDBus checks incoming calls against this description before OnCall runs. OnCall can therefore
// take the third argument as the options dictionary without testing its type.
constexpr const char* kFileChooserXml =
    "<node><interface name='org.freedesktop.portal.FileChooser'>"
    "<method name='OpenFile'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "</interface></node>";

// The portal's stand-in: answers OpenFile with a request object, then its Response signal.
class StandInPortal {
 public:
  // The thread is started in the body, once the mutex, the condition and the flags declared after
  // thread_ exist. The constructor then waits for started_, so owned_ and loop_ have their final
  // values before the test can read them.
  StandInPortal(const std::string& address, guint32 code, std::string uri) : code_(code), uri_(std::move(uri)) {
    thread_ = std::thread([this, address] { Run(address); });
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return started_; });
  }
  // A null loop_ means that no connection was made. Run then ends by itself and the join needs no
  // quit.
  ~StandInPortal() {
    if (loop_) g_main_loop_quit(loop_);
    thread_.join();
  }
  bool owned() const { return owned_; }
  // Returns a copy under the lock, since OnCall writes the text on the portal's thread.
  std::string options() {
    std::lock_guard lock(mutex_);
    return options_;
  }

 private:
  // Runs on the portal's thread for an OpenFile call. It answers with the path of a request object
  // and then sends the result as a signal from that path, so the caller must be listening on the
  // same path to learn of it.
  static void OnCall(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar*,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<StandInPortal*>(data);
    GVariant* options = g_variant_get_child_value(parameters, 2);
    gchar* printed = g_variant_print(options, FALSE);
    const gchar* token = "t";
    // The lookup leaves the default token in place when the option is missing. The "&s" format
    // borrows the string from options, so the path has to be built before options is released.
    g_variant_lookup(options, "handle_token", "&s", &token);
    std::string name = sender + 1;
    for (char& c : name)
      if (c == '.') c = '_';
    // The caller's unique bus name becomes a path element by dropping the leading colon and
    // turning dots into underscores. A sender ":1.42" with token "abc" gives a path ending in
    // "request/1_42/abc".
    const std::string path = "/org/freedesktop/portal/desktop/request/" + name + "/" + token;
    {
      std::lock_guard lock(self->mutex_);
      self->options_ = printed;
    }
    g_free(printed);
    g_variant_unref(options);
    // The reply goes out before the signal, so the caller is given the request path ahead of the
    // response.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    // The address is sent with the cancel code as well, so a chooser that looked at the results
    // and ignored the code would wrongly report a file.
    const gchar* uris[] = {self->uri_.c_str(), nullptr};
    g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, -1));
    g_dbus_connection_emit_signal(bus, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(u@a{sv})", self->code_, g_variant_builder_end(&results)), nullptr);
  }

  // Body of the portal's thread. It connects, registers the object, claims the name, releases the
  // waiting constructor and then serves calls until the destructor quits the loop. The private
  // context is made the thread's default first, because GDBus delivers method calls to the context
  // that was the default when the object was registered.
  void Run(const std::string& address) {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (bus) {
      GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kFileChooserXml, nullptr);
      static const GDBusInterfaceVTable vtable = {OnCall, nullptr, nullptr, {}};
      // The object is registered before the name is requested, so whoever finds the name on the
      // bus also finds the object behind it.
      g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", info->interfaces[0], &vtable, this,
                                        nullptr, nullptr);
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
          -1, nullptr, nullptr);
      // Without a reply owned_ stays false, and the test stops at its assertion on it.
      if (reply) {
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        owned_ = result == 1;
        g_variant_unref(reply);
      }
      loop_ = g_main_loop_new(context, FALSE);
      g_dbus_node_info_unref(info);
    }
    {
      // Set even when the connection failed, since the constructor would otherwise wait forever.
      std::lock_guard lock(mutex_);
      started_ = true;
    }
    ready_.notify_all();
    if (loop_) {
      g_main_loop_run(loop_);
      g_main_loop_unref(loop_);
    }
    if (bus) {
      // Closing the connection gives the bus name back, which lets the portal of the next round
      // claim it on the same bus.
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  guint32 code_;
  std::string uri_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool started_ = false;
  bool owned_ = false;
  GMainLoop* loop_ = nullptr;
  std::string options_;
};

}  // namespace

TEST(DesktopGallery, WithoutAPortalZenityThenKdialogAreAskedAndACancelAsksNoMore) {
  // The space, the dash that starts the file name and the accented letter must all survive the
  // trip through the program's output. The file itself is never created.
  const std::string pick = "/tmp/-my photo é.jpg";
  struct Case {
    const char* what;
    int zenity;   // exit code; -1: not installed
    int kdialog;  // exit code; -1: not installed
    bool picked;
    const char* ran;  // the program whose arguments were recorded
  };
  // Exit code 1 from zenity counts as the user's cancel and ends the asking, while 5 counts as a
  // failure and passes the question on to kdialog. In the first case both programs would answer,
  // which shows that zenity comes first.
  const Case cases[] = {
      {"zenity picks", 0, 0, true, "zenity"},
      {"only kdialog", -1, 0, true, "kdialog"},
      {"zenity cancelled", 1, 0, false, "zenity"},
      {"zenity broken", 5, 0, true, "kdialog"},
      {"neither", -1, -1, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case keeps the argument files of an earlier case from satisfying
    // the checks.
    testing_support::TempDir programs;
    if (c.zenity >= 0) StandIn(programs.path(), "zenity", pick, c.zenity);
    if (c.kdialog >= 0) StandIn(programs.path(), "kdialog", pick, c.kdialog);
    const GalleryPick result = RunDesktopChooser(NoPortal(programs.path()), "Pick one");
    EXPECT_EQ(result.file.has_value(), c.picked);
    if (c.picked) {
      EXPECT_EQ(result.file->string(), pick);
    }
    // A cancel gives neither a file nor an error. An error is expected just where no program could
    // be run.
    EXPECT_EQ(result.error.empty(), c.ran != nullptr);
    if (!c.ran) {
      EXPECT_NE(result.error.find("zenity: not found"), std::string::npos);
      EXPECT_NE(result.error.find("kdialog: not found"), std::string::npos);
      continue;
    }
    const std::string args = Read(programs.path() / (std::string(c.ran) + ".args"));
    EXPECT_NE(args.find(std::string(c.ran) == "zenity" ? "--file-selection" : "--getopenfilename"), std::string::npos);
    EXPECT_NE(args.find("Pick one"), std::string::npos);
    EXPECT_NE(args.find("*.jpg"), std::string::npos);
    if (std::string(c.what) == "zenity cancelled") {
      // kdialog was installed here and would have picked, so the missing record shows that it was
      // not asked.
      EXPECT_FALSE(fs::exists(programs.path() / "kdialog.args"));
    }
  }
}

// GIO is loaded when the chooser first opens; without it the chooser fails with the reason
// (logged), and no program is asked.
TEST(DesktopGallery, WithoutTheGioLibraryTheChooserFailsWithTheReason) {
  testing_support::TempDir programs;
  StandIn(programs.path(), "zenity", "/tmp/picked.png", 0);
  DesktopGalleryConfig config = NoPortal(programs.path());
  config.gioLibrary = (programs.path() / "libgio-missing.so.0").string();
  eng::LogCapture log;
  // The second opening must fail with the same reason and log again, which is why two log entries
  // are counted below.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    const GalleryPick pick = RunDesktopChooser(config, "Pick one");
    EXPECT_FALSE(pick.file.has_value());
    EXPECT_NE(pick.error.find("could not be loaded"), std::string::npos) << pick.error;
    EXPECT_NE(pick.error.find("libgio-missing.so.0"), std::string::npos) << pick.error;
  }
  EXPECT_EQ(log.Count("no picture chooser"), 2u);
  EXPECT_FALSE(fs::exists(programs.path() / "zenity.args"));
}

TEST(DesktopGallery, ThePortalOnAPrivateBusAnswersWithThePickedFileOrACancel) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
  const std::string file = "/tmp/my photo é.png";
  // The portal speaks in file URIs, where the space becomes %20 and the accented letter is
  // percent-encoded too. The chooser has to decode them for the path to equal the original.
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  for (guint32 code : {0u, 1u}) {
    SCOPED_TRACE(code);
    StandInPortal portal(bus.address(), code, uri);
    ASSERT_TRUE(portal.owned());
    testing_support::TempDir programs;
    // Prints a different path from the portal's, so a fallback to the program would also show in
    // the picked file.
    StandIn(programs.path(), "zenity", "/not/this/one.png", 0);
    DesktopGalleryConfig config;
    config.busAddress = bus.address();
    config.programPath = programs.path().string();
    auto job = DesktopGallery(config).OpenGallery("Pick one");
    // Polls for at least 20 seconds (100000 waits of 200 microseconds) before giving up, so a
    // portal that never answers fails the test instead of hanging it. Take is called once the job
    // is ready.
    for (int i = 0; i < 100000 && !job->ready(); ++i) std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_TRUE(job->ready());
    const GalleryPick pick = job->Take();
    EXPECT_TRUE(pick.error.empty()) << pick.error;
    EXPECT_EQ(pick.file.has_value(), code == 0);
    if (pick.file) {
      EXPECT_EQ(pick.file->string(), file);
    }
    const std::string options = portal.options();
    EXPECT_NE(options.find("'*.png'"), std::string::npos) << options;
    EXPECT_NE(options.find("'image/jpeg'"), std::string::npos) << options;
    EXPECT_NE(options.find("handle_token"), std::string::npos) << options;
    // The portal answered: no program was asked.
    EXPECT_FALSE(fs::exists(programs.path() / "zenity.args"));
  }
  g_free(uri);
}
