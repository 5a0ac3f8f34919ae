// Click tracks to a file, for the page: on "export-choose" it shows the
// desktop's save dialog (file_dialog.hpp) and opens a sound file of the
// chosen name's format; the page then hands over what it renders, piece by
// piece ("export-write", interleaved 32-bit floats in base64), and ends
// with "export-finish" or "export-cancel"; for a name ending in .mid the
// page hands over the whole MIDI file in one "export-midi" instead. Each message is answered once,
// on the page's "zendula-export" event (web/ui/host-export.ts lists the
// same names), and the page sends the next piece only after the answer to
// the last, so no more than one piece is held here at a time. One export
// at a time; the page going away, a cancel or any failure leaves no file.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

#include "file_dialog.hpp"
#include "sound_file.hpp"
#include "whole_file.hpp"

namespace zendula {

inline constexpr std::string_view kExportChooseMessage = "export-choose";
inline constexpr std::string_view kExportWriteMessage = "export-write";
inline constexpr std::string_view kExportFinishMessage = "export-finish";
inline constexpr std::string_view kExportCancelMessage = "export-cancel";
// `zendula --export x.mid`: the page hands over the whole MIDI file at once
// (its bytes in base64, and the seconds it plays).
inline constexpr std::string_view kExportMidiMessage = "export-midi";
// `zendula --export` with random silence: the seed it draws from, told
// before the pieces and printed after the length.
inline constexpr std::string_view kExportSeedMessage = "export-seed";
inline constexpr std::string_view kExportReplyScript =
    "window.dispatchEvent(new CustomEvent('zendula-export', {detail: reply}));";

class SoundExport {
 public:
  // Both outlive this object.
  SoundExport(GtkWindow* parent, WebKitWebView* view) : view_(view), dialog_(parent) {}
  SoundExport(const SoundExport&) = delete;
  SoundExport& operator=(const SoundExport&) = delete;

  // Takes a message the page posted; a message of another kind is ignored.
  void page_message(JSCValue* message);

 private:
  void chosen(const std::string& path);
  void write(double id, const std::string& base64);
  void finish(double id);
  void finish_midi(double id, JSCValue* message);
  void reply(double id, std::string_view outcome, std::string_view path = {},
             std::string_view reason = {}, double frames = -1);

  WebKitWebView* view_;
  double dialog_id_ = 0;
  int bits_ = 16;
  // The export under way, and the id the page gave it; a writer left open
  // removes its temporary file as it goes.
  std::optional<SoundFileWriter> writer_;
  // Or a MIDI file (a name ending in .mid), which the page hands over whole.
  std::optional<WholeFile> midi_;
  double id_ = 0;
  // Last, so that it goes first: no answer reaches a half-gone export.
  FileDialog dialog_;
};

}  // namespace zendula
