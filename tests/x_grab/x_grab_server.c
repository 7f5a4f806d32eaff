/* Holds the X server for a while, as a screen grab or a swapping compositor can:
 * XGrabServer, then XUngrabServer after the milliseconds given. Prints the
 * CLOCK_MONOTONIC milliseconds of the grab and of the release ("grabbed T",
 * "released T"). Usage: x_grab_server <ms>; DISPLAY names the server. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: x_grab_server <ms>\n");
        return 2;
    }
    const long ms = strtol(argv[1], NULL, 10);
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "x_grab_server: cannot open the display\n");
        return 1;
    }
    XGrabServer(display);
    XSync(display, False);
    printf("grabbed %.3f\n", now_ms());
    fflush(stdout);
    struct timespec hold = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&hold, &hold) != 0) {
    }
    XUngrabServer(display);
    XSync(display, False);
    printf("released %.3f\n", now_ms());
    fflush(stdout);
    XCloseDisplay(display);
    return 0;
}
