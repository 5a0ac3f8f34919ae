// Zendula's native host: builds its context, initialises the toolkit,
// makes sure one instance runs per session, and shows the window.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_context.hpp"
#include "close_signals.hpp"
#include "command_export.hpp"
#include "command_line.hpp"
#include "file_chooser.hpp"
#include "idle_inhibit.hpp"
#include "main_window.hpp"
#include "output_latency.hpp"
#include "output_latency_watch.hpp"
#include "session_bus.hpp"
#include "single_instance.hpp"
#include "sound_export.hpp"
#include "theme_portal.hpp"
#include "web_processes.hpp"

namespace zendula {
namespace {

constexpr int kStartupFailure = 101;
// Allocations from this size up get mappings of their own (the default).
constexpr int kUnpackedAssetMapping = 128 * 1024;

int fail(const std::string& line, int status = kStartupFailure) {
  std::fprintf(stderr, "%s\n", line.c_str());
  return status;
}

// GTK is given the program name only: the arguments that reach this far
// belong to the first instance, and GTK must not take any for its own.
Result<bool> init_toolkit(const char* program) {
  int argc = 1;
  char* args[] = {const_cast<char*>(program), nullptr};
  char** argv = args;
  GError* raw = nullptr;
  const bool ok = gtk_init_with_args(&argc, &argv, nullptr, nullptr, nullptr, &raw);
  GErrorPtr error(raw);
  if (!ok) return Error{"Failed to initialize gtk backend!: " + describe(error)};
  return true;
}

std::optional<std::string_view> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return value;
}

// Settles the session bus before anything can connect to one. GLib, GTK's
// accessibility bridge and the web engine's processes (which inherit the
// environment) all read this one variable, and left without it they would
// start a bus of their own through dbus-launch. "disabled:" is an address
// that every client refuses at once, so with no bus the program simply runs
// without one.
void settle_session_bus() {
  const auto is_socket = [](const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
  };
  const auto address = session_bus_address(
      {variable("DBUS_SESSION_BUS_ADDRESS"), variable("XDG_RUNTIME_DIR")}, is_socket);
  setenv("DBUS_SESSION_BUS_ADDRESS", address ? address->c_str() : "disabled:", 1);
}

// The first instance from its loop's first turn to its end.
struct Shell {
  explicit Shell(AppContext& app) : context(&app) {}

  AppContext* context;
  SingleInstance* instance = nullptr;
  IdleInhibitor* idle = nullptr;
  GMainLoop* loop = nullptr;
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<FileChooser> files;    // released before the window it belongs to
  std::unique_ptr<SoundExport> exports;  // the same
  std::unique_ptr<OutputLatencyWatch> latency;
  std::unique_ptr<OutputLatencyWatch> input_latency;
  bool closing = false;
  int status = 0;

  void open_window() {
    if (closing) return;
    auto created = MainWindow::create(
        *context, [this] { close(); },
        [this](JSCValue* message) {
          idle->page_message(message);
          if (files) files->page_message(message);
          if (exports) exports->page_message(message);
        });
    if (!created) {
      std::fprintf(stderr, "Failed to setup app: %s\n", created.error().message.c_str());
      status = 1;
      close();
      return;
    }
    window = created.take();
    idle->follow(window->window());
    files = std::make_unique<FileChooser>(window->window(), window->web_view());
    exports = std::make_unique<SoundExport>(window->window(), window->web_view());
    // The page's sound plays, and its microphone records, from the web
    // engine's processes, below this one.
    const auto engine = [] { return descendants(process_parents(), getpid()); };
    latency = std::make_unique<OutputLatencyWatch>(
        StreamDirection::Playback, engine, [this](double seconds) {
          if (window) window->report_latency(seconds, StreamDirection::Playback);
        });
    input_latency = std::make_unique<OutputLatencyWatch>(
        StreamDirection::Capture, engine, [this](double seconds) {
          if (window) window->report_latency(seconds, StreamDirection::Capture);
        });
  }

  // The one way out, whatever asked for it. The name goes first, while the
  // window is still up: a launch made once the window has gone must become a
  // first instance, not hand over to this one while it waits for its web
  // engine to finish.
  // The page is given its moment to write what it keeps before the loop
  // ends and the window with it.
  void close() {
    if (closing) return;
    closing = true;
    idle->release();
    instance->release();
    if (!window) return g_main_loop_quit(loop);
    window->finish_page([this] { g_main_loop_quit(loop); });
  }
};

// The arguments after the program's name.
std::vector<std::string_view> arguments_of(int argc, char** argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

// --help and --version are answered before anything else is touched: no
// display, no bus, no window, so they work over ssh, in scripts and while
// another instance runs.
std::optional<int> answer_command_line(int argc, char** argv) {
  const auto arguments = arguments_of(argc, argv);
  std::string out;
  switch (command_action(arguments)) {
    case CommandAction::Run:
    case CommandAction::Export:
      return std::nullopt;
    case CommandAction::Help:
      out = help_text();
      break;
    case CommandAction::Version:
      out = version_text();
      break;
  }
  // A full disk or a closed pipe is an error, not an answer.
  const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
  if (!written || std::fflush(stdout) != 0) {
    std::perror("zendula: standard output");
    return 1;
  }
  return 0;
}

constexpr int kUsageError = 2;

// `--export`: no window shown, no sound device, no single instance (it
// runs beside an open Zendula and never hands over to it).
int export_from_command_line(int argc, char** argv) {
  const auto arguments = arguments_of(argc, argv);
  auto command = parse_export(arguments);
  if (!command) {
    return fail("zendula: " + command.error().message + " (see zendula --help)", kUsageError);
  }
  settle_session_bus();
  // The web engine's processes leave Ctrl+C and a logout to this one,
  // which removes the unfinished file before it ends.
  take_close_signals_on_own_thread();
  auto context = build_context_on_thread();
  if (!context) return fail(context.error().message);
  if (auto toolkit = init_toolkit(argc > 0 ? argv[0] : "zendula"); !toolkit) {
    return fail(toolkit.error().message);
  }
  const int status = run_command_export(context.value(), command.value());
  wait_for_child_processes(std::chrono::seconds(5));
  return status;
}

int run(int argc, char** argv) {
  if (auto answered = answer_command_line(argc, argv)) return *answered;
  if (command_action(arguments_of(argc, argv)) == CommandAction::Export) {
    return export_from_command_line(argc, argv);
  }
  // Assets are unpacked into buffers that live only until the web engine has
  // read them. With the allocator's sliding threshold, after the first large
  // one is freed the next ones come from a worker thread's heap and stay
  // resident once freed; a fixed threshold gives each its own mapping,
  // handed back to the system whole when it is freed.
  mallopt(M_MMAP_THRESHOLD, kUnpackedAssetMapping);
  // First, while this is the only thread: setenv is not safe beside others,
  // and the signal mask set here is the one every later thread inherits.
  settle_session_bus();
  take_close_signals_on_own_thread();
  auto context = build_context_on_thread();
  if (!context) return fail(context.error().message);

  if (auto toolkit = init_toolkit(argc > 0 ? argv[0] : "zendula"); !toolkit) {
    return fail(toolkit.error().message);
  }

  Shell shell(context.value());
  SingleInstance instance(std::string(context.value().identifier), [&shell] {
    if (shell.window) shell.window->present();
  });
  if (instance.claim(arguments_utf8(argc, argv)) == InstanceRole::HandedOver) return 0;
  shell.instance = &instance;

  // Only a first instance keeps the screen awake; a launch that hands over
  // never gets this far.
  IdleInhibitor idle(context.value().identifier);
  shell.idle = &idle;

  ThemePortal theme;
  theme.follow();

  GMainLoopPtr main_loop(g_main_loop_new(nullptr, FALSE));
  if (!main_loop) return fail("error while running Zendula: the event loop could not be created");
  shell.loop = main_loop.get();

  // The desktop logging out (SIGTERM), Ctrl+C in a terminal (SIGINT) and a
  // closed terminal (SIGHUP) close the program as its close button does, so
  // that the page's last writes reach the disk and the name is freed.
  std::vector<SourceHandle> signal_sources;
  for (int signal : kCloseSignals) {
    signal_sources.emplace_back(g_unix_signal_add(
        signal,
        [](gpointer data) -> gboolean {
          static_cast<Shell*>(data)->close();
          return G_SOURCE_CONTINUE;
        },
        &shell));
  }

  // The window is created once the loop runs, as the first thing it does.
  g_idle_add_once([](gpointer data) { static_cast<Shell*>(data)->open_window(); }, &shell);
  g_main_loop_run(shell.loop);
  // Releasing the window lets the web engine close its page and storage;
  // its processes write what the page stored as they end, so wait for them.
  shell.latency.reset();
  shell.input_latency.reset();
  shell.files.reset();
  shell.exports.reset();
  shell.window.reset();
  wait_for_child_processes(std::chrono::seconds(5));
  return shell.status;
}

}  // namespace
}  // namespace zendula

int main(int argc, char** argv) { return zendula::run(argc, argv); }
