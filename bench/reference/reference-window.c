/* The least a WebKitGTK program can be: one 1280 x 800 GTK window holding
 * one web view, with the web view settings and autoplay policy the app uses
 * where they bear on cost. The benchmark builds it and measures it beside
 * the app.
 *
 *   reference-window still   a page that shows some text and does nothing
 *   reference-window audio   the same page running an AudioContext with an
 *                            inaudible constant source
 *   reference-window ball    a full-window opaque canvas animating one
 *                            40 px ball at every animation frame
 *
 * Every page paints its background #123456, which the benchmark looks for
 * to know that the page is up. */
#include <gtk/gtk.h>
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
    "function frame(t) {"
    "  g.fillStyle = '#123456'; g.fillRect(0, 0, innerWidth, innerHeight);"
    "  const a = 0.6 * Math.sin(t / 500);"
    "  const x = innerWidth / 2 + 300 * Math.sin(a), y = 300 * Math.cos(a);"
    "  g.fillStyle = '#d9b36a'; g.beginPath(); g.arc(x, y, 20, 0, 2 * Math.PI); g.fill();"
    "  requestAnimationFrame(frame); }"
    "requestAnimationFrame(frame);"
    "</script></body></html>";

static void closed(GtkWidget *widget, gpointer data) {
  (void)widget;
  (void)data;
  gtk_main_quit();
}

int main(int argc, char **argv) {
  const char *mode = argc > 1 ? argv[1] : "still";
  const char *page = strcmp(mode, "audio") == 0  ? AUDIO
                     : strcmp(mode, "ball") == 0 ? BALL
                                                 : STILL;
  gtk_init(&argc, &argv);

  WebKitSettings *settings = webkit_settings_new();
  webkit_settings_set_enable_webaudio(settings, TRUE);
  webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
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
