// One running instance per session bus: the first instance owns a
// well-known name; later ones hand their command line over and exit.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

#include "gobject_ptr.hpp"

namespace zendula {

enum class InstanceRole {
  First,        // owns the name for the rest of its life
  HandedOver,   // another instance runs; this one has called it and must exit 0
  Unprotected,  // no usable session bus: run without the check
};

class SingleInstance {
 public:
  // `on_activate` runs on the main loop for every call from a later instance.
  SingleInstance(std::string identifier, std::function<void()> on_activate);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Asks for the name; when another process owns it, calls that process's
  // ExecuteCallback with `argv` and the working directory and waits for it.
  InstanceRole claim(const std::vector<std::string>& argv);

  // Gives the name back (also done by the destructor).
  void release();

 private:
  static void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                             gpointer self);
  void hand_over(const std::vector<std::string>& argv);

  std::string bus_name_;
  std::string object_path_;
  std::function<void()> on_activate_;
  GObjectPtr<GDBusConnection> connection_;
  guint registration_ = 0;
  bool owns_name_ = false;
};

// The working directory as UTF-8, or "" when it cannot be read or is not UTF-8.
std::string current_directory_utf8();

// Command-line arguments travel as UTF-8 strings on the bus: bytes that are
// not valid UTF-8 become U+FFFD.
std::vector<std::string> arguments_utf8(int argc, char** argv);

}  // namespace zendula
