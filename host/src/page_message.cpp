/*
 * Reads single values from a page's message and builds the reply. The caller's builder is set up
 * by begin_reply, takes any further fields, and is ended by the caller before send_reply.
 */
#include "page_message.hpp"

namespace zendula {

GObjectPtr<JSCValue> property(JSCValue* object, const char* name) {
  return adopt(jsc_value_object_get_property(object, name));
}

std::string string_property(JSCValue* object, const char* name) {
  auto value = property(object, name);
  // A missing property reads as undefined, so it gives the same empty text as one of another type.
  if (!jsc_value_is_string(value.get())) return {};
  GCharPtr text(jsc_value_to_string(value.get()));
  return text.get();
}

std::optional<double> number_property(JSCValue* object, const char* name) {
  auto value = property(object, name);
  // NaN and the infinities are numbers in JavaScript, so they pass this test and reach the caller.
  if (!jsc_value_is_number(value.get())) return std::nullopt;
  return jsc_value_to_double(value.get());
}

// Initialises the builder, so it must come before any other field is added.
void begin_reply(GVariantBuilder* fields, double id, std::string_view outcome) {
  const std::string outcome_text(outcome);
  g_variant_builder_init(fields, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(fields, "{sv}", "id", g_variant_new_double(id));
  g_variant_builder_add(fields, "{sv}", "outcome", g_variant_new_string(outcome_text.c_str()));
}

void add_shown_path(GVariantBuilder* fields, const std::string& path) {
  GCharPtr shown(g_filename_display_name(path.c_str()));
  g_variant_builder_add(fields, "{sv}", "path", g_variant_new_string(shown.get()));
}

void send_reply(WebKitWebView* view, std::string_view script, GVariant* fields,
                GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  // Adding the floating `fields` takes it over, so the caller must not release it.
  g_variant_builder_add(&arguments, "{sv}", "reply", fields);
  const std::string script_text(script);
  webkit_web_view_call_async_javascript_function(view, script_text.c_str(), -1,
                                                 g_variant_builder_end(&arguments), nullptr,
                                                 nullptr, cancellable, done, data);
}

}  // namespace zendula
