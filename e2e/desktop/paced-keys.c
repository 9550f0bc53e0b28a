/* Types lower-case letters into the focused X window at a writer's pace,
 * each key pressed and released through the XTest extension (as xdotool
 * does), a random pause of MIN_MS to MAX_MS between keys. Prints, per key,
 * the wall-clock time in milliseconds at which the X server had it, so a
 * page can tell how late it took each key.
 * Usage: paced-keys <min_ms> <max_ms> <letters> */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static void pause_ms(long ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, NULL);
}

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  long min_ms = atol(argv[1]), max_ms = atol(argv[2]);
  if (min_ms < 0 || max_ms < min_ms) return 2;
  Display* display = XOpenDisplay(NULL);
  if (!display) return 1;
  srand((unsigned)time(NULL));
  for (const char* c = argv[3]; *c; c++) {
    if (*c < 'a' || *c > 'z') return 2;
    char name[2] = {*c, 0};
    KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name));
    if (code == 0) return 1;
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    printf("%.1f\n", now_ms());
    fflush(stdout);
    if (c[1]) pause_ms(min_ms + (max_ms > min_ms ? rand() % (max_ms - min_ms + 1) : 0));
  }
  XCloseDisplay(display);
  return 0;
}
