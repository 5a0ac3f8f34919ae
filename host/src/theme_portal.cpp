/*
 * Turns the settings portal's colour scheme into GTK's prefer-dark setting. follow() subscribes to
 * changes and sends one asynchronous read; both answers are unwrapped and end in apply(). The
 * callbacks hold a plain pointer to the object, so the destructor cancels the read and drops the
 * subscription.
 */
#include "theme_portal.hpp"

#include <gtk/gtk.h>

#include <string_view>

namespace zendula {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

// The portal wraps the value in one or two variants depending on its version.
GVariantPtr unwrap(GVariantPtr value) {
  // A variant holding a variant holding uint32 1 takes two turns, a bare uint32 none. The inner
  // value comes with its own reference, so it survives the release of its wrapper.
  while (value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_VARIANT)) {
    value.reset(g_variant_get_variant(value.get()));
  }
  return value;
}

}  // namespace

ThemePreference theme_from_color_scheme(guint32 value) {
  switch (value) {
    case 1:
      return ThemePreference::Dark;
    case 2:
      return ThemePreference::Light;
    // 0, no preference, lands here together with any number not known.
    default:
      return ThemePreference::Default;
  }
}

ThemePortal::~ThemePortal() {
  // A cancelled read still calls on_read() later, but with no reply, so it returns before using
  // the destroyed object.
  if (cancellable_) g_cancellable_cancel(cancellable_.get());
  if (connection_ && subscription_ != 0) {
    g_dbus_connection_signal_unsubscribe(connection_.get(), subscription_);
  }
}

void ThemePortal::follow() {
  connection_ = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!connection_) return;
  cancellable_ = adopt(g_cancellable_new());
  // Subscribing before the read means a change made while the read is under way is not missed. The
  // bus filters on the namespace as the signal's first argument.
  subscription_ = g_dbus_connection_signal_subscribe(
      connection_.get(), kPortal, kSettings, "SettingChanged", kPath, kNamespace,
      G_DBUS_SIGNAL_FLAGS_NONE, &ThemePortal::on_changed, this, nullptr);
  // No auto-start: a desktop without a portal simply keeps the default.
  g_dbus_connection_call(connection_.get(), kPortal, kPath, kSettings, "Read",
                         g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, 3000, cancellable_.get(),
                         &ThemePortal::on_read, this);
}

void ThemePortal::on_read(GObject* source, GAsyncResult* result, gpointer self) {
  GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
  if (!reply) return;  // no portal, or cancelled at exit: nothing to follow
  GVariantPtr value = unwrap(GVariantPtr(g_variant_get_child_value(reply.get(), 0)));
  static_cast<ThemePortal*>(self)->apply(value.get());
}

void ThemePortal::on_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar*, GVariant* parameters, gpointer self) {
  const gchar* ns = nullptr;
  const gchar* key = nullptr;
  GVariant* raw = nullptr;
  // The two strings are borrowed from parameters and must not be freed; the value is a new
  // reference, which GVariantPtr takes over.
  g_variant_get(parameters, "(&s&sv)", &ns, &key, &raw);
  GVariantPtr value = unwrap(GVariantPtr(raw));
  // The subscription does not filter on the key, so other settings in the namespace arrive here
  // too.
  if (std::string_view(ns) == kNamespace && std::string_view(key) == kKey) {
    static_cast<ThemePortal*>(self)->apply(value.get());
  }
}

void ThemePortal::apply(GVariant* value) {
  // A missing value or one of another type leaves the current theme alone.
  if (value == nullptr || !g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) return;
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return;
  // Remember the toolkit's value once, before the first write; read later, it would be this
  // object's own setting. With a default of FALSE, value 1 sets TRUE and a later 0 restores FALSE.
  if (!have_default_) {
    g_object_get(settings, "gtk-application-prefer-dark-theme", &default_dark_, nullptr);
    have_default_ = true;
  }
  gboolean dark = default_dark_;
  switch (theme_from_color_scheme(g_variant_get_uint32(value))) {
    case ThemePreference::Dark:
      dark = TRUE;
      break;
    case ThemePreference::Light:
      dark = FALSE;
      break;
    case ThemePreference::Default:
      break;
  }
  g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
}

}  // namespace zendula
