#include "sound_export.hpp"

#include <span>

#include "file_bridge.hpp"

namespace zendula {
namespace {

GObjectPtr<JSCValue> property(JSCValue* object, const char* name) {
  return adopt(jsc_value_object_get_property(object, name));
}

std::string string_property(JSCValue* object, const char* name) {
  auto value = property(object, name);
  if (!jsc_value_is_string(value.get())) return {};
  GCharPtr text(jsc_value_to_string(value.get()));
  return text.get();
}

std::optional<double> number_property(JSCValue* object, const char* name) {
  auto value = property(object, name);
  if (!jsc_value_is_number(value.get())) return std::nullopt;
  return jsc_value_to_double(value.get());
}

std::string extension_of(const std::string& path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

}  // namespace

SoundExport::~SoundExport() {
  if (dialog_) {
    g_signal_handlers_disconnect_by_data(dialog_.get(), this);
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog_.get()));
  }
  // A writer left open here removes its temporary file as it goes.
}

void SoundExport::page_message(JSCValue* message) {
  if (message == nullptr || !jsc_value_is_object(message)) return;
  const std::string type = string_property(message, "type");
  const auto id = number_property(message, "id");
  if (!id) return;
  if (type == kExportChooseMessage) {
    if (dialog_ || writer_ || midi_) {
      reply(*id, "failed", "", "busy");
      return;
    }
    bits_ = number_property(message, "bits").value_or(16) == 24 ? 24 : 16;
    dialog_id_ = *id;
    dialog_ = adopt(gtk_file_chooser_native_new(string_property(message, "title").c_str(), parent_,
                                                GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog_.get());
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, string_property(message, "suggestedName").c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog_.get()), TRUE);
    g_signal_connect(dialog_.get(), "response", G_CALLBACK(&SoundExport::on_response), this);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog_.get()));
    return;
  }
  const bool ours = writer_ && *id == id_;
  if (type == kExportWriteMessage) {
    if (!ours) return reply(*id, "failed", "", "noExport");
    write(*id, string_property(message, "samples"));
  } else if (type == kExportFinishMessage) {
    if (!ours) return reply(*id, "failed", "", "noExport");
    finish(*id);
  } else if (type == kExportMidiMessage) {
    if (!midi_ || *id != id_) return reply(*id, "failed", "", "noExport");
    finish_midi(*id, message);
  } else if (type == kExportCancelMessage) {
    if (*id == id_) {
      writer_.reset();
      midi_.reset();
    }
    reply(*id, "cancelled");
  }
}

void SoundExport::on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* self = static_cast<SoundExport*>(data);
  std::string path;
  if (response == GTK_RESPONSE_ACCEPT) {
    GCharPtr name(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    if (name) path = name.get();
  }
  auto done = std::move(self->dialog_);
  g_signal_handlers_disconnect_by_data(done.get(), self);
  self->chosen(path);
}

void SoundExport::chosen(const std::string& path) {
  const double id = dialog_id_;
  if (path.empty()) return reply(id, "cancelled");
  if (g_ascii_strcasecmp(extension_of(path).c_str(), "mid") == 0) {
    auto opened = WholeFile::open(path);
    if (!opened) return reply(id, "failed", path, opened.error().message);
    midi_.emplace(opened.take());
    id_ = id;
    return reply(id, "ready", path);
  }
  // The page's table of formats is keyed by the same extensions; one the
  // host has no encoder for is named back to it.
  if (!sound_format_for(path)) return reply(id, "failed", path, "unknownFormat");
  auto opened = SoundFileWriter::open(path, bits_);
  if (!opened) return reply(id, "failed", path, opened.error().message);
  writer_.emplace(opened.take());
  id_ = id;
  reply(id, "ready", path);
}

void SoundExport::write(double id, const std::string& base64) {
  const auto samples = decode_samples(base64);
  if (!samples) {
    writer_.reset();
    return reply(id, "failed", "", "notSamples");
  }
  auto written = writer_->write(*samples);
  if (!written) {
    writer_.reset();
    return reply(id, "failed", "", written.error().message);
  }
  reply(id, "written", "", "", static_cast<double>(writer_->frames()));
}

void SoundExport::finish(double id) {
  SoundFileWriter writer = std::move(*writer_);
  writer_.reset();
  auto done = writer.finish();
  if (!done) return reply(id, "failed", writer.path(), done.error().message);
  reply(id, "saved", writer.path(), "", static_cast<double>(writer.frames()));
}

// The page's "seconds" is the length the sheet shows: sent back as frames,
// as a click track's is.
void SoundExport::finish_midi(double id, JSCValue* message) {
  WholeFile file = std::move(*midi_);
  midi_.reset();
  const auto bytes = decode_content("base64", string_property(message, "content"));
  if (!bytes || bytes->empty()) return reply(id, "failed", "", "notMidi");
  auto done = file.finish(*bytes);
  if (!done) return reply(id, "failed", file.path(), done.error().message);
  const double seconds = number_property(message, "seconds").value_or(0);
  reply(id, "saved", file.path(), "", seconds * kExportRate);
}

// The reply goes as the script's argument, not spliced into its text.
void SoundExport::reply(double id, std::string_view outcome, std::string_view path,
                        std::string_view reason, double frames) {
  if (view_ == nullptr) return;
  const std::string outcome_text(outcome);
  const std::string path_text(path);
  const std::string reason_text(reason);
  GVariantBuilder fields;
  g_variant_builder_init(&fields, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&fields, "{sv}", "id", g_variant_new_double(id));
  g_variant_builder_add(&fields, "{sv}", "outcome", g_variant_new_string(outcome_text.c_str()));
  if (!path_text.empty()) {
    GCharPtr shown(g_filename_display_name(path_text.c_str()));
    g_variant_builder_add(&fields, "{sv}", "path", g_variant_new_string(shown.get()));
    const std::string extension = extension_of(path_text);
    GCharPtr valid(g_utf8_make_valid(extension.c_str(), -1));
    g_variant_builder_add(&fields, "{sv}", "ext", g_variant_new_string(valid.get()));
  }
  if (!reason_text.empty()) {
    GCharPtr valid(g_utf8_make_valid(reason_text.c_str(), -1));
    g_variant_builder_add(&fields, "{sv}", "reason", g_variant_new_string(valid.get()));
  }
  if (frames >= 0) g_variant_builder_add(&fields, "{sv}", "frames", g_variant_new_double(frames));
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&arguments, "{sv}", "reply", g_variant_builder_end(&fields));
  const std::string script(kExportReplyScript);
  webkit_web_view_call_async_javascript_function(view_, script.c_str(), -1,
                                                 g_variant_builder_end(&arguments), nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
}

}  // namespace zendula
