#include "main_window.hpp"

#include <string>
#include <utility>
#include <vector>

#include "identity.hpp"
#include "media_rule.hpp"
#include "output_latency.hpp"
#include "preferred_languages.hpp"
#include "scheme_handler.hpp"

namespace zendula {

// Local storage lives in the per-user data directory named by the
// identifier, whatever the executable is called, so settings survive
// restarts and renames.
GObjectPtr<WebKitWebsiteDataManager> user_data_manager() {
  const std::string id(kIdentifier);
  GCharPtr data(g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr));
  GCharPtr cache(g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr));
  return adopt(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.get(),
                   "base-cache-directory", cache.get(), nullptr)));
}

namespace {

// The page speaks the desktop's language on a first start: it reads it from
// the web view's preferred languages, which follow the locale only when
// the locale is installed. These follow its variables in any case.
void set_preferred_languages(WebKitWebContext* web_context) {
  std::vector<std::string_view> names;
  for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) {
    names.emplace_back(*name);
  }
  const auto tags = preferred_languages(names);
  if (tags.empty()) return;
  std::vector<const gchar*> list;
  for (const auto& tag : tags) list.push_back(tag.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_preferred_languages(web_context, list.data());
}

}  // namespace

GObjectPtr<WebKitSettings> page_settings() {
  auto settings = adopt(webkit_settings_new());
  WebKitSettings* s = settings.get();
  webkit_settings_set_enable_javascript(s, TRUE);
  webkit_settings_set_enable_webaudio(s, TRUE);
  webkit_settings_set_enable_webgl(s, TRUE);
  webkit_settings_set_enable_page_cache(s, TRUE);
  webkit_settings_set_enable_developer_extras(s, FALSE);
  webkit_settings_set_enable_html5_local_storage(s, TRUE);
  // The stage canvas is drawn on the CPU. The GPU canvas held the page's
  // main thread for about half a second at its first frame under a software
  // GL stack (setting up and compiling its shaders); that thread also runs
  // the audio look-ahead timer, so the next beat came late.
  webkit_settings_set_enable_2d_canvas_acceleration(s, FALSE);
  // The page is painted on the CPU too, into the window, only where it
  // changed: a few balls' worth of pixels a frame. Compositing layers on the
  // GPU instead recomposed the whole window every frame and kept a GL stack
  // with its shader compiler and texture caches in the web process. Under a
  // software GL that cost more than half a core for one swinging ball and
  // about 40 % of the web process's memory; the page needs no GPU.
  webkit_settings_set_hardware_acceleration_policy(s, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // The metronome sounds as soon as a stored scene is playing, without a
  // press, so the audio context must not wait for a user gesture.
  webkit_settings_set_media_playback_requires_user_gesture(s, FALSE);
  // "Listen to my playing" opens the microphone; each request is still
  // asked of `on_permission_request`, which allows only that.
  webkit_settings_set_enable_media_stream(s, TRUE);
  return settings;
}

namespace {

Result<GObjectPtr<GdkPixbuf>> decode_icon(std::span<const uint8_t> png) {
  GError* raw = nullptr;
  auto loader = adopt(gdk_pixbuf_loader_new_with_type("png", &raw));
  GErrorPtr error(raw);
  if (loader) {
    raw = nullptr;
    const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), &raw);
    // A loader is always closed, or it complains when it is finalized.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &raw : nullptr);
    error.reset(raw);
    if (written && closed) return retain(gdk_pixbuf_loader_get_pixbuf(loader.get()));
  }
  return Error{"the window icon could not be read: " + describe(error)};
}

// Every size goes to the window, so that the window manager, the task
// switcher and the dock each pick the one nearest to what they draw.
Result<bool> set_icons(GtkWindow* window, std::span<const std::span<const uint8_t>> pngs) {
  std::vector<GObjectPtr<GdkPixbuf>> icons;
  for (auto png : pngs) {
    auto icon = decode_icon(png);
    if (!icon) return icon.error();
    icons.push_back(icon.take());
  }
  GList* list = nullptr;  // borrows the pixbufs; the window takes its own references
  for (auto it = icons.rbegin(); it != icons.rend(); ++it) list = g_list_prepend(list, it->get());
  gtk_window_set_icon_list(window, list);
  g_list_free(list);
  return true;
}

}  // namespace

Result<std::unique_ptr<MainWindow>> MainWindow::create(const AppContext& context,
                                                       std::function<void()> on_close,
                                                       std::function<void(JSCValue*)> on_message) {
  std::unique_ptr<MainWindow> self(new MainWindow());
  self->on_close_ = std::move(on_close);
  self->on_message_ = std::move(on_message);
  self->data_manager_ = user_data_manager();
  self->web_context_ =
      adopt(webkit_web_context_new_with_website_data_manager(self->data_manager_.get()));
  if (!self->web_context_) return Error{"the web context could not be created"};
  register_asset_scheme(self->web_context_.get(), *context.bundle);
  set_preferred_languages(self->web_context_.get());

  auto settings = page_settings();
  auto policies =
      adopt(webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                            self->web_context_.get(), "settings", settings.get(),
                                            "website-policies", policies.get(), nullptr));
  if (view == nullptr) return Error{"the web view could not be created"};

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  self->window_ = window;
  const WindowConfig& config = context.window;
  gtk_widget_set_name(window, std::string(config.label).c_str());
  gtk_window_set_title(GTK_WINDOW(window), std::string(config.title).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
  GdkGeometry hints{};
  hints.min_width = config.min_width;
  hints.min_height = config.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
  gtk_window_set_decorated(GTK_WINDOW(window), TRUE);
  gtk_window_set_accept_focus(GTK_WINDOW(window), TRUE);
  gtk_window_set_focus_on_map(GTK_WINDOW(window), TRUE);
  if (auto icons = set_icons(GTK_WINDOW(window), context.icons); !icons) return icons.error();

  // Input methods commit text straight into the page's fields, without an
  // inline pre-edit string.
  if (WebKitInputMethodContext* im =
          webkit_web_view_get_input_method_context(WEBKIT_WEB_VIEW(view))) {
    webkit_input_method_context_set_enable_preedit(im, FALSE);
  }

  gtk_container_add(GTK_CONTAINER(window), view);
  self->view_ = WEBKIT_WEB_VIEW(view);
  // The page's one channel to the host, open before the page loads so that
  // its first message finds it.
  self->content_ = webkit_web_view_get_user_content_manager(self->view_);
  g_signal_connect(self->content_, "script-message-received::zendula",
                   G_CALLBACK(&MainWindow::on_script_message), self.get());
  webkit_user_content_manager_register_script_message_handler(self->content_, "zendula");
  g_signal_connect(window, "delete-event", G_CALLBACK(&MainWindow::on_delete), self.get());
  g_signal_connect(window, "destroy", G_CALLBACK(&MainWindow::on_destroy), self.get());
  g_signal_connect(view, "load-changed", G_CALLBACK(&MainWindow::on_load_changed), self.get());
  g_signal_connect(view, "permission-request", G_CALLBACK(&MainWindow::on_permission_request),
                   nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), std::string(kStartUri).c_str());
  gtk_widget_grab_focus(view);
  gtk_widget_show_all(window);
  return self;
}

// The window stays up until its owner, told that it should close, releases
// it: the owner has things to finish while it is still on the screen.
gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  if (self->on_close_) self->on_close_();
  return TRUE;
}

void MainWindow::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                   gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  if (self->on_message_) self->on_message_(webkit_javascript_result_get_js_value(result));
}

void MainWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  if (self->content_ != nullptr) g_signal_handlers_disconnect_by_data(self->content_, self);
  if (self->view_ != nullptr) g_signal_handlers_disconnect_by_data(self->view_, self);
  self->content_ = nullptr;
  self->window_ = nullptr;
  self->view_ = nullptr;
  if (self->on_close_) self->on_close_();
}

MainWindow::~MainWindow() {
  // A page's answer still on its way finds nothing to tell.
  if (page_finish_cancel_) g_cancellable_cancel(page_finish_cancel_.get());
  if (page_finish_timeout_ != 0) g_source_remove(page_finish_timeout_);
  if (window_ == nullptr) return;
  if (content_ != nullptr) g_signal_handlers_disconnect_by_data(content_, this);
  if (view_ != nullptr) g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(window_);
}

void MainWindow::report_latency(double seconds, StreamDirection direction) {
  std::string& script =
      direction == StreamDirection::Capture ? input_latency_script_ : latency_script_;
  script = latency_report_script(seconds, direction);
  run_script(script);
}

void MainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  if (event != WEBKIT_LOAD_FINISHED) return;
  for (const std::string* script : {&self->latency_script_, &self->input_latency_script_}) {
    if (!script->empty()) self->run_script(*script);
  }
}

// A media request is answered here, allowed or refused, and never left to
// a prompt; any other kind goes to WebKit's default, which refuses it.
gboolean MainWindow::on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                                           gpointer) {
  if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return FALSE;
  auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
  const MediaAsk ask{
      .audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE,
      .video = webkit_user_media_permission_is_for_video_device(media) != FALSE,
      .display = webkit_user_media_permission_is_for_display_device(media) != FALSE,
  };
  const gchar* uri = webkit_web_view_get_uri(view);
  if (allow_media(ask, uri != nullptr ? uri : "")) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

// The result is not waited for: the page either takes the figure or is not
// there yet, and then gets it again when it has loaded.
void MainWindow::run_script(const std::string& script) {
  if (view_ == nullptr) return;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

namespace {
// The page's own handler writes synchronously, within the dispatch, so the
// script's answer comes after its writes were handed to the web engine's
// storage, which puts them on disk as its processes end.
constexpr char kClosingScript[] = "window.dispatchEvent(new Event('zendula-closing'));";
constexpr guint kPageFinishMs = 1000;
}  // namespace

void MainWindow::finish_page(std::function<void()> done) {
  if (view_ == nullptr || page_finished_) {
    if (!page_finished_) done();
    return;
  }
  page_finished_ = std::move(done);
  page_finish_cancel_ = adopt(g_cancellable_new());
  webkit_web_view_evaluate_javascript(view_, kClosingScript, -1, nullptr, nullptr,
                                      page_finish_cancel_.get(), &MainWindow::on_page_finished,
                                      this);
  page_finish_timeout_ = g_timeout_add(kPageFinishMs, &MainWindow::on_page_finish_timeout, this);
}

void MainWindow::on_page_finished(GObject* view, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value != nullptr) g_object_unref(value);
  // Cancelled: the window has been released, and `data` with it.
  const bool cancelled =
      error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (error != nullptr) g_error_free(error);
  if (!cancelled) static_cast<MainWindow*>(data)->page_finished();
}

gboolean MainWindow::on_page_finish_timeout(gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  self->page_finish_timeout_ = 0;
  self->page_finished();
  return G_SOURCE_REMOVE;
}

void MainWindow::page_finished() {
  if (page_finish_timeout_ != 0) g_source_remove(page_finish_timeout_);
  page_finish_timeout_ = 0;
  if (auto done = std::exchange(page_finished_, nullptr)) done();
}

void MainWindow::present() {
  if (window_ == nullptr) return;
  if (!gtk_widget_get_visible(window_) || gtk_window_is_active(GTK_WINDOW(window_))) return;
  gtk_window_present(GTK_WINDOW(window_));
}

}  // namespace zendula
