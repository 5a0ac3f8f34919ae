// The one window: a web view showing the front-end from the bundle.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "app_context.hpp"
#include "gobject_ptr.hpp"
#include "result.hpp"

namespace zendula {

class MainWindow {
 public:
  // Creates and shows the window; `on_closed` runs when it has been closed
  // and the web engine has written what the page stored.
  static Result<std::unique_ptr<MainWindow>> create(const AppContext& context,
                                                    std::function<void()> on_closed);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Brings the window forward with keyboard focus, unless it is hidden or
  // already has the focus.
  void present();

 private:
  MainWindow() = default;

  GObjectPtr<WebKitWebsiteDataManager> data_manager_;
  GObjectPtr<WebKitWebContext> web_context_;
  static void on_destroy(GtkWidget*, gpointer self);

  std::function<void()> on_closed_;
  GtkWidget* window_ = nullptr;  // owned by GTK's toplevel list until destroyed
};

}  // namespace zendula
