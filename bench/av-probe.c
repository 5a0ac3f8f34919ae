/* Watches the picture and listens to the sound of a window on one clock.
 *
 *   av-probe ROW SECONDS [SOURCE [X0 WIDTH]]
 *
 * One thread reads one row of pixels of the X screen (ROW, from the top,
 * from X0 on for WIDTH pixels, by default all of it) a thousand times a
 * second, and prints
 * where along it the widest run of pixels unlike the row's background lies:
 *
 *   x MONOTONIC_NS CENTRE      (in hundredths of a pixel; -1 when there is none)
 *
 * The other records SOURCE (default capture.monitor) through the sound
 * server and, once SECONDS have passed, prints the moment each click
 * started, after a quiet spell:
 *
 *   click MONOTONIC_NS
 *
 * A sample's moment is when the server captured it, found from the reads
 * themselves (see captured_ns). */
#define _GNU_SOURCE
#include <pthread.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/xcb.h>

#define RATE 44100
#define CHUNK 64
/* A click starts where the level first reaches this after QUIET_MS below it. */
#define THRESHOLD 1200
#define QUIET_MS 60
/* Pixels whose channels differ from the background by this much in sum. */
#define UNLIKE 90
/* The ball's chord must be at least this wide; threads and text are thinner. */
#define MIN_RUN 10
#define POLL_NS 1000000

static pthread_mutex_t out_lock = PTHREAD_MUTEX_INITIALIZER;
static volatile int done = 0;

static int64_t now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

static void emit(const char* kind, int64_t ns, long value, int with_value) {
  pthread_mutex_lock(&out_lock);
  if (with_value)
    printf("%s %lld %ld\n", kind, (long long)ns, value);
  else
    printf("%s %lld\n", kind, (long long)ns);
  pthread_mutex_unlock(&out_lock);
}

/* A read of the recording: how many samples had come by its end, and when. */
struct read_mark {
  int64_t samples;
  int64_t ns;
};

/* A click: the sample it starts at, and the read that brought it. */
struct click {
  int64_t sample;
  size_t read;
};

/* Makes room for one more item in a growing array of `*count` items. */
static void* room_for_one(void* items, size_t count, size_t* capacity, size_t size) {
  if (count < *capacity) return items;
  *capacity = *capacity ? *capacity * 2 : 4096;
  void* grown = realloc(items, *capacity * size);
  if (!grown) {
    fprintf(stderr, "av-probe: out of memory\n");
    exit(2);
  }
  return grown;
}

/* The moment sample `sample` was captured, from the reads within a second
 * of read `near`. Samples come in bursts, a server cycle's worth at a time,
 * and a read may come late (the machine is busy, the server holds a
 * backlog), but never before its samples were captured: each read bounds
 * the moment from above, and the lowest of those bounds is the moment. The
 * server's own word on what it holds behind a read is no help here:
 * PipeWire's pulse server says 0 most of the time and, now and then, over
 * 100 ms while the samples are read promptly all along. A window of reads,
 * not all of them, so that a burst of old samples when the recording
 * starts, or samples the server dropped, bound only the clicks near them. */
static int64_t captured_ns(const struct read_mark* marks, size_t count, size_t near,
                           int64_t sample) {
  const int64_t window = 1000000000;
  int64_t best = INT64_MAX;
  size_t first = near;
  while (first > 0 && marks[near].ns - marks[first - 1].ns <= window) first--;
  for (size_t i = first; i < count && marks[i].ns - marks[near].ns <= window; i++) {
    const int64_t bound = marks[i].ns - (marks[i].samples - 1 - sample) * 1000000000 / RATE;
    if (bound < best) best = bound;
  }
  return best;
}

static void* listen_clicks(void* arg) {
  const char* source = arg;
  pa_sample_spec spec = {.format = PA_SAMPLE_S16LE, .rate = RATE, .channels = 1};
  pa_buffer_attr attr;
  memset(&attr, 0xff, sizeof attr);
  attr.fragsize = CHUNK * 2;
  int error = 0;
  pa_simple* s = pa_simple_new(NULL, "av-probe", PA_STREAM_RECORD, source, "clicks", &spec, NULL,
                               &attr, &error);
  if (!s) {
    fprintf(stderr, "av-probe: cannot record %s: %s\n", source, pa_strerror(error));
    exit(2);
  }
  struct read_mark* marks = NULL;
  size_t n_marks = 0, marks_capacity = 0;
  struct click* clicks = NULL;
  size_t n_clicks = 0, clicks_capacity = 0;
  int16_t buf[CHUNK];
  int64_t samples = 0;
  long quiet = RATE; /* samples below the threshold so far */
  while (!done) {
    if (pa_simple_read(s, buf, sizeof buf, &error) < 0) {
      fprintf(stderr, "av-probe: read failed: %s\n", pa_strerror(error));
      exit(2);
    }
    const int64_t read_at = now_ns();
    for (int i = 0; i < CHUNK; i++) {
      const int level = abs((int)buf[i]);
      if (level >= THRESHOLD) {
        if (quiet >= QUIET_MS * RATE / 1000) {
          clicks = room_for_one(clicks, n_clicks, &clicks_capacity, sizeof *clicks);
          clicks[n_clicks++] = (struct click){samples + i, n_marks};
        }
        quiet = 0;
      } else {
        quiet++;
      }
    }
    samples += CHUNK;
    marks = room_for_one(marks, n_marks, &marks_capacity, sizeof *marks);
    marks[n_marks++] = (struct read_mark){samples, read_at};
  }
  pa_simple_free(s);
  for (size_t i = 0; i < n_clicks; i++) {
    emit("click", captured_ns(marks, n_marks, clicks[i].read, clicks[i].sample), 0, 0);
  }
  free(clicks);
  free(marks);
  return NULL;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: av-probe ROW SECONDS [SOURCE]\n");
    return 2;
  }
  const int row = atoi(argv[1]);
  const double seconds = atof(argv[2]);
  const char* source = argc > 3 ? argv[3] : "capture.monitor";

  int screen_no = 0;
  xcb_connection_t* x = xcb_connect(NULL, &screen_no);
  if (xcb_connection_has_error(x)) {
    fprintf(stderr, "av-probe: no X display\n");
    return 2;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x));
  for (int i = 0; i < screen_no; i++) xcb_screen_next(&it);
  xcb_screen_t* screen = it.data;
  const int x0 = argc > 5 ? atoi(argv[4]) : 0;
  const int width = argc > 5 ? atoi(argv[5]) : screen->width_in_pixels;

  pthread_t listener;
  pthread_create(&listener, NULL, listen_clicks, (void*)source);

  const int64_t end = now_ns() + (int64_t)(seconds * 1e9);
  /* A poll every millisecond: the X server could answer many more, but the
   * probe must leave the app the processor it measures it on. */
  struct timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  while (now_ns() < end) {
    next.tv_nsec += POLL_NS;
    if (next.tv_nsec >= 1000000000) {
      next.tv_nsec -= 1000000000;
      next.tv_sec++;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
    xcb_get_image_cookie_t cookie =
        xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, (int16_t)x0, (int16_t)row,
                      (uint16_t)width, 1, ~0u);
    xcb_get_image_reply_t* image = xcb_get_image_reply(x, cookie, NULL);
    /* The moment the server answered: it copied the pixels just before. */
    const int64_t at = now_ns();
    if (!image) continue;
    const uint8_t* px = xcb_get_image_data(image);
    const int bytes = xcb_get_image_data_length(image);
    if (bytes < width * 4) {
      free(image);
      continue;
    }
    /* The background is the colour of the row's first pixel (the stage's
     * left edge, where no ball reaches in the probe's scene). Centres are
     * given in screen pixels. */
    const uint8_t* bg = px;
    long best_start = -1, best_len = 0, start = -1;
    for (int i = 0; i <= width; i++) {
      int unlike = 0;
      if (i < width) {
        const uint8_t* p = px + 4 * i;
        unlike = abs(p[0] - bg[0]) + abs(p[1] - bg[1]) + abs(p[2] - bg[2]) >= UNLIKE;
      }
      if (unlike && start < 0) start = i;
      if (!unlike && start >= 0) {
        if (i - start > best_len) {
          best_len = i - start;
          best_start = start;
        }
        start = -1;
      }
    }
    /* The centre is the run's centroid, each pixel weighted by how far it
     * is from the background, so that the edges' anti-aliasing places it
     * to a fraction of a pixel. In hundredths of a pixel. */
    long centre = -1;
    if (best_len >= MIN_RUN) {
      double sum = 0, weighted = 0;
      const long from = best_start > 3 ? best_start - 3 : 0;
      const long to = best_start + best_len + 3 < width ? best_start + best_len + 3 : width;
      for (long i = from; i < to; i++) {
        const uint8_t* p = px + 4 * i;
        const double w = abs(p[0] - bg[0]) + abs(p[1] - bg[1]) + abs(p[2] - bg[2]);
        sum += w;
        weighted += w * (double)i;
      }
      centre = (long)((x0 + weighted / sum) * 100.0 + 0.5);
    }
    emit("x", at, centre, 1);
    free(image);
  }
  done = 1;
  pthread_join(listener, NULL);
  xcb_disconnect(x);
  return 0;
}
