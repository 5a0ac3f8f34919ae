/* What a window hands on to the X server: the damage rectangles reported
 * on it over some seconds, as the X server counts them.
 *
 *   damage-probe WINDOW SECONDS
 *
 * prints one line: updates (distinct server times), rectangles and damaged
 * pixels, each per second. Rectangles of one update share its time. */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static int ignore_error(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

static double seconds_since(const struct timespec* start) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)(now.tv_sec - start->tv_sec) + (double)(now.tv_nsec - start->tv_nsec) / 1e9;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: damage-probe WINDOW SECONDS\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "damage-probe: no display\n");
    return 1;
  }
  int event_base = 0, error_base = 0;
  if (!XDamageQueryExtension(display, &event_base, &error_base)) {
    fprintf(stderr, "damage-probe: no DAMAGE extension\n");
    return 1;
  }
  /* A window that goes away while we watch is no error of ours. */
  XSetErrorHandler(ignore_error);
  const Window window = (Window)strtoul(argv[1], NULL, 0);
  const double seconds = atof(argv[2]);
  XDamageCreate(display, window, XDamageReportRawRectangles);
  XSync(display, False);

  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  long long updates = 0, rects = 0, pixels = 0;
  Time last = 0;
  while (seconds_since(&start) < seconds) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != event_base + XDamageNotify) continue;
      const XDamageNotifyEvent* damage = (const XDamageNotifyEvent*)&event;
      if (damage->timestamp != last) updates++;
      last = damage->timestamp;
      rects++;
      pixels += (long long)damage->area.width * damage->area.height;
    }
    const struct timespec pause = {0, 2000000};
    nanosleep(&pause, NULL);
  }
  printf("%.1f updates/s %.1f rects/s %.0f px/s\n", (double)updates / seconds,
         (double)rects / seconds, (double)pixels / seconds);
  XCloseDisplay(display);
  return 0;
}
