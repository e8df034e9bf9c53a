/* Waits on an X display for the first top-level window with a given name to
 * be mapped and then painted, and prints both moments as microseconds of the
 * real-time clock. It is one quiet client: polling with a fresh xwininfo
 * every few milliseconds would load the server the program under test is
 * talking to, and slow down the very start being measured.
 *
 *   first_paint NAME [TIMEOUT_S]
 *
 * Prints "ready" once it listens, then "MAP_US PAINT_US". A window counts as
 * painted once a pixel of its middle column is not black, so the server must
 * run with a black root (Xvfb -br): until the program draws, an X window
 * without a background shows the root under it. Exits 1 on a timeout. */
#include <xcb/xcb.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static long long now_us(void)
{
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

static int has_name(xcb_connection_t *c, xcb_window_t w, const char *name)
{
    xcb_get_property_reply_t *p =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256), NULL);
    if (!p)
        return 0;
    const int len = xcb_get_property_value_length(p);
    const int same = len == (int)strlen(name) && memcmp(xcb_get_property_value(p), name, len) == 0;
    free(p);
    return same;
}

/* Whether any pixel of the window's middle column has been drawn. */
static int is_painted(xcb_connection_t *c, xcb_window_t w)
{
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), NULL);
    if (!g)
        return 0;
    xcb_get_image_reply_t *image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, g->width / 2, 0, 1, g->height, ~0u), NULL);
    free(g);
    if (!image)
        return 0;
    const unsigned char *data = xcb_get_image_data(image);
    const int length = xcb_get_image_data_length(image);
    int painted = 0;
    for (int i = 0; i < length && !painted; ++i)
        painted = data[i] != 0;
    free(image);
    return painted;
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: first_paint NAME [TIMEOUT_S]\n");
        return 2;
    }
    const char *name = argv[1];
    const long long deadline = now_us() + (argc > 2 ? atoll(argv[2]) : 20) * 1000000LL;

    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "first_paint: cannot open the display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));
    printf("ready\n");
    fflush(stdout);

    xcb_window_t window = XCB_NONE;
    long long mapped = 0;
    while (window == XCB_NONE) {
        if (now_us() > deadline)
            return 1;
        struct pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, 100);
        xcb_generic_event_t *event;
        while (window == XCB_NONE && (event = xcb_poll_for_event(c))) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const xcb_map_notify_event_t *map = (const xcb_map_notify_event_t *)event;
                const long long at = now_us();
                if (!map->override_redirect && has_name(c, map->window, name)) {
                    window = map->window;
                    mapped = at;
                }
            }
            free(event);
        }
        if (xcb_connection_has_error(c))
            return 2;
    }

    /* Painting sends no event to other clients: look, briefly, every half millisecond. */
    const struct timespec pause = {0, 500000};
    while (!is_painted(c, window)) {
        if (now_us() > deadline)
            return 1;
        nanosleep(&pause, NULL);
    }
    printf("%lld %lld\n", mapped, now_us());
    xcb_disconnect(c);
    return 0;
}
