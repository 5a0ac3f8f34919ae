// Follows the desktop's light or dark preference through the settings
// portal; without a portal the toolkit's own default stays.
#pragma once

#include <gio/gio.h>

#include "gobject_ptr.hpp"

namespace zendula {

// What the portal's "color-scheme" value asks of the window theme.
enum class ThemePreference { Default, Dark, Light };
ThemePreference theme_from_color_scheme(guint32 value);

class ThemePortal {
 public:
  ThemePortal() = default;
  ~ThemePortal();
  ThemePortal(const ThemePortal&) = delete;
  ThemePortal& operator=(const ThemePortal&) = delete;

  // Reads the preference once (asynchronously) and follows its changes.
  void follow();

 private:
  static void on_read(GObject* source, GAsyncResult* result, gpointer self);
  static void on_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                         GVariant* parameters, gpointer self);
  void apply(GVariant* value);

  GObjectPtr<GDBusConnection> connection_;
  GObjectPtr<GCancellable> cancellable_;
  guint subscription_ = 0;
  bool have_default_ = false;
  gboolean default_dark_ = FALSE;
};

}  // namespace zendula
