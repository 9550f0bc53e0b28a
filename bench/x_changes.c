/* What the X server shows of a window, as it changes: grabs the window's
 * pixels when started (printing "ready"), then grabs them again and again
 * and prints, for each grab that differs from the one before, the wall
 * clock in milliseconds and the box of the pixels that differ from the
 * first grab:
 *
 *   x_changes WINDOW_ID SECONDS
 *   -> ready
 *   -> 1797585095899.4 x y width height
 *
 * It ends after SECONDS. A benchmark compares these times with the time of
 * its click to know when a screen was painted, not only put in the page.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now_ms(int clock) {
  struct timespec ts;
  clock_gettime(clock, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: x_changes WINDOW_ID SECONDS\n");
    return 2;
  }
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "x_changes: no display\n");
    return 1;
  }
  Window window = (Window)strtoul(argv[1], NULL, 0);
  double until = now_ms(CLOCK_MONOTONIC) + atof(argv[2]) * 1e3;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return 1;
  int w = attributes.width, h = attributes.height;
  XImage *first = XGetImage(display, window, 0, 0, w, h, AllPlanes, ZPixmap);
  XImage *last = XGetImage(display, window, 0, 0, w, h, AllPlanes, ZPixmap);
  if (!first || !last) return 1;
  printf("ready\n");
  fflush(stdout);
  size_t bytes = (size_t)first->bytes_per_line * h;
  while (now_ms(CLOCK_MONOTONIC) < until) {
    XImage *grab = XGetImage(display, window, 0, 0, w, h, AllPlanes, ZPixmap);
    double at = now_ms(CLOCK_REALTIME);
    if (!grab) return 1;
    if (memcmp(grab->data, last->data, bytes) != 0) {
      int x0 = w, y0 = h, x1 = -1, y1 = -1;
      for (int y = 0; y < h; y++) {
        const unsigned int *a = (const unsigned int *)(grab->data + (size_t)y * grab->bytes_per_line);
        const unsigned int *b = (const unsigned int *)(first->data + (size_t)y * first->bytes_per_line);
        if (memcmp(a, b, (size_t)w * 4) == 0) continue;
        for (int x = 0; x < w; x++) {
          if (a[x] == b[x]) continue;
          if (x < x0) x0 = x;
          if (x > x1) x1 = x;
          if (y < y0) y0 = y;
          if (y > y1) y1 = y;
        }
      }
      if (x1 >= 0) printf("%.1f %d %d %d %d\n", at, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
      else printf("%.1f 0 0 0 0\n", at);
      fflush(stdout);
      XDestroyImage(last);
      last = grab;
    } else {
      XDestroyImage(grab);
    }
    usleep(4000);  // a grab every few milliseconds, leaving the X server to the program
  }
  return 0;
}
