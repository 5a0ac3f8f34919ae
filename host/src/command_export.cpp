/*
 * Runs one export from opening the output file to the exit status. The page drives the work: it
 * asks for the job, hands over pieces of sound or one MIDI file, and then says that it is done or
 * gives up. All of this meets in one Run on the stack of run_command_export, whose address the
 * signal handlers, signal sources and pending replies hold. Once the main loop runs, it is left
 * through Run::end, and the handlers are cut off before Run goes out of scope.
 */
#include "command_export.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base64.hpp"
#include "close_signals.hpp"
#include "gobject_ptr.hpp"
#include "identity.hpp"
#include "main_window.hpp"
#include "page_message.hpp"
#include "scheme_handler.hpp"
#include "sound_export.hpp"
#include "sound_file.hpp"
#include "whole_file.hpp"

namespace zendula {
namespace {

// Every reply needs an id; a run has a single export, so one constant serves them all.
constexpr double kExportId = 1;

// The words the page is told for each source. The return after the switch covers a value outside
// the enumeration.
const char* source_name(ExportCommand::Source source) {
  switch (source) {
    case ExportCommand::Source::Scene:
      return "scene";
    case ExportCommand::Source::Scheme:
      return "scheme";
    case ExportCommand::Source::Set:
      return "set";
    case ExportCommand::Source::Routine:
      return "routine";
  }
  return "scene";
}

// The state of one export. While it is under way exactly one of writer and midi is filled; end
// empties both. Its address is registered with callbacks, so it must stay where it is until they
// are disconnected.
struct Run {
  const ExportCommand* command = nullptr;
  std::optional<SoundFileWriter> writer;
  // A MIDI file instead: the page hands over its bytes in one message.
  std::optional<WholeFile> midi;
  WebKitWebView* view = nullptr;
  GMainLoop* loop = nullptr;
  // Cancelled when the run ends, so that no late answer reaches it.
  GObjectPtr<GCancellable> cancellable = adopt(g_cancellable_new());
  // Failure until end is called with 0.
  int status = 1;
  bool ended = false;
  // The seed random silence drew from, told by the page; printed with the length.
  std::optional<double> seed;

  // The first call decides. A signal that arrives after a success was printed finds ended set and
  // changes neither the output nor the status. Only a success goes to stdout, so a script reading
  // it gets just the path and length.
  void end(int code, const std::string& line) {
    if (ended) return;
    ended = true;
    std::FILE* out = code == 0 ? stdout : stderr;
    std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
    status = code;
    // With both empty, message ignores whatever the page still posts.
    writer.reset();  // an unfinished file goes with it
    midi.reset();
    g_main_loop_quit(loop);
  }

  void reply(GVariant* fields) {
    send_reply(view, kExportReplyScript, fields, cancellable.get(), on_replied, this);
  }

  // A reply the page never hears would leave the export waiting for ever.
  static void on_replied(GObject* view, GAsyncResult* result, gpointer data) {
    GError* raw = nullptr;
    auto value = adopt(
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw));
    GErrorPtr error(raw);
    // Cancellation is tested before data is used: a cancelled answer may be delivered when the Run
    // it points to is gone.
    if (!error || g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    static_cast<Run*>(data)->end(1, "zendula: the page could not be answered: " + describe(error));
  }

  // Answers one message from the page. The order of the branches matters: the job and the seed
  // serve both kinds of export, and the branch for a missing writer catches what remains of a MIDI
  // run, so the ones after it may use writer unchecked.
  void message(JSCValue* message) {
    if ((!writer && !midi) || message == nullptr || !jsc_value_is_object(message)) return;
    const std::string type = string_property(message, "type");
    if (type == "export-job") {
      GVariantBuilder job;
      begin_reply(&job, kExportId, "job");
      g_variant_builder_add(&job, "{sv}", "source",
                            g_variant_new_string(source_name(command->source)));
      // The name comes from the command line and may hold any bytes, while a GVariant string must
      // be valid UTF-8.
      GCharPtr name(g_utf8_make_valid(command->name.c_str(), -1));
      g_variant_builder_add(&job, "{sv}", "name", g_variant_new_string(name.get()));
      // Bars and minutes are both sent; minutes above 0 takes the place of bars, which keeps its
      // default of 8.
      g_variant_builder_add(&job, "{sv}", "bars", g_variant_new_double(command->bars));
      g_variant_builder_add(&job, "{sv}", "minutes", g_variant_new_double(command->minutes));
      g_variant_builder_add(&job, "{sv}", "countIn", g_variant_new_double(command->count_in));
      g_variant_builder_add(&job, "{sv}", "practice",
                            g_variant_new_double(command->practice ? 1 : 0));
      g_variant_builder_add(&job, "{sv}", "format",
                            g_variant_new_string(command->midi ? "midi" : "sound"));
      // Left out when not given, so that the page can tell no seed from seed 0. A double holds
      // every 32-bit seed exactly.
      if (command->seed) {
        g_variant_builder_add(&job, "{sv}", "seed",
                              g_variant_new_double(static_cast<double>(*command->seed)));
      }
      reply(g_variant_builder_end(&job));
    } else if (type == kExportSeedMessage) {
      seed = number_property(message, "seed");
    } else if (type == kExportMidiMessage && midi) {
      const auto bytes = decode_base64(string_property(message, "content"));
      // An empty file counts as a failure too, before anything is put under the final name.
      if (!bytes || bytes->empty()) return end(1, "zendula: the page handed over no MIDI file");
      auto done = midi->finish(*bytes);
      if (!done) return end(1, "zendula: " + done.error().message);
      // Its length as a click track's is printed: seconds to the millisecond.
      char length[32];
      // A message without seconds prints 0.000; 12.5 prints 12.500.
      std::snprintf(length, sizeof length, "%.3f", number_property(message, "seconds").value_or(0));
      end(0, command->file + "\t" + length + " s");
    } else if (!writer) {
      // Nothing else is asked of a MIDI file but its end.
      if (type == "export-cancel" || type == "export-fail") {
        const std::string reason = string_property(message, "reason");
        end(1, "zendula: " + (reason.empty() ? std::string("the export was cancelled") : reason));
      }
    } else if (type == "export-write") {
      const auto samples = decode_samples(string_property(message, "samples"));
      if (!samples) return end(1, "zendula: the page handed over no samples");
      auto written = writer->write(*samples);
      if (!written) return end(1, "zendula: " + written.error().message);
      GVariantBuilder answer;
      begin_reply(&answer, kExportId, "written");
      // The running total of the writer, not the size of this piece.
      g_variant_builder_add(&answer, "{sv}", "frames",
                            g_variant_new_double(static_cast<double>(writer->frames())));
      reply(g_variant_builder_end(&answer));
    } else if (type == "export-finish") {
      // Divided as doubles to keep the fraction: at 48 kHz, 72000 frames are 1.500 s.
      const double seconds = static_cast<double>(writer->frames()) / kExportRate;
      auto done = writer->finish();
      if (!done) return end(1, "zendula: " + done.error().message);
      char length[64];
      // The seed is kept as a double and printed without decimals, as in "1.500 s", a tab, "seed
      // 42".
      if (seed) {
        std::snprintf(length, sizeof length, "%.3f s\tseed %.0f", seconds, *seed);
      } else {
        std::snprintf(length, sizeof length, "%.3f s", seconds);
      }
      end(0, command->file + "\t" + length);
    } else if (type == "export-cancel" || type == "export-fail") {
      const std::string reason = string_property(message, "reason");
      end(1, "zendula: " + (reason.empty() ? std::string("the export was cancelled") : reason));
    }
  }
};

// The value belongs to the result, so message must be done with it before returning.
void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  static_cast<Run*>(data)->message(webkit_javascript_result_get_js_value(result));
}

// A stopped page posts nothing more; without this the loop would wait for ever.
void on_crash(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  static_cast<Run*>(data)->end(1, "zendula: the page rendering the export stopped");
}

}  // namespace

int run_command_export(const AppContext& context, const ExportCommand& command) {
  // The file is opened (under its temporary name) before the page loads,
  // so that a folder that cannot be written to is told at once.
  Run run;
  run.command = &command;
  std::optional<Error> refused;
  // Either branch fills its writer or sets refused, so one message below serves both.
  if (command.midi) {
    auto opened = WholeFile::open(command.file);
    if (opened) {
      run.midi.emplace(opened.take());
    } else {
      refused = opened.error();
    }
  } else {
    auto opened = SoundFileWriter::open(command.file, command.bits);
    if (opened) {
      run.writer.emplace(opened.take());
    } else {
      refused = opened.error();
    }
  }
  if (refused) {
    std::fprintf(stderr, "zendula: cannot write %s: %s\n", command.file.c_str(),
                 refused->message.c_str());
    return 1;
  }
  GMainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
  run.loop = loop.get();

  auto data = user_data_manager();
  auto web_context = adopt(webkit_web_context_new_with_website_data_manager(data.get()));
  register_asset_scheme(web_context.get(), *context.bundle);
  auto settings = page_settings();
  // Offscreen: mapped, so that the page runs as a shown one would, and
  // never on the screen.
  GtkWidget* window = gtk_offscreen_window_new();
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context.get(),
                                            "settings", settings.get(), nullptr));
  // The window takes over the view's floating reference, so destroying the window lets go of the
  // view too.
  gtk_container_add(GTK_CONTAINER(window), view);
  run.view = WEBKIT_WEB_VIEW(view);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(run.view);
  // Connected before the page loads, so that its first message is heard. The detail after the
  // colons must match the handler name registered next.
  g_signal_connect(content, "script-message-received::zendula", G_CALLBACK(on_message), &run);
  webkit_user_content_manager_register_script_message_handler(content, "zendula");
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_crash), &run);
  const std::string uri = std::string(kStartUri) + "?export";
  webkit_web_view_load_uri(run.view, uri.c_str());
  gtk_widget_show_all(window);
  // Ctrl+C, a closed terminal or a logout part-way end it as a failure
  // does: the unfinished file goes.
  std::vector<SourceHandle> signal_sources;
  for (int signal : kCloseSignals) {
    signal_sources.emplace_back(g_unix_signal_add(
        signal,
        [](gpointer data) -> gboolean {
          // The source stays installed, so a second Ctrl+C comes here as well and end ignores it.
          static_cast<Run*>(data)->end(1, "zendula: stopped before the file was whole");
          return G_SOURCE_CONTINUE;
        },
        &run));
  }
  g_main_loop_run(loop.get());
  // Replies are cancelled and handlers disconnected before the window is destroyed, so nothing set
  // off by the teardown calls into run.
  g_cancellable_cancel(run.cancellable.get());
  g_signal_handlers_disconnect_by_data(content, &run);
  g_signal_handlers_disconnect_by_data(view, &run);
  gtk_widget_destroy(window);
  return run.status;
}

}  // namespace zendula
