// The one window: a web view showing the front-end from the bundle.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "app_context.hpp"
#include "gobject_ptr.hpp"
#include "output_latency.hpp"
#include "result.hpp"

namespace zendula {

// The user's website data (local storage: settings, the scene, schemes),
// the same for every web view of the program.
GObjectPtr<WebKitWebsiteDataManager> user_data_manager();
// The page's web settings.
GObjectPtr<WebKitSettings> page_settings();

class MainWindow {
 public:
  // Creates and shows the window. `on_close` runs when the window is asked
  // to close (its close button, the window manager) while it is still on
  // the screen, or when it has been destroyed by other means; the window
  // goes away when this object is released.
  // `on_message` gets what the page posts to
  // window.webkit.messageHandlers.zendula, while the window lives.
  static Result<std::unique_ptr<MainWindow>> create(const AppContext& context,
                                                    std::function<void()> on_close,
                                                    std::function<void(JSCValue*)> on_message = {});
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Brings the window forward with keyboard focus, unless it is hidden or
  // already has the focus.
  void present();

  // Tells the page that the window is closing, so that it writes what it
  // keeps (the practice log's open session), and runs `done` once the page
  // has answered, or after a second if it does not (a page hung or not
  // loaded), or at once with no page. Runs in the main loop; nothing runs
  // once this object is released.
  void finish_page(std::function<void()> done);

  // Hands the page the latency of its sound (or of its microphone), now
  // and again after every load of the page (a reload would forget it).
  void report_latency(double seconds, StreamDirection direction);

  // The view showing the page; it lives as long as this object.
  WebKitWebView* web_view() const { return view_; }
  GtkWindow* window() const { return window_ != nullptr ? GTK_WINDOW(window_) : nullptr; }

 private:
  MainWindow() = default;

  GObjectPtr<WebKitWebsiteDataManager> data_manager_;
  GObjectPtr<WebKitWebContext> web_context_;
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                                        gpointer);
  void run_script(const std::string& script);
  static void on_page_finished(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean on_page_finish_timeout(gpointer self);
  void page_finished();

  std::string latency_script_;
  std::string input_latency_script_;

  std::function<void()> on_close_;
  std::function<void(JSCValue*)> on_message_;
  std::function<void()> page_finished_;
  GObjectPtr<GCancellable> page_finish_cancel_;
  guint page_finish_timeout_ = 0;
  WebKitUserContentManager* content_ = nullptr;  // owned by the view
  GtkWidget* window_ = nullptr;                  // owned by GTK's toplevel list until destroyed
  WebKitWebView* view_ = nullptr;                // owned by the window
};

}  // namespace zendula
