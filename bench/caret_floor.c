/* The floor of the idle benchmark: the same WebKitGTK, in a window of the
 * program's size, showing a plain editable page and nothing else. With
 * "--focus" the caret is put in the text and blinks; without it nothing
 * is focused. What this costs is what any page with a blinking caret costs
 * on this machine, so the program's own idle is judged against it.
 *
 *   caret_floor [--focus] [--width N] [--height N]
 *
 * It prints "ready" on standard output once the page is loaded (and the
 * caret placed), then runs until it is ended.
 */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

static const char *kPage =
    "<!doctype html><html><head><meta charset='utf-8'><style>"
    "body{margin:0;font:18px sans-serif}"
    "#text{box-sizing:border-box;width:100%;height:100vh;padding:40px;outline:none}"
    "</style></head><body><div id='text' contenteditable='true'>"
    "<p>第一章 一个普通的段落，用来放光标。</p><p>A plain paragraph to hold the caret.</p>"
    "</div></body></html>";

static const char *kFocus =
    "const t = document.getElementById('text');"
    "t.focus();"
    "const r = document.createRange(); r.setStart(t.firstChild.firstChild, 3); r.collapse(true);"
    "const s = getSelection(); s.removeAllRanges(); s.addRange(r);";

static gboolean focus_caret = FALSE;

static void on_focused(GObject *view, GAsyncResult *result, gpointer data) {
  (void)data;
  GError *error = NULL;
  JSCValue *value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (error) {
    fprintf(stderr, "caret_floor: placing the caret failed: %s\n", error->message);
    g_error_free(error);
    exit(1);
  }
  if (value) g_object_unref(value);
  printf("ready\n");
  fflush(stdout);
}

static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  (void)data;
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (!focus_caret) {
    printf("ready\n");
    fflush(stdout);
    return;
  }
  gtk_widget_grab_focus(GTK_WIDGET(view));
  webkit_web_view_evaluate_javascript(view, kFocus, -1, NULL, NULL, NULL, on_focused, NULL);
}

int main(int argc, char **argv) {
  int width = 1280, height = 820;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--focus") == 0) focus_caret = TRUE;
    else if (strcmp(argv[i], "--width") == 0 && i + 1 < argc) width = atoi(argv[++i]);
    else if (strcmp(argv[i], "--height") == 0 && i + 1 < argc) height = atoi(argv[++i]);
    else {
      fprintf(stderr, "usage: caret_floor [--focus] [--width N] [--height N]\n");
      return 2;
    }
  }
  gtk_init(&argc, &argv);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "caret floor");
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  WebKitWebView *view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_html(view, kPage, NULL);
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  gtk_main();
  return 0;
}
