/*
 * Keeps a connection to a PulseAudio server and turns its list of streams into latency figures.
 * Once the context is ready, subscription events and a timer both ask for the list; its entries
 * arrive one callback at a time, and the end of the list feeds the follower, which decides whether
 * there is a figure to report. A connection that fails or ends stops the timer and arms a retry,
 * which starts again from connect(). The callbacks share one State without locks, so they must all
 * run on one thread.
 */
#include "output_latency_pulse.hpp"

#include <glib.h>
#include <pulse/glib-mainloop.h>
#include <pulse/pulseaudio.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "output_latency.hpp"

namespace zendula {
namespace {

// How often the stream's buffer is read: a server sends no event when a
// buffer's fill changes, only when a stream or sink changes.
constexpr guint kPollMs = 500;
// After a failed or lost connection, the next attempt.
constexpr guint kRetryMs = 5000;

struct GlibMainloopFree {
  void operator()(pa_glib_mainloop* loop) const { pa_glib_mainloop_free(loop); }
};
// The callbacks are cleared before disconnecting because pa_context_disconnect itself changes the
// state to terminated, which would otherwise call on_state during the teardown.
struct ContextUnref {
  void operator()(pa_context* context) const {
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
  }
};
// Dropping the reference does not cancel the operation: the request still runs and its callback
// still comes.
struct OperationUnref {
  void operator()(pa_operation* op) const {
    if (op != nullptr) pa_operation_unref(op);
  }
};
struct ProplistFree {
  void operator()(pa_proplist* list) const { pa_proplist_free(list); }
};
using OperationPtr = std::unique_ptr<pa_operation, OperationUnref>;

// The property is text set by the client, so the whole of it must be a positive number: "1234"
// gives 1234, while "12a", "" and "0" give nothing.
std::optional<pid_t> process_of(const pa_proplist* props) {
  const char* text = pa_proplist_gets(props, PA_PROP_APPLICATION_PROCESS_ID);
  if (text == nullptr) return std::nullopt;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || pid <= 0) return std::nullopt;
  return static_cast<pid_t>(pid);
}

}  // namespace

// The callbacks hold this object's raw address, so it must not move, and whatever could still call
// it must be removed before it goes.
struct PulseLatencyWatcher::State {
  StreamDirection direction = StreamDirection::Playback;
  std::function<std::vector<pid_t>()> processes;
  std::function<void(double)> report;
  std::unique_ptr<pa_glib_mainloop, GlibMainloopFree> loop;
  std::unique_ptr<pa_context, ContextUnref> context;
  LatencyFollower follower;
  std::vector<PlaybackStream> listing;
  // True from a list request until its end marker, so that two answers never mix in `listing`.
  bool listing_pending = false;
  // In these three ids 0 means that no source is armed. One-shot callbacks zero their id before
  // they return, so a finished source is not removed a second time.
  guint poll_source = 0;
  guint retry_source = 0;
  guint drop_source = 0;

  void send(std::optional<double> figure) {
    if (figure) report(*figure);
  }

  void connect() {
    context.reset();
    pa_mainloop_api* api = pa_glib_mainloop_get_api(loop.get());
    std::unique_ptr<pa_proplist, ProplistFree> props(pa_proplist_new());
    pa_proplist_sets(props.get(), PA_PROP_APPLICATION_NAME, "Zendula latency");
    pa_context* raw = pa_context_new_with_proplist(api, "Zendula latency", props.get());
    if (raw == nullptr) return lost();
    context.reset(raw);
    pa_context_set_state_callback(raw, &State::on_state, this);
    // No autospawn: a desktop without a sound server stays without one.
    if (pa_context_connect(raw, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) lost();
  }

  // One failure can come here twice, from connect() and again from the idle callback; the check on
  // retry_source keeps that to a single timer.
  void lost() {
    stop_polling();
    send(follower.lost_server());
    if (retry_source == 0) {
      retry_source = g_timeout_add(kRetryMs, &State::on_retry, this);
    }
  }

  void stop_polling() {
    if (poll_source != 0) g_source_remove(poll_source);
    poll_source = 0;
  }

  // Subscribes before the first listing, so that a change made after that listing raises an event.
  void ready() {
    pa_context_set_subscribe_callback(context.get(), &State::on_event, this);
    const auto mask = direction == StreamDirection::Capture
                          ? PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT | PA_SUBSCRIPTION_MASK_SOURCE
                          : PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SINK;
    OperationPtr(pa_context_subscribe(context.get(), static_cast<pa_subscription_mask_t>(mask),
                                      nullptr, nullptr));
    list();
    if (poll_source == 0) poll_source = g_timeout_add(kPollMs, &State::on_poll, this);
  }

  void list() {
    // A request made while an answer is on its way is dropped, not queued; the next event or poll
    // asks again.
    if (listing_pending || !context) return;
    listing.clear();
    OperationPtr op(
        direction == StreamDirection::Capture
            ? pa_context_get_source_output_info_list(context.get(), &State::on_capture, this)
            : pa_context_get_sink_input_info_list(context.get(), &State::on_stream, this));
    // Without an operation no end marker will come, so the flag stays false and the next poll can
    // try again.
    listing_pending = op != nullptr;
  }

  static void on_state(pa_context* context, void* data) {
    auto* self = static_cast<State*>(data);
    switch (pa_context_get_state(context)) {
      case PA_CONTEXT_READY:
        self->ready();
        break;
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        // Called from inside the context: it is released from the loop.
        if (self->drop_source == 0) {
          self->drop_source = g_idle_add(
              [](gpointer d) -> gboolean {
                auto* state = static_cast<State*>(d);
                state->drop_source = 0;
                state->lost_and_drop();
                return G_SOURCE_REMOVE;
              },
              self);
        }
        break;
      default:
        break;
    }
  }

  // By the time the idle callback runs, a retry may have put a new context in place, so only one
  // that has failed or terminated is dropped.
  void lost_and_drop() {
    if (!context) return;
    const pa_context_state_t state = pa_context_get_state(context.get());
    if (state != PA_CONTEXT_FAILED && state != PA_CONTEXT_TERMINATED) return;
    // The dead context will not finish its listing. Left true, the flag would make list() return
    // early on every later connection.
    listing_pending = false;
    context.reset();
    lost();
  }

  void listed() {
    listing_pending = false;
    send(follower.feed(choose_stream(listing, processes())));
  }

  static void on_stream(pa_context*, const pa_sink_input_info* info, int eol, void* data) {
    auto* self = static_cast<State*>(data);
    // `eol` is positive at the end of the list and negative on an error, and `info` is not valid
    // in either case, so this test comes before any use of it.
    if (eol != 0) return self->listed();
    PlaybackStream s;
    s.id = info->index;
    s.pid = process_of(info->proplist);
    s.running = info->corked == 0;
    s.device = info->sink;
    s.latency_usec = pulse_stream_latency_usec(info->buffer_usec, info->sink_usec);
    self->listing.push_back(s);
  }

  // A recording stream waits in its buffer (what the server has taken
  // from the source and not yet handed over) after the source's own
  // latency: the same sum, the other way round.
  static void on_capture(pa_context*, const pa_source_output_info* info, int eol, void* data) {
    auto* self = static_cast<State*>(data);
    // As in on_stream, an error also ends the listing, which clears listing_pending.
    if (eol != 0) return self->listed();
    PlaybackStream s;
    s.id = info->index;
    s.pid = process_of(info->proplist);
    s.running = info->corked == 0;
    s.device = info->source;
    s.latency_usec = pulse_stream_latency_usec(info->buffer_usec, info->source_usec);
    self->listing.push_back(s);
  }

  // A stream appeared, moved or changed, or a sink changed: look again now.
  static void on_event(pa_context*, pa_subscription_event_type_t, uint32_t, void* data) {
    static_cast<State*>(data)->list();
  }

  static gboolean on_poll(gpointer data) {
    static_cast<State*>(data)->list();
    return G_SOURCE_CONTINUE;
  }

  static gboolean on_retry(gpointer data) {
    auto* self = static_cast<State*>(data);
    // Cleared before connect(), which may fail at once: lost() arms the next retry only when this
    // is 0.
    self->retry_source = 0;
    self->connect();
    return G_SOURCE_REMOVE;
  }
};

PulseLatencyWatcher::PulseLatencyWatcher(StreamDirection direction,
                                         std::function<std::vector<pid_t>()> processes,
                                         std::function<void(double)> report)
    : state_(std::make_unique<State>()) {
  state_->direction = direction;
  state_->processes = std::move(processes);
  state_->report = std::move(report);
  state_->loop.reset(pa_glib_mainloop_new(g_main_context_get_thread_default()));
  // Comes last because a connection that fails at once goes through lost(), which may call
  // `report` before the constructor returns.
  state_->connect();
}

// The timers and the idle callback go first, as they point at the State; the context goes before
// the loop whose API it uses.
PulseLatencyWatcher::~PulseLatencyWatcher() {
  state_->stop_polling();
  if (state_->retry_source != 0) g_source_remove(state_->retry_source);
  if (state_->drop_source != 0) g_source_remove(state_->drop_source);
  state_->context.reset();
  state_->loop.reset();
}

}  // namespace zendula
