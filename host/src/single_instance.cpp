/*
 * Claims a session-bus name so that one process owns it, and turns a later launch into a method
 * call on that owner. claim() connects, exports the object and requests the name; the bus's answer
 * decides whether this process carries on or goes through hand_over(). In the owner,
 * on_method_call() replies and queues on_activate_ for the main loop. connection_, registration_
 * and owns_name_ record how far claim() got, and release() undoes just those steps.
 */
#include "single_instance.hpp"

#include <unistd.h>

#include <climits>
#include <utility>

#include "bus_names.hpp"

namespace zendula {
namespace {

constexpr guint32 kDoNotQueue = 4;  // neither replacing an owner nor allowing replacement
// The bus's answers to RequestName; 3 comes back when the name is taken and the caller asked not
// to be queued.
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kExists = 3;

std::string introspection_xml() {
  return "<node><interface name='" + std::string(kSingleInstanceInterface) + "'><method name='" +
         std::string(kSingleInstanceMethod) +
         "'><arg name='argv' type='as' direction='in'/>"
         "<arg name='cwd' type='s' direction='in'/></method></interface></node>";
}

}  // namespace

std::string current_directory_utf8() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return {};
  if (!g_utf8_validate(buffer, -1, nullptr)) return {};
  return buffer;
}

std::vector<std::string> arguments_utf8(int argc, char** argv) {
  std::vector<std::string> out;
  out.reserve(argc);
  for (int i = 0; i < argc; ++i) {
    // D-Bus strings must be valid UTF-8, so each argument is repaired here, before hand_over()
    // packs it into a variant.
    GCharPtr valid(g_utf8_make_valid(argv[i], -1));
    out.emplace_back(valid.get());
  }
  return out;
}

// The object path is derived from bus_name_, so that member has to stay declared before
// object_path_.
SingleInstance::SingleInstance(std::string identifier, std::function<void()> on_activate)
    : bus_name_(single_instance_bus_name(identifier)),
      object_path_(single_instance_object_path(bus_name_)),
      on_activate_(std::move(on_activate)) {}

SingleInstance::~SingleInstance() { release(); }

InstanceRole SingleInstance::claim(const std::vector<std::string>& argv) {
  // GLib expects an empty error slot, so raw is cleared before each call; error then takes over
  // and frees whatever the call left.
  GError* raw = nullptr;
  // This is the process-wide shared connection, and the call blocks until it is ready or has
  // failed.
  connection_ = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  GErrorPtr error(raw);
  if (!connection_) return InstanceRole::Unprotected;

  // Export the interface before taking the name, so that the name never
  // points at an object that cannot answer yet.
  raw = nullptr;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection_xml().c_str(), &raw);
  error.reset(raw);
  if (node == nullptr) return InstanceRole::Unprotected;
  static const GDBusInterfaceVTable vtable = {
      &SingleInstance::on_method_call, nullptr, nullptr, {}};
  raw = nullptr;
  // The registration keeps this as a plain pointer, so it has to be removed before the object
  // dies; release() does that through registration_, where 0 means nothing is exported.
  registration_ = g_dbus_connection_register_object(
      connection_.get(), object_path_.c_str(), node->interfaces[0], &vtable, this, nullptr, &raw);
  error.reset(raw);
  g_dbus_node_info_unref(node);
  if (registration_ == 0) return InstanceRole::Unprotected;

  raw = nullptr;
  GVariantPtr reply(g_dbus_connection_call_sync(
      connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", bus_name_.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw));
  error.reset(raw);
  if (!reply) return InstanceRole::Unprotected;

  guint32 answer = 0;
  g_variant_get(reply.get(), "(u)", &answer);
  if (answer == kPrimaryOwner) {
    owns_name_ = true;
    return InstanceRole::First;
  }
  // The name has another owner, so this process withdraws its own object before calling that one.
  // The result is HandedOver even if the call fails.
  if (answer == kExists) {
    g_dbus_connection_unregister_object(connection_.get(), registration_);
    registration_ = 0;
    hand_over(argv);
    return InstanceRole::HandedOver;
  }
  return InstanceRole::Unprotected;
}

void SingleInstance::hand_over(const std::vector<std::string>& argv) {
  // A second, plain connection for the call; if it cannot be had the call
  // is skipped, and either way the outcome does not matter.
  GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!address) return;
  // With both flags GDBus authenticates as a client and then introduces itself to the bus, which
  // must happen before the bus routes any call.
  auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  auto caller = adopt(
      g_dbus_connection_new_for_address_sync(address.get(), flags, nullptr, nullptr, nullptr));
  if (!caller) return;

  // "(ass)" reads as an array of strings followed by one string: arguments "app" and "x" in /tmp
  // travel as (["app", "x"], "/tmp"). g_variant_new consumes the builder, so it needs no clearing.
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("as"));
  for (const std::string& arg : argv) g_variant_builder_add(&args, "s", arg.c_str());
  const std::string cwd = current_directory_utf8();
  // Blocks until the owner replies or GDBus's default timeout passes.
  GVariantPtr reply(g_dbus_connection_call_sync(
      caller.get(), bus_name_.c_str(), object_path_.c_str(),
      std::string(kSingleInstanceInterface).c_str(), std::string(kSingleInstanceMethod).c_str(),
      g_variant_new("(ass)", &args, cwd.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      nullptr));
  g_dbus_connection_close_sync(caller.get(), nullptr, nullptr);
}

void SingleInstance::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                    const gchar* method, GVariant*,
                                    GDBusMethodInvocation* invocation, gpointer self) {
  // Each path answers the invocation exactly once, which also gives up the reference to it.
  if (std::string_view(method) != kSingleInstanceMethod) {
    g_dbus_method_invocation_return_dbus_error(
        invocation, "org.freedesktop.DBus.Error.UnknownMethod", "unknown method");
    return;
  }
  // The arguments are accepted and not used: a later launch only brings
  // this instance's window forward. Reply first so the caller never waits
  // on the window system.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // The idle call runs once, from the default main context. It carries self as a plain pointer, so
  // the object has to outlive the queued call.
  g_idle_add_once([](gpointer data) { static_cast<SingleInstance*>(data)->on_activate_(); }, self);
}

void SingleInstance::release() {
  // A second call, such as the destructor's after an explicit release(), finds no connection and
  // stops here.
  if (!connection_) return;
  if (registration_ != 0) {
    g_dbus_connection_unregister_object(connection_.get(), registration_);
    registration_ = 0;
  }
  if (owns_name_) {
    GVariantPtr reply(g_dbus_connection_call_sync(
        connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "ReleaseName", g_variant_new("(s)", bus_name_.c_str()), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    owns_name_ = false;
  }
  // Push queued messages out before letting go, since the process may exit right after. The reset
  // drops this object's reference to the connection and does not close it.
  g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
  connection_.reset();
}

}  // namespace zendula
