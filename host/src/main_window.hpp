// The one window: a web view showing the front-end from the bundle.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "app_context.hpp"
#include "gobject_ptr.hpp"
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

  // Hands the page the output latency of its sound, now and again after
  // every load of the page (a reload would forget it).
  void report_output_latency(double seconds);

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
  void run_script(const std::string& script);

  std::string latency_script_;

  std::function<void()> on_close_;
  std::function<void(JSCValue*)> on_message_;
  WebKitUserContentManager* content_ = nullptr;  // owned by the view
  GtkWidget* window_ = nullptr;                  // owned by GTK's toplevel list until destroyed
  WebKitWebView* view_ = nullptr;                // owned by the window
};

}  // namespace zendula
