#include "scheme_handler.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "asset_resolver.hpp"
#include "gobject_ptr.hpp"
#include "identity.hpp"

namespace zendula {
namespace {

struct Job {
  const Bundle* bundle;
  std::string uri;
};

void resolve_in_worker(GTask* task, gpointer, gpointer task_data, GCancellable*) {
  const auto* job = static_cast<const Job*>(task_data);
  auto* response = new AssetResponse(resolve_asset(*job->bundle, job->uri, kScheme));
  g_task_return_pointer(task, response, [](gpointer p) { delete static_cast<AssetResponse*>(p); });
}

// Runs on the main loop: hands the finished response to the web engine.
void complete_on_main(GObject* source, GAsyncResult* result, gpointer) {
  auto* request = WEBKIT_URI_SCHEME_REQUEST(source);
  std::unique_ptr<AssetResponse> response(
      static_cast<AssetResponse*>(g_task_propagate_pointer(G_TASK(result), nullptr)));
  if (!response) return;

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
  auto* bundle = static_cast<const Bundle*>(user_data);
  // The task holds a reference to the request until it completes.
  auto task = adopt(g_task_new(request, nullptr, &complete_on_main, nullptr));
  g_task_set_task_data(task.get(), new Job{bundle, webkit_uri_scheme_request_get_uri(request)},
                       [](gpointer p) { delete static_cast<Job*>(p); });
  g_task_run_in_thread(task.get(), &resolve_in_worker);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const Bundle& bundle) {
  const std::string scheme(kScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &on_request,
                                         const_cast<Bundle*>(&bundle), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace zendula
