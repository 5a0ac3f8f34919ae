// Keeps the desktop from going idle (blanking, locking, suspending) while a
// ball swings, through GTK's application inhibit: on a desktop with a
// session manager on the bus, its Inhibit and Uninhibit calls.
#pragma once

#include <gtk/gtk.h>
#include <jsc/jsc.h>

#include <memory>
#include <string>
#include <string_view>

#include "gobject_ptr.hpp"
#include "idle_rule.hpp"

namespace zendula {

class IdleInhibitor {
 public:
  // An application object of the identifier, registered on the session bus
  // without taking its name (the single instance is kept apart), so that
  // GTK finds the session manager. Without a bus nothing is ever inhibited.
  explicit IdleInhibitor(std::string_view identifier);
  ~IdleInhibitor();
  IdleInhibitor(const IdleInhibitor&) = delete;
  IdleInhibitor& operator=(const IdleInhibitor&) = delete;

  // Follows whether the window is on the screen: minimised or hidden, it
  // keeps nothing awake.
  void follow(GtkWindow* window);

  // A message from the page: { type: "idle", swinging: boolean, reason:
  // string }. Anything else is not for this object and is ignored.
  void page_message(JSCValue* message);

  // The window is closing: let go for good.
  void release();

 private:
  void apply();
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static void on_window_destroy(GtkWidget*, gpointer self);

  GObjectPtr<GtkApplication> app_;
  GtkWindow* window_ = nullptr;  // borrowed; cleared when it is destroyed
  IdleWish wish_;
  guint cookie_ = 0;
  std::string held_reason_;
  bool closed_ = false;
};

}  // namespace zendula
