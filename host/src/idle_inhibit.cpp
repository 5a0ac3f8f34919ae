/*
 * Page messages, window signals and the final release each change one input, then call apply(),
 * which alone takes or gives back the inhibition. It sets the wish against the cookie and reason
 * now held and lets idle_step choose. The signal handlers carry a bare pointer to this object, so
 * they are disconnected before it goes or follows another window.
 */
#include "idle_inhibit.hpp"

#include "page_message.hpp"

namespace zendula {

IdleInhibitor::IdleInhibitor(std::string_view identifier) {
  app_ = adopt(gtk_application_new(std::string(identifier).c_str(), G_APPLICATION_NON_UNIQUE));
  // Registering runs GTK's start-up of the application, which looks for the
  // session manager once; a failure leaves inhibiting a quiet no-op.
  if (app_) g_application_register(G_APPLICATION(app_.get()), nullptr, nullptr);
}

IdleInhibitor::~IdleInhibitor() {
  release();
  if (window_ != nullptr) g_signal_handlers_disconnect_by_data(window_, this);
}

void IdleInhibitor::follow(GtkWindow* window) {
  if (window_ != nullptr) g_signal_handlers_disconnect_by_data(window_, this);
  window_ = window;
  if (window == nullptr) return;
  // The signal tells only of later changes, so a window already mapped has to be read here.
  wish_.window_shown = gtk_widget_get_mapped(GTK_WIDGET(window));
  g_signal_connect(window, "window-state-event", G_CALLBACK(&IdleInhibitor::on_window_state), this);
  g_signal_connect(window, "destroy", G_CALLBACK(&IdleInhibitor::on_window_destroy), this);
  apply();
}

void IdleInhibitor::page_message(JSCValue* message) {
  if (message == nullptr || !jsc_value_is_object(message)) return;
  if (string_property(message, "type") != "idle") return;
  wish_.swinging = jsc_value_to_boolean(property(message, "swinging").get());
  auto reason = property(message, "reason");
  // Without a string reason, the last one stays.
  if (jsc_value_is_string(reason.get())) {
    GCharPtr text(jsc_value_to_string(reason.get()));
    wish_.reason = text.get();
  }
  apply();
}

void IdleInhibitor::release() {
  closed_ = true;
  apply();
}

void IdleInhibitor::apply() {
  if (!app_) return;
  // A copy, so that wish_ keeps what the page said while there is no window.
  IdleWish wish = wish_;
  if (closed_ || window_ == nullptr) wish.swinging = false;
  switch (idle_step(cookie_ != 0, held_reason_, wish)) {
    case IdleStep::Keep:
      return;
    case IdleStep::Inhibit:
    case IdleStep::Renew: {
      // GTK answers 0 when no session manager took the request.
      const guint cookie = gtk_application_inhibit(
          app_.get(), window_, GTK_APPLICATION_INHIBIT_IDLE, wish.reason.c_str());
      // The old cookie goes only after the new request, leaving no gap: holding 7 and given 9, it
      // drops 7 and keeps 9. Given 0, it still drops 7 and counts as holding nothing.
      if (cookie_ != 0) gtk_application_uninhibit(app_.get(), cookie_);
      cookie_ = cookie;
      held_reason_ = cookie != 0 ? wish.reason : std::string();
      return;
    }
    case IdleStep::Release:
      gtk_application_uninhibit(app_.get(), cookie_);
      cookie_ = 0;
      held_reason_.clear();
      return;
  }
}

gboolean IdleInhibitor::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<IdleInhibitor*>(data);
  const auto hidden = GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN;
  // Maximised alone leaves 0, so shown; maximised and iconified does not.
  self->wish_.window_shown = (event->new_window_state & hidden) == 0;
  self->apply();
  return FALSE;
}

void IdleInhibitor::on_window_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<IdleInhibitor*>(data);
  // Cleared first, so that apply() and the destructor never use the dying window.
  self->window_ = nullptr;
  self->apply();
}

}  // namespace zendula
