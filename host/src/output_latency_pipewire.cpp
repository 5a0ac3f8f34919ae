/*
 * Keeps a copy of the parts of PipeWire's graph that bear on latency and works out from it how
 * long the page's stream waits. connect() opens the connection and hangs its descriptor on GLib's
 * main loop; from then on the registry, node and metadata callbacks fill the nodes, links and
 * graph settings in State. update() reads these together, lets LatencyFollower judge the result
 * and calls `report` when there is a new figure. It runs when a link appears, when an object goes
 * and on a timer, so node and settings changes wait for one of those. The callbacks hold raw
 * pointers to State and Node, whose addresses must therefore stay fixed.
 */
#include "output_latency_pipewire.hpp"

#include <glib-unix.h>
#include <glib.h>
#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>
#include <spa/debug/types.h>
#include <spa/param/audio/format-utils.h>
#include <spa/param/audio/type-info.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "output_latency.hpp"

namespace zendula {
namespace {

// How often the figure is looked at again: nodes come and go with events,
// but a stream that opens before its link is made needs a second look.
constexpr guint kPollMs = 500;

// Reads the leading number and ignores what follows it; null or text without a number gives
// nullopt, so a missing property and an unreadable one look the same to callers.
std::optional<std::int64_t> number(const char* text) {
  if (text == nullptr) return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (end == text) return std::nullopt;
  return value;
}

const char* lookup(const spa_dict* props, const char* key) {
  return props == nullptr ? nullptr : spa_dict_lookup(props, key);
}

// One bound node: a stream, a device or anything else in the graph. PipeWire keeps the address of
// `listener` and of the Node itself, so it is held by unique_ptr and never copied or moved.
struct Node {
  pw_proxy* proxy = nullptr;
  spa_hook listener{};
  std::string media_class;
  std::optional<pid_t> pid;
  std::optional<std::int64_t> latency_usec;  // node.latency
  std::optional<std::uint64_t> tlength;      // pulse.attr.tlength, for pulse clients
  std::optional<std::uint64_t> fragsize;     // pulse.attr.fragsize, for pulse recorders
  std::uint32_t frame_bytes = 0;             // from the negotiated format
  // Rate of the stream's own format, used to time its pulse buffer; the graph's rate is kept
  // apart, in GraphSettings.
  std::uint32_t rate = 0;
  std::int64_t device_usec = 0;  // the device's own, for sinks and sources
  bool running = false;
};

// The ids of the two nodes that a link joins. PipeWire links single ports, so a stereo stream
// usually has two entries with the same pair.
struct Link {
  std::uint32_t output = 0;
  std::uint32_t input = 0;
};

}  // namespace

// Everything the callbacks share. It may be destroyed half built, when connect() gives up early,
// so each handle stays null or 0 until it is really held.
struct PipeWireLatencyWatcher::State {
  StreamDirection direction = StreamDirection::Playback;
  std::function<std::vector<pid_t>()> processes;
  std::function<void(double)> report;
  pw_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_registry* registry = nullptr;
  pw_proxy* settings = nullptr;
  spa_hook core_listener{};
  spa_hook registry_listener{};
  spa_hook settings_listener{};
  guint fd_source = 0;
  guint poll_source = 0;
  std::map<std::uint32_t, std::unique_ptr<Node>> nodes;
  std::map<std::uint32_t, Link> links;
  GraphSettings graph;
  LatencyFollower follower;
  // Set when the connection breaks and not cleared again; update() does nothing from then on.
  bool lost = false;

  // Takes things down in the reverse order of their use. The GLib sources go first, so that
  // neither can call into a dying State; the proxies go before the core they belong to, then the
  // context, and last the loop they all run on.
  ~State() {
    if (poll_source != 0) g_source_remove(poll_source);
    if (fd_source != 0) g_source_remove(fd_source);
    for (auto& [id, node] : nodes) drop(*node);
    nodes.clear();
    if (settings != nullptr) {
      spa_hook_remove(&settings_listener);
      pw_proxy_destroy(settings);
    }
    if (registry != nullptr) {
      spa_hook_remove(&registry_listener);
      pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
    }
    if (core != nullptr) {
      spa_hook_remove(&core_listener);
      pw_core_disconnect(core);
    }
    if (context != nullptr) pw_context_destroy(context);
    if (loop != nullptr) {
      // Pairs with the pw_loop_enter() in connect(), which directly follows the creation of the
      // loop.
      pw_loop_leave(loop);
      pw_loop_destroy(loop);
    }
  }

  // The hook is unlinked first, as destroying the proxy notifies its listeners. The caller must
  // then discard the Node, whose proxy pointer is no longer valid.
  static void drop(Node& node) {
    spa_hook_remove(&node.listener);
    pw_proxy_destroy(node.proxy);
  }

  // The figure from what is known now.
  void update() {
    if (lost) return;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> joins;
    for (const auto& [link_id, link] : links) joins.emplace_back(link.output, link.input);
    std::vector<PlaybackStream> streams;
    const bool capture = direction == StreamDirection::Capture;
    for (const auto& [id, node] : nodes) {
      // Each stream of the wanted direction is measured, whichever program owns it;
      // choose_stream() picks the page's own at the end.
      if (node->media_class != (capture ? "Stream/Input/Audio" : "Stream/Output/Audio")) continue;
      std::vector<std::int64_t> requests;
      // The stream is a member of its own group, so its own request counts too. A link may name a
      // node that is not in the map; that one is skipped.
      for (const std::uint32_t member : linked_nodes(joins, id)) {
        auto found = nodes.find(member);
        if (found == nodes.end()) continue;
        const Node& other = *found->second;
        // Only running nodes have a say in the quantum; a paused player's small request must not
        // shorten the computed cycle.
        if (other.running && other.latency_usec) requests.push_back(*other.latency_usec);
      }
      const std::uint32_t quantum = graph_quantum(graph, requests);
      PlaybackStream s;
      s.id = id;
      s.pid = node->pid;
      s.running = node->running;
      std::int64_t device_usec = 0;
      // A playback stream's device is the node it feeds; a recording
      // stream's, the node that feeds it.
      for (const auto& [link_id, link] : links) {
        // With several links the one with the highest id sets the device, as the map is in id
        // order. With none the device stays 0, and the later change to a real id makes the
        // follower start afresh.
        if ((capture ? link.input : link.output) != id) continue;
        s.device = capture ? link.output : link.input;
        if (auto device = nodes.find(s.device); device != nodes.end()) {
          device_usec = device->second->device_usec;
        }
      }
      // A pulse client's stream waits in the pulse server's buffer (for a
      // recorder, until a fragment is full and handed over); a native one
      // as long as its node asks.
      std::optional<std::int64_t> queued;
      // The buffer size is of use only once the format is known. Until then pulse_buffer_usec()
      // gives nullopt and the node's latency is used, or 0 if it has none.
      const std::optional<std::uint64_t> held = capture ? node->fragsize : node->tlength;
      if (held) queued = pulse_buffer_usec(*held, node->frame_bytes, node->rate);
      // A native stream asking for 1024/48000 waits 21333 microseconds in its queue; with a
      // quantum of 1024 and no device latency, half a cycle of 10666 brings it to 31999.
      s.latency_usec = pipewire_stream_latency_usec(queued.value_or(node->latency_usec.value_or(0)),
                                                    quantum, graph.rate, device_usec);
      streams.push_back(s);
    }
    // The process list is fetched anew each time, so engine processes started since the last look
    // are included. If no stream matches, the follower keeps its last figure and nothing is
    // reported.
    if (auto figure = follower.feed(choose_stream(streams, processes()))) report(*figure);
  }

  static void on_node_info(void* data, const pw_node_info* info) {
    auto* node = static_cast<Node*>(data);
    node->running = info->state == PW_NODE_STATE_RUNNING;
    // The properties are read only when the event marks them as changed. Most fields keep their
    // old value when a key is absent; the device latency falls back to 0.
    if ((info->change_mask & PW_NODE_CHANGE_MASK_PROPS) != 0 && info->props != nullptr) {
      const spa_dict* props = info->props;
      if (const char* c = lookup(props, PW_KEY_MEDIA_CLASS)) node->media_class = c;
      if (auto pid = number(lookup(props, PW_KEY_APP_PROCESS_ID)))
        node->pid = static_cast<pid_t>(*pid);
      if (const char* latency = lookup(props, PW_KEY_NODE_LATENCY)) {
        node->latency_usec = fraction_usec(latency);
      }
      if (auto tlength = number(lookup(props, "pulse.attr.tlength")); tlength && *tlength > 0) {
        node->tlength = static_cast<std::uint64_t>(*tlength);
      }
      if (auto fragsize = number(lookup(props, "pulse.attr.fragsize")); fragsize && *fragsize > 0) {
        node->fragsize = static_cast<std::uint64_t>(*fragsize);
      }
      // From nanoseconds to microseconds: 2500000 becomes 2500.
      node->device_usec = number(lookup(props, "latency.internal.ns")).value_or(0) / 1000;
    }
  }

  // The format the stream plays in, for the size of its frames.
  static void on_node_param(void* data, int, std::uint32_t id, std::uint32_t, std::uint32_t,
                            const spa_pod* param) {
    auto* node = static_cast<Node*>(data);
    // A null param is ignored, so the last known frame size and rate stay in place.
    if (id != SPA_PARAM_Format || param == nullptr) return;
    std::uint32_t media_type = 0;
    std::uint32_t media_subtype = 0;
    if (spa_format_parse(param, &media_type, &media_subtype) < 0) return;
    // Only raw audio has a fixed number of bytes per frame, which the buffer arithmetic relies on.
    if (media_type != SPA_MEDIA_TYPE_audio || media_subtype != SPA_MEDIA_SUBTYPE_raw) return;
    spa_audio_info_raw info{};
    if (spa_format_audio_raw_parse(param, &info) < 0) return;
    const char* name = spa_debug_type_find_short_name(spa_type_audio_format, info.format);
    // Two channels of F32LE make 2 * 4 = 8 bytes. An unknown format gives 0, which
    // pulse_buffer_usec() takes as no answer.
    node->frame_bytes = info.channels * sample_bytes(name == nullptr ? "" : name);
    node->rate = info.rate;
  }

  static int on_setting(void* data, std::uint32_t, const char* key, const char*,
                        const char* value) {
    auto* self = static_cast<State*>(data);
    if (key == nullptr) return 0;
    const auto n = number(value);
    // A removed setting arrives with a null value and so returns to its default, as does zero, a
    // negative number or text that is no number.
    const auto set = [&](std::uint32_t& field, std::uint32_t fallback) {
      field = n && *n > 0 ? static_cast<std::uint32_t>(*n) : fallback;
    };
    const GraphSettings defaults;
    if (std::strcmp(key, "clock.rate") == 0) set(self->graph.rate, defaults.rate);
    if (std::strcmp(key, "clock.quantum") == 0) set(self->graph.quantum, defaults.quantum);
    if (std::strcmp(key, "clock.min-quantum") == 0)
      set(self->graph.min_quantum, defaults.min_quantum);
    if (std::strcmp(key, "clock.max-quantum") == 0)
      set(self->graph.max_quantum, defaults.max_quantum);
    // Here 0 is the meaningful fallback: it lifts a forced quantum, and graph_quantum() goes back
    // to the nodes' requests.
    if (std::strcmp(key, "clock.force-quantum") == 0) set(self->graph.force_quantum, 0);
    return 0;
  }

  // Called for each object that exists when the registry is opened and for each one added later.
  // Nodes and the settings must be bound before they send details; a link carries all that is
  // needed in its properties.
  static void on_global(void* data, std::uint32_t id, std::uint32_t, const char* type,
                        std::uint32_t, const spa_dict* props) {
    auto* self = static_cast<State*>(data);
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
      auto node = std::make_unique<Node>();
      node->proxy =
          static_cast<pw_proxy*>(pw_registry_bind(self->registry, id, type, PW_VERSION_NODE, 0));
      if (node->proxy == nullptr) return;
      // Static because PipeWire keeps the pointer to the table, not a copy of it; one table serves
      // all nodes, and the data pointer tells them apart.
      static pw_node_events events = [] {
        pw_node_events e{};
        e.version = PW_VERSION_NODE_EVENTS;
        e.info = &State::on_node_info;
        e.param = &State::on_node_param;
        return e;
      }();
      // The raw pointer stays good after the move into the map below, since only the unique_ptr
      // moves and not the Node.
      pw_proxy_add_object_listener(node->proxy, &node->listener, &events, node.get());
      std::uint32_t format = SPA_PARAM_Format;
      // Asks to be told of the format now and whenever it changes; on_node_param() receives it.
      pw_node_subscribe_params(reinterpret_cast<pw_node*>(node->proxy), &format, 1);
      self->nodes[id] = std::move(node);
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Link) == 0) {
      const auto out = number(lookup(props, PW_KEY_LINK_OUTPUT_NODE));
      const auto in = number(lookup(props, PW_KEY_LINK_INPUT_NODE));
      // A link is stored only with both ends known, as half of one would join the stream to a node
      // with id 0.
      if (out && in) {
        self->links[id] = Link{static_cast<std::uint32_t>(*out), static_cast<std::uint32_t>(*in)};
      }
      self->update();
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) == 0 && self->settings == nullptr) {
      const char* name = lookup(props, PW_KEY_METADATA_NAME);
      // There can be other metadata objects, such as the one holding the default devices; only the
      // one named "settings" carries the clock values.
      if (name == nullptr || std::strcmp(name, "settings") != 0) return;
      self->settings = static_cast<pw_proxy*>(
          pw_registry_bind(self->registry, id, type, PW_VERSION_METADATA, 0));
      if (self->settings == nullptr) return;
      static pw_metadata_events events = [] {
        pw_metadata_events e{};
        e.version = PW_VERSION_METADATA_EVENTS;
        e.property = &State::on_setting;
        return e;
      }();
      pw_proxy_add_object_listener(self->settings, &self->settings_listener, &events, self);
    }
  }

  static void on_global_remove(void* data, std::uint32_t id) {
    auto* self = static_cast<State*>(data);
    // Only the id is given, not the type. Ids are shared by all kinds of object, so both maps are
    // tried, and an id in neither changes nothing.
    if (auto node = self->nodes.find(id); node != self->nodes.end()) {
      drop(*node->second);
      self->nodes.erase(node);
    }
    self->links.erase(id);
    self->update();
  }

  static void on_core_error(void* data, std::uint32_t id, int, int res, const char*) {
    auto* self = static_cast<State*>(data);
    // A broken pipe on the core itself means that the connection is gone; other errors leave the
    // watcher running.
    if (id == PW_ID_CORE && res == -EPIPE) self->lost = true;
  }
};

// Returns null when the loop, the context or the connection can't be had; the State built so far
// then cleans up after itself. Call it on the thread that runs GLib's default main loop, since the
// loop entered here is iterated there.
std::unique_ptr<PipeWireLatencyWatcher> PipeWireLatencyWatcher::connect(
    StreamDirection direction, std::function<std::vector<pid_t>()> processes,
    std::function<void(double)> report) {
  pw_init(nullptr, nullptr);
  auto state = std::make_unique<State>();
  state->direction = direction;
  state->processes = std::move(processes);
  state->report = std::move(report);
  state->loop = pw_loop_new(nullptr);
  if (state->loop == nullptr) return nullptr;
  pw_loop_enter(state->loop);
  state->context = pw_context_new(state->loop, nullptr, 0);
  if (state->context == nullptr) return nullptr;
  // A local socket: it answers or refuses at once.
  state->core = pw_context_connect(state->context, nullptr, 0);
  if (state->core == nullptr) return nullptr;

  static pw_core_events core_events = [] {
    pw_core_events e{};
    e.version = PW_VERSION_CORE_EVENTS;
    e.error = &State::on_core_error;
    return e;
  }();
  pw_core_add_listener(state->core, &state->core_listener, &core_events, state.get());
  // The registry's objects are announced only when the loop is iterated, so the listener added
  // just below misses none of them.
  state->registry = pw_core_get_registry(state->core, PW_VERSION_REGISTRY, 0);
  static pw_registry_events registry_events = [] {
    pw_registry_events e{};
    e.version = PW_VERSION_REGISTRY_EVENTS;
    e.global = &State::on_global;
    e.global_remove = &State::on_global_remove;
    return e;
  }();
  pw_registry_add_listener(state->registry, &state->registry_listener, &registry_events,
                           state.get());

  // GLib watches PipeWire's descriptor, so the callbacks run inside the main loop and need no
  // lock. The timeout of 0 handles what is ready and returns without holding up the window.
  state->fd_source = g_unix_fd_add(
      pw_loop_get_fd(state->loop), G_IO_IN,
      [](int, GIOCondition, gpointer data) -> gboolean {
        pw_loop_iterate(static_cast<State*>(data)->loop, 0);
        return G_SOURCE_CONTINUE;
      },
      state.get());
  // Also the way in which changed node properties, formats and settings reach the figure, as their
  // callbacks don't call update().
  state->poll_source = g_timeout_add(
      kPollMs,
      [](gpointer data) -> gboolean {
        static_cast<State*>(data)->update();
        return G_SOURCE_CONTINUE;
      },
      state.get());
  return std::unique_ptr<PipeWireLatencyWatcher>(new PipeWireLatencyWatcher(std::move(state)));
}

PipeWireLatencyWatcher::PipeWireLatencyWatcher(std::unique_ptr<State> state)
    : state_(std::move(state)) {}

// Defined here, where State is a complete type, as unique_ptr needs that to delete it.
PipeWireLatencyWatcher::~PipeWireLatencyWatcher() = default;

}  // namespace zendula
