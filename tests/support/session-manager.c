/* A stand-in for the desktop's session manager on a test's private bus:
 * it owns org.gnome.SessionManager, answers Inhibit with a fresh cookie and
 * Uninhibit with nothing, and writes one line per call on standard output:
 *
 *   ready
 *   Inhibit <cookie> <flags> <app id> <toplevel xid> <reason>
 *   Uninhibit <cookie>
 *
 * Built and started by tests/support/session-manager.ts. */
#include <gio/gio.h>
#include <stdio.h>

/* GDBus checks each call against this XML before on_call runs: an unknown method or wrong argument
   types get an error reply there. The signatures here must match the format strings in on_call. */
static const char *const INTERFACE_XML =
    "<node><interface name='org.gnome.SessionManager'>"
    "<method name='Inhibit'><arg type='s' name='app_id' direction='in'/>"
    "<arg type='u' name='toplevel_xid' direction='in'/>"
    "<arg type='s' name='reason' direction='in'/>"
    "<arg type='u' name='flags' direction='in'/>"
    "<arg type='u' name='inhibit_cookie' direction='out'/></method>"
    "<method name='Uninhibit'><arg type='u' name='inhibit_cookie' direction='in'/></method>"
    "</interface></node>";

/* Starts at 1 and grows by one per Inhibit, so a test's first cookie is 1. */
static guint next_cookie = 1;

static void on_call(GDBusConnection *connection, const char *sender, const char *path,
                    const char *interface, const char *method, GVariant *parameters,
                    GDBusMethodInvocation *invocation, gpointer data) {
  (void)connection, (void)sender, (void)path, (void)interface, (void)data;
  if (g_strcmp0(method, "Inhibit") == 0) {
    const char *app_id, *reason;
    guint xid, flags;
    /* The & borrows both strings from parameters, which the invocation owns, so they are printed
       before the reply gives the invocation up. */
    g_variant_get(parameters, "(&su&su)", &app_id, &xid, &reason, &flags);
    guint cookie = next_cookie++;
    /* The order differs from the call's: a first Inhibit("app", 0, "busy now", 8) prints "Inhibit
       1 8 app 0 busy now". */
    printf("Inhibit %u %u %s %u %s\n", cookie, flags, app_id, xid, reason);
    /* Stdout to a pipe is block-buffered, so without the flush a reader would wait for the line.
       Flushing before the reply also puts the line out before the caller gets its cookie. */
    fflush(stdout);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", cookie));
  } else {
    guint cookie;
    g_variant_get(parameters, "(u)", &cookie);
    printf("Uninhibit %u\n", cookie);
    fflush(stdout);
    g_dbus_method_invocation_return_value(invocation, NULL);
  }
}

static const GDBusInterfaceVTable VTABLE = {on_call, NULL, NULL, {0}};

/* Runs once connected but before the name is requested, so the object is already there when
   "ready" is printed. */
static void on_bus(GDBusConnection *connection, const char *name, gpointer data) {
  (void)name;
  GDBusNodeInfo *info = data;
  g_dbus_connection_register_object(connection, "/org/gnome/SessionManager", info->interfaces[0],
                                    &VTABLE, NULL, NULL, NULL);
}

static void on_name(GDBusConnection *connection, const char *name, gpointer data) {
  (void)connection, (void)name, (void)data;
  printf("ready\n");
  fflush(stdout);
}

/* Also runs when no bus can be reached or another process holds the name. */
static void on_lost(GDBusConnection *connection, const char *name, gpointer data) {
  (void)connection, (void)data;
  fprintf(stderr, "could not own %s\n", name);
  exit(1);
}

int main(void) {
  GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(INTERFACE_XML, NULL);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.gnome.SessionManager", G_BUS_NAME_OWNER_FLAGS_NONE,
                 on_bus, on_name, on_lost, info, NULL);
  /* Nothing quits this loop; info stays allocated because the registered object uses it. */
  g_main_loop_run(g_main_loop_new(NULL, FALSE));
  return 0;
}
