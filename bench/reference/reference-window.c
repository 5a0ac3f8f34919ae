/* The least a WebKitGTK program can be: one 1280 x 800 GTK window holding
 * one web view, with the web view settings (no compositing, no accelerated
 * canvas) and autoplay policy the app uses where they bear on cost. The
 * benchmark builds it and measures it beside the app.
 *
 *   reference-window still   a page that shows some text and does nothing
 *   reference-window audio   the same page running an AudioContext with an
 *                            inaudible constant source
 *   reference-window ball    a full-window opaque canvas animating one
 *                            40 px ball on a 300 px thread at every
 *                            animation frame, clearing and drawing only
 *                            the boxes of the thread and ball it moves
 *   reference-window corners two 24 px canvases at opposite corners of
 *                            the page, each moving a small square at
 *                            every animation frame: what the page hands
 *                            on for two changes far apart
 *   reference-window native  no web view: a GTK drawing area that cairo
 *                            paints with the same ball and thread, at
 *                            every frame of the window's clock, asking to
 *                            repaint only the boxes they leave and enter
 *
 * Every page paints its background #123456, which the benchmark looks for
 * to know that the page is up. */
#include <gtk/gtk.h>
#include <math.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char *const STILL =
    "<!doctype html><html><body style='margin:0;background:#123456;color:#ccd'>"
    "<p style='font:16px sans-serif;padding:24px'>A still page.</p></body></html>";

static const char *const AUDIO =
    "<!doctype html><html><body style='margin:0;background:#123456;color:#ccd'>"
    "<p style='font:16px sans-serif;padding:24px'>A page with live audio.</p><script>"
    "const ctx = new AudioContext();"
    "const floor = ctx.createConstantSource();"
    "floor.offset.value = 1e-7;"
    "floor.connect(ctx.destination);"
    "floor.start();"
    "ctx.resume();"
    "</script></body></html>";

static const char *const BALL =
    "<!doctype html><html><body style='margin:0;background:#123456;overflow:hidden'>"
    "<canvas id='c' style='display:block;width:100vw;height:100vh'></canvas><script>"
    "const canvas = document.getElementById('c');"
    "const g = canvas.getContext('2d', { alpha: false });"
    "function size() { const r = Math.min(devicePixelRatio || 1, 2);"
    "  canvas.width = Math.floor(innerWidth * r); canvas.height = Math.floor(innerHeight * r);"
    "  g.setTransform(r, 0, 0, r, 0, 0); }"
    "addEventListener('resize', size); size();"
    "g.fillStyle = '#123456'; g.fillRect(0, 0, innerWidth, innerHeight);"
    "let box = null;"
    "function frame(t) {"
    "  const a = 0.6 * Math.sin(t / 500), px = innerWidth / 2;"
    "  const x = px + 300 * Math.sin(a), y = 300 * Math.cos(a);"
    "  g.fillStyle = '#123456';"
    "  if (box) g.fillRect(box[0], box[1], box[2] - box[0], box[3] - box[1]);"
    "  box = [Math.min(px, x) - 22, -2, Math.max(px, x) + 22, y + 22];"
    "  g.strokeStyle = '#ccd'; g.lineWidth = 1.5;"
    "  g.beginPath(); g.moveTo(px, 0); g.lineTo(x, y); g.stroke();"
    "  g.fillStyle = '#d9b36a'; g.beginPath(); g.arc(x, y, 20, 0, 2 * Math.PI); g.fill();"
    "  requestAnimationFrame(frame); }"
    "requestAnimationFrame(frame);"
    "</script></body></html>";

static const char *const CORNERS =
    "<!doctype html><html><body style='margin:0;background:#123456;overflow:hidden'><script>"
    "const squares = [['left:0;top:0'], ['right:0;bottom:0']].map(([at]) => {"
    "  const c = document.createElement('canvas'); c.width = 24; c.height = 24;"
    "  c.style.cssText = 'position:fixed;' + at; document.body.appendChild(c);"
    "  return c.getContext('2d', { alpha: false }); });"
    "function frame(t) { const y = 8 + 6 * Math.sin(t / 300);"
    "  for (const g of squares) { g.fillStyle = '#123456'; g.fillRect(0, 0, 24, 24);"
    "    g.fillStyle = '#d9b36a'; g.fillRect(8, y - 4, 8, 8); }"
    "  requestAnimationFrame(frame); }"
    "requestAnimationFrame(frame);"
    "</script></body></html>";

/* The native window's ball: where it is, and the box it was painted in. */
struct swing {
  double x, y;
  GdkRectangle painted;
};

static GdkRectangle ball_box(double pivot_x, double x, double y) {
  const int x0 = (int)(MIN(pivot_x, x) - 22), x1 = (int)(MAX(pivot_x, x) + 22);
  return (GdkRectangle){x0, 0, x1 - x0, (int)(y + 22) + 1};
}

static gboolean swing_tick(GtkWidget *area, GdkFrameClock *clock, gpointer data) {
  struct swing *s = data;
  const double t = gdk_frame_clock_get_frame_time(clock) / 1000.0;
  const double a = 0.6 * sin(t / 500), pivot_x = gtk_widget_get_allocated_width(area) / 2.0;
  s->x = pivot_x + 300 * sin(a);
  s->y = 300 * cos(a);
  const GdkRectangle box = ball_box(pivot_x, s->x, s->y);
  gtk_widget_queue_draw_area(area, s->painted.x, s->painted.y, s->painted.width,
                             s->painted.height);
  gtk_widget_queue_draw_area(area, box.x, box.y, box.width, box.height);
  s->painted = box;
  return G_SOURCE_CONTINUE;
}

/* Cairo is clipped to the damaged boxes: only they are painted. */
static gboolean swing_draw(GtkWidget *area, cairo_t *cr, gpointer data) {
  const struct swing *s = data;
  const double pivot_x = gtk_widget_get_allocated_width(area) / 2.0;
  cairo_set_source_rgb(cr, 0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0xcc / 255.0, 0xcc / 255.0, 0xdd / 255.0);
  cairo_set_line_width(cr, 1.5);
  cairo_move_to(cr, pivot_x, 0);
  cairo_line_to(cr, s->x, s->y);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0xd9 / 255.0, 0xb3 / 255.0, 0x6a / 255.0);
  cairo_arc(cr, s->x, s->y, 20, 0, 2 * G_PI);
  cairo_fill(cr);
  return TRUE;
}

static void closed(GtkWidget *widget, gpointer data) {
  (void)widget;
  (void)data;
  gtk_main_quit();
}

int main(int argc, char **argv) {
  const char *mode = argc > 1 ? argv[1] : "still";
  const char *page = strcmp(mode, "audio") == 0  ? AUDIO
                     : strcmp(mode, "ball") == 0 ? BALL
                     : strcmp(mode, "corners") == 0 ? CORNERS
                                                 : STILL;
  gtk_init(&argc, &argv);

  if (strcmp(mode, "native") == 0) {
    static struct swing s;
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "REFERENCE");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    GtkWidget *area = gtk_drawing_area_new();
    g_signal_connect(area, "draw", G_CALLBACK(swing_draw), &s);
    gtk_widget_add_tick_callback(area, swing_tick, &s, NULL);
    gtk_container_add(GTK_CONTAINER(window), area);
    g_signal_connect(window, "destroy", G_CALLBACK(closed), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
  }

  WebKitSettings *settings = webkit_settings_new();
  webkit_settings_set_enable_webaudio(settings, TRUE);
  webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "REFERENCE");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  WebKitWebsitePolicies *policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, NULL);
  GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings,
                                            "website-policies", policies, NULL));
  g_object_unref(policies);
  g_object_unref(settings);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(closed), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, "http://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
