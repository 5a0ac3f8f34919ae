#include "scheme_handler.hpp"

#include <libsoup/soup.h>

#include <exception>
#include <memory>
#include <string>

#include "gobject_ptr.hpp"
#include "identity.hpp"
#include "main_thread.hpp"

namespace zendula {
namespace {

// Each job shares the resolver, so that a job still running when the web
// context goes keeps it alive.
using SharedResolver = std::shared_ptr<const Resolver>;

struct Job {
  SharedResolver resolve;
  std::string uri;
};

void resolve_in_worker(GTask* task, gpointer, gpointer task_data, GCancellable*) {
  const auto* job = static_cast<const Job*>(task_data);
  std::optional<AssetResponse> resolved;
  try {
    resolved = (*job->resolve)(job->uri);
  } catch (const std::exception&) {
    // Out of memory while decompressing, say: answered on the main loop.
  }
  if (!resolved) {
    g_task_return_pointer(task, nullptr, nullptr);
    return;
  }
  auto* response = new AssetResponse(std::move(*resolved));
  g_task_return_pointer(task, response, [](gpointer p) { delete static_cast<AssetResponse*>(p); });
}

// The request from its arrival to its answer. It is a WebKit object, so it
// stays with the main thread: were it the task's source object, a worker
// dropping the task's last reference would release it there.
struct Pending {
  GObjectPtr<WebKitURISchemeRequest> request;
};

// Runs on the main loop: hands the finished response to the web engine.
void complete_on_main(GObject*, GAsyncResult* result, gpointer data) {
  expect_main_thread("a scheme request is completed on the main thread");
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  WebKitURISchemeRequest* request = pending->request.get();
  std::unique_ptr<AssetResponse> response(
      static_cast<AssetResponse*>(g_task_propagate_pointer(G_TASK(result), nullptr)));
  // Every request is answered: one left unfinished keeps the page waiting.
  if (!response) {
    response = std::make_unique<AssetResponse>(
        unanswered_response(webkit_uri_scheme_request_get_uri(request)));
  }

  const gsize length = response->body.size();
  auto* body = new std::string(std::move(response->body));
  GBytesPtr bytes(g_bytes_new_with_free_func(
      body->data(), length, [](gpointer p) { delete static_cast<std::string*>(p); }, body));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));

  auto scheme_response = adopt(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(scheme_response.get(), response->status, nullptr);
  webkit_uri_scheme_response_set_content_type(scheme_response.get(),
                                              response->content_type.c_str());
  // WebKit's fetch only sees headers from this map, and streaming compilation
  // of the core needs its application/wasm type there.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", response->content_type.c_str());
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(kOrigin).c_str());
  webkit_uri_scheme_response_set_http_headers(scheme_response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, scheme_response.get());
}

void on_request(WebKitURISchemeRequest* request, gpointer user_data) {
  expect_main_thread("a scheme request arrives on the main thread");
  // Debug builds check where each request is finally released.
  g_object_weak_ref(
      G_OBJECT(request),
      [](gpointer, GObject*) {
        expect_main_thread("a scheme request is released on the main thread");
      },
      nullptr);
  const SharedResolver& resolve = *static_cast<const SharedResolver*>(user_data);
  auto task = adopt(g_task_new(nullptr, nullptr, &complete_on_main, new Pending{retain(request)}));
  g_task_set_task_data(task.get(), new Job{resolve, webkit_uri_scheme_request_get_uri(request)},
                       [](gpointer p) { delete static_cast<Job*>(p); });
  g_task_run_in_thread(task.get(), &resolve_in_worker);
}

}  // namespace

void register_uri_scheme(WebKitWebContext* context, std::string_view scheme, Resolver resolve) {
  const std::string name(scheme);
  webkit_web_context_register_uri_scheme(
      context, name.c_str(), &on_request,
      new SharedResolver(std::make_shared<const Resolver>(std::move(resolve))),
      [](gpointer p) { delete static_cast<SharedResolver*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
}

void register_asset_scheme(WebKitWebContext* context, const Bundle& bundle) {
  register_uri_scheme(context, kScheme, [&bundle](std::string_view uri) {
    return std::optional<AssetResponse>(resolve_asset(bundle, uri, kScheme));
  });
}

}  // namespace zendula
