// The page's messages to the host and the host's replies. A message is an
// object the page posts, read here a property at a time. A reply is a
// dictionary handed as the one argument, `reply`, of the page's script
// that dispatches it as an event: passed as an argument, never spliced
// into the script's text, so that nothing in a reply (a file's text, its
// name) can be read as script.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

#include "gobject_ptr.hpp"

namespace zendula {

GObjectPtr<JSCValue> property(JSCValue* object, const char* name);
// The property's text, or empty when it is not a string.
std::string string_property(JSCValue* object, const char* name);
// The property's number, or nullopt when it is not a number.
std::optional<double> number_property(JSCValue* object, const char* name);

// Starts a reply's fields: the id of the message it answers, and what came
// of it.
void begin_reply(GVariantBuilder* fields, double id, std::string_view outcome);
// Adds a file's name as the page shows it: a name need not be UTF-8, and
// the page shows it as the desktop would.
void add_shown_path(GVariantBuilder* fields, const std::string& path);
// Hands `fields` (a floating dictionary, as g_variant_builder_end makes
// it) to `script`. With a cancellable and a callback the caller hears
// whether the page took it.
void send_reply(WebKitWebView* view, std::string_view script, GVariant* fields,
                GCancellable* cancellable = nullptr, GAsyncReadyCallback done = nullptr,
                gpointer data = nullptr);

}  // namespace zendula
