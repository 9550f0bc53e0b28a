/* A small X system tray host (the XEmbed tray manager of screen 0) for
 * tests: it takes the manager selection, tells the clients, and embeds the
 * first icon that asks to dock.
 * Usage: tray-host dock       embeds the icon fully, says "docked <id>" and
 *                             runs until it is killed;
 *        tray-host die-mid-dock  takes the icon's window into its own and
 *                             dies at once, before the icon is told or kept,
 *                             as a crashing host would. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define SYSTEM_TRAY_REQUEST_DOCK 0
#define XEMBED_EMBEDDED_NOTIFY 0

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int die = strcmp(argv[1], "die-mid-dock") == 0;
  Display* display = XOpenDisplay(NULL);
  if (!display) return 1;
  Window root = DefaultRootWindow(display);
  Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
  Atom opcode = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
  Atom xembed = XInternAtom(display, "_XEMBED", False);
  Atom manager = XInternAtom(display, "MANAGER", False);

  Window host = XCreateSimpleWindow(display, root, 0, 0, 200, 40, 0, 0, 0);
  XSetSelectionOwner(display, selection, host, CurrentTime);
  if (XGetSelectionOwner(display, selection) != host) return 1;
  XEvent announce = {0};
  announce.xclient.type = ClientMessage;
  announce.xclient.window = root;
  announce.xclient.message_type = manager;
  announce.xclient.format = 32;
  announce.xclient.data.l[0] = CurrentTime;
  announce.xclient.data.l[1] = (long)selection;
  announce.xclient.data.l[2] = (long)host;
  XSendEvent(display, root, False, StructureNotifyMask, &announce);
  XFlush(display);
  printf("managing\n");
  fflush(stdout);

  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != ClientMessage || event.xclient.message_type != opcode ||
        event.xclient.data.l[1] != SYSTEM_TRAY_REQUEST_DOCK)
      continue;
    Window icon = (Window)event.xclient.data.l[2];
    Window socket = XCreateSimpleWindow(display, host, 0, 0, 24, 24, 0, 0, 0);
    XMapWindow(display, socket);
    if (!die) XAddToSaveSet(display, icon);
    XReparentWindow(display, icon, socket, 0, 0);
    XMapWindow(display, icon);
    if (die) {
      XSync(display, False);
      printf("dying while docking 0x%lx\n", icon);
      fflush(stdout);
      _exit(1); /* the server destroys our windows, and the icon's with them */
    }
    XEvent notify = {0};
    notify.xclient.type = ClientMessage;
    notify.xclient.window = icon;
    notify.xclient.message_type = xembed;
    notify.xclient.format = 32;
    notify.xclient.data.l[0] = CurrentTime;
    notify.xclient.data.l[1] = XEMBED_EMBEDDED_NOTIFY;
    notify.xclient.data.l[3] = (long)socket;
    notify.xclient.data.l[4] = 0;
    XSendEvent(display, icon, False, NoEventMask, &notify);
    XSync(display, False);
    printf("docked 0x%lx\n", icon);
    fflush(stdout);
  }
}
