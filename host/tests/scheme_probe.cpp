// Opens the program's real window and page, then has the page fetch assets
// of the private scheme through the real handler and reports what it saw as
// one JSON object on standard output:
//   headers:  for each path, the status and response headers of one fetch;
//   seen:     for each path, each distinct "status type length sha256" seen
//             over `rounds` fetches of every path, at most 64 at a time,
//             with how often;
//   failed:   fetches that rejected, with their reasons;
//   unresolved: the answer to a request that the resolver cannot answer, or
//             "none" when none came within 10 s.
// Usage: scheme_probe <rounds> <path>...
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app_context.hpp"
#include "gobject_ptr.hpp"
#include "main_window.hpp"
#include "scheme_handler.hpp"

namespace zendula {
namespace {

// A scheme whose resolver yields nothing, as when resolving failed.
constexpr const char* kUnanswerable = "zendula-unanswerable";

constexpr const char* kProbe = R"js(
const paths = JSON.parse(pathList);
const hex = (buffer) =>
  [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');
const headersOf = (response) => Object.fromEntries([...response.headers.entries()]);

const headers = {};
for (const path of paths) {
  const response = await fetch(path);
  headers[path] = { status: response.status, headers: headersOf(response) };
  await response.arrayBuffer();
}

const queue = [];
for (let round = 0; round < rounds; round++) queue.push(...paths);
const seen = Object.fromEntries(paths.map((path) => [path, {}]));
const failed = [];
let next = 0;
async function fetchAll() {
  while (next < queue.length) {
    const path = queue[next++];
    try {
      const response = await fetch(path);
      const body = await response.arrayBuffer();
      const digest = hex(await crypto.subtle.digest('SHA-256', body));
      const what = [response.status, response.headers.get('content-type'), body.byteLength, digest].join(' ');
      seen[path][what] = (seen[path][what] ?? 0) + 1;
    } catch (error) {
      failed.push(path + ': ' + error);
    }
  }
}
await Promise.all(Array.from({ length: 64 }, fetchAll));

const unresolved = await Promise.race([
  fetch(unanswerable).then(async (response) => ({
    status: response.status,
    headers: headersOf(response),
    body: await response.text(),
  }), (error) => 'rejected: ' + error),
  new Promise((resolve) => setTimeout(() => resolve('none'), 10000)),
]);
return JSON.stringify({ headers, seen, failed: failed.slice(0, 20), unresolved });
)js";

struct Probe {
  GMainLoop* loop;
  int status = 1;
};

// The engine passes plain values only, so the paths travel as one JSON array.
GVariant* probe_arguments(int rounds, const std::vector<std::string>& paths) {
  std::string list = "[";
  for (const std::string& path : paths) {
    GCharPtr quoted(g_strescape(path.c_str(), nullptr));
    list += (list.size() > 1 ? ",\"" : "\"") + std::string(quoted.get()) + "\"";
  }
  list += "]";
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&args, "{sv}", "pathList", g_variant_new_string(list.c_str()));
  g_variant_builder_add(&args, "{sv}", "rounds", g_variant_new_int32(rounds));
  const std::string unanswerable = std::string(kUnanswerable) + "://localhost/any";
  g_variant_builder_add(&args, "{sv}", "unanswerable", g_variant_new_string(unanswerable.c_str()));
  return g_variant_builder_end(&args);
}

void on_result(GObject* view, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  GError* raw = nullptr;
  auto value = adopt(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  GErrorPtr error(raw);
  if (!value) {
    std::fprintf(stderr, "the probe failed in the page: %s\n", describe(error).c_str());
  } else {
    GCharPtr json(jsc_value_to_string(value.get()));
    std::printf("%s\n", json.get());
    probe->status = 0;
  }
  g_main_loop_quit(probe->loop);
}

int run(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: scheme_probe <rounds> <path>...\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  const std::vector<std::string> paths(argv + 2, argv + argc);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  auto context = build_context_on_thread();
  if (!context) {
    std::fprintf(stderr, "%s\n", context.error().message.c_str());
    return 2;
  }
  GMainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
  Probe probe{loop.get()};
  auto window = MainWindow::create(context.value(), [&probe] { g_main_loop_quit(probe.loop); });
  if (!window) {
    std::fprintf(stderr, "%s\n", window.error().message.c_str());
    return 2;
  }
  WebKitWebView* view = window.value()->web_view();
  register_uri_scheme(webkit_web_view_get_context(view), kUnanswerable,
                      [](std::string_view) { return std::optional<AssetResponse>(); });

  struct Start {
    GVariantPtr arguments;
    Probe* probe;
  } start{GVariantPtr(g_variant_ref_sink(probe_arguments(rounds, paths))), &probe};
  // The probe runs in the page once it has loaded, beside the page's own script.
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
                     if (event != WEBKIT_LOAD_FINISHED) return;
                     auto* start = static_cast<Start*>(data);
                     webkit_web_view_call_async_javascript_function(
                         view, kProbe, -1, start->arguments.get(), nullptr, nullptr, nullptr,
                         &on_result, start->probe);
                   }),
                   &start);
  g_main_loop_run(loop.get());
  return probe.status;
}

}  // namespace
}  // namespace zendula

int main(int argc, char** argv) { return zendula::run(argc, argv); }
