/*
 * Moves one export at a time from the chosen name to the finished file. page_message sorts what
 * the page posts; a choose request opens the dialog, whose answer reaches chosen, and that fills
 * either writer_ or midi_ and sets id_. Later messages act on the export only if they carry that
 * id and suit the slot that is filled. Finishing, cancelling and failing all empty the slot, which
 * lets the next choose request through, and every outcome goes back through reply.
 */
#include "sound_export.hpp"

#include <span>

#include "base64.hpp"
#include "gobject_ptr.hpp"
#include "page_message.hpp"

namespace zendula {
namespace {

// The text after the last dot of the file's own name, case kept: "/t/take.WAV" gives "WAV". A dot
// before the last slash belongs to a folder, so "/a.b/take" gives an empty string.
std::string extension_of(const std::string& path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

}  // namespace

void SoundExport::page_message(JSCValue* message) {
  if (message == nullptr || !jsc_value_is_object(message)) return;
  const std::string type = string_property(message, "type");
  const auto id = number_property(message, "id");
  // Without an id there is nothing to address an answer to, so the message is dropped.
  if (!id) return;
  if (type == kExportChooseMessage) {
    // An open dialog counts as busy as much as an open file does; the refusal carries the new
    // request's id and leaves the running export untouched.
    if (dialog_.is_open() || writer_ || midi_) {
      reply(*id, "failed", "", "busy");
      return;
    }
    bits_ = number_property(message, "bits").value_or(16) == 24 ? 24 : 16;
    // Kept apart from id_, because the dialog hands back only a path and id_ must not change until
    // a file is really open.
    dialog_id_ = *id;
    FileDialogRequest shown;
    shown.title = string_property(message, "title");
    shown.action = GTK_FILE_CHOOSER_ACTION_SAVE;
    shown.suggested_name = string_property(message, "suggestedName");
    dialog_.show(shown, [this](const std::string& path) { chosen(path); });
    return;
  }
  // The id alone is not enough: id_ keeps its last value after an export ends, so the writer must
  // be there too.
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
    // A cancel for another id is still answered, but must not drop the export under way.
    // Destroying the writer or file removes its temporary file.
    if (*id == id_) {
      writer_.reset();
      midi_.reset();
    }
    reply(*id, "cancelled");
  }
}

void SoundExport::chosen(const std::string& path) {
  const double id = dialog_id_;
  if (path.empty()) return reply(id, "cancelled");
  // Tested before the sound formats, which have no row for it and would refuse the name as
  // unknown.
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
  // Three floats decode well but make one and a half stereo frames, which the writer refuses; the
  // reset below covers that as well as a failed disk write.
  auto written = writer_->write(*samples);
  if (!written) {
    writer_.reset();
    return reply(id, "failed", "", written.error().message);
  }
  // The running total, not this piece: two pieces of 4800 frames are answered with 4800, then
  // 9600.
  reply(id, "written", "", "", static_cast<double>(writer_->frames()));
}

void SoundExport::finish(double id) {
  // Moved out first, so that writer_ is empty on both outcomes. The local keeps the path and frame
  // count readable for the answer after the file is closed.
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
  const auto bytes = decode_base64(string_property(message, "content"));
  // Returning here destroys the local file unfinished, so the temporary one goes and the chosen
  // name is not touched.
  if (!bytes || bytes->empty()) return reply(id, "failed", "", "notMidi");
  auto done = file.finish(*bytes);
  if (!done) return reply(id, "failed", file.path(), done.error().message);
  const double seconds = number_property(message, "seconds").value_or(0);
  // 2.5 seconds become 120000 frames at 48000 a second; with no "seconds" the answer says 0.
  reply(id, "saved", file.path(), "", seconds * kExportRate);
}

// Builds the answer's fields; an empty path or reason is left out, and so is a negative frame
// count, while 0 is sent.
void SoundExport::reply(double id, std::string_view outcome, std::string_view path,
                        std::string_view reason, double frames) {
  if (view_ == nullptr) return;
  const std::string path_text(path);
  const std::string reason_text(reason);
  GVariantBuilder fields;
  begin_reply(&fields, id, outcome);
  if (!path_text.empty()) {
    add_shown_path(&fields, path_text);
    const std::string extension = extension_of(path_text);
    // A file name on Linux may hold any bytes, but a GVariant string must be valid UTF-8.
    GCharPtr valid(g_utf8_make_valid(extension.c_str(), -1));
    g_variant_builder_add(&fields, "{sv}", "ext", g_variant_new_string(valid.get()));
  }
  if (!reason_text.empty()) {
    GCharPtr valid(g_utf8_make_valid(reason_text.c_str(), -1));
    g_variant_builder_add(&fields, "{sv}", "reason", g_variant_new_string(valid.get()));
  }
  if (frames >= 0) g_variant_builder_add(&fields, "{sv}", "frames", g_variant_new_double(frames));
  send_reply(view_, kExportReplyScript, g_variant_builder_end(&fields));
}

}  // namespace zendula
