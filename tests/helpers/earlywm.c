/* A small reparenting window manager that answers a request for a window's frame
 * (_NET_REQUEST_FRAME_EXTENTS) the way openbox 3.6 does: it states the frame and sends the
 * window a ConfigureNotify that places it in a frame kept on the screen, a frame it has not
 * made. It is then busy for PAUSE_MS before it takes its next event, as a window manager on a
 * loaded machine may be, so the client reads that position well before its window is mapped.
 *
 * Its frames are 1 pixel at the sides and bottom and 20 at the top. A window is mapped where it
 * asked to be (static gravity), its frame around it; a later move places the window itself and
 * is answered with a ConfigureNotify in root coordinates, as ICCCM asks.
 *
 *   earlywm [PAUSE_MS]    (DISPLAY names the server; 300 ms unless given) */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/xcb.h>

enum { Left = 1, Right = 1, Top = 20, Bottom = 1, MaxClients = 64 };

static xcb_connection_t *c;
static xcb_window_t root;
static xcb_atom_t frameExtents, requestFrameExtents;
static struct
{
    xcb_window_t client, frame;
} clients[MaxClients];
static int clientCount;

static xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

static xcb_window_t frameOf(xcb_window_t client)
{
    for (int i = 0; i < clientCount; ++i)
        if (clients[i].client == client)
            return clients[i].frame;
    return XCB_NONE;
}

static void stateFrame(xcb_window_t w)
{
    const uint32_t extents[4] = {Left, Right, Top, Bottom};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, frameExtents, XCB_ATOM_CARDINAL, 32, 4, extents);
}

static void tellPosition(xcb_window_t w, int16_t x, int16_t y, uint16_t width, uint16_t height)
{
    xcb_configure_notify_event_t e;
    memset(&e, 0, sizeof e);
    e.response_type = XCB_CONFIGURE_NOTIFY;
    e.event = e.window = w;
    e.x = x;
    e.y = y;
    e.width = width;
    e.height = height;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_STRUCTURE_NOTIFY, (const char *)&e);
}

static xcb_get_geometry_reply_t *geometry(xcb_window_t w)
{
    return xcb_get_geometry_reply(c, xcb_get_geometry(c, w), NULL);
}

static void answerFrameRequest(xcb_window_t w, const xcb_screen_t *screen, int pauseMs)
{
    xcb_get_geometry_reply_t *g = geometry(w);
    if (!g)
        return;
    stateFrame(w);
    int fx = g->x - Left, fy = g->y - Top;
    const int fw = g->width + Left + Right, fh = g->height + Top + Bottom;
    if (fx + fw > screen->width_in_pixels)
        fx = screen->width_in_pixels - fw;
    if (fy + fh > screen->height_in_pixels)
        fy = screen->height_in_pixels - fh;
    fx = fx < 0 ? 0 : fx;
    fy = fy < 0 ? 0 : fy;
    tellPosition(w, (int16_t)(fx + Left), (int16_t)(fy + Top), g->width, g->height);
    free(g);
    xcb_flush(c);
    const struct timespec pause = {pauseMs / 1000, (pauseMs % 1000) * 1000000L};
    nanosleep(&pause, NULL);
}

static void manage(xcb_window_t w)
{
    xcb_get_geometry_reply_t *g = geometry(w);
    if (!g || clientCount == MaxClients) {
        free(g);
        xcb_map_window(c, w);
        return;
    }
    const xcb_window_t frame = xcb_generate_id(c);
    const uint32_t mask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, frame, root, (int16_t)(g->x - Left), (int16_t)(g->y - Top),
                      (uint16_t)(g->width + Left + Right), (uint16_t)(g->height + Top + Bottom), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
    xcb_reparent_window(c, w, frame, Left, Top);
    clients[clientCount].client = w;
    clients[clientCount++].frame = frame;
    stateFrame(w);
    xcb_map_window(c, w);
    xcb_map_window(c, frame);
    free(g);
}

static void configure(const xcb_configure_request_event_t *e)
{
    const xcb_window_t frame = frameOf(e->window);
    if (!frame) {
        uint32_t values[7];
        int n = 0;
        const uint16_t mask = e->value_mask
            & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT);
        if (mask & XCB_CONFIG_WINDOW_X)
            values[n++] = (uint32_t)e->x;
        if (mask & XCB_CONFIG_WINDOW_Y)
            values[n++] = (uint32_t)e->y;
        if (mask & XCB_CONFIG_WINDOW_WIDTH)
            values[n++] = e->width;
        if (mask & XCB_CONFIG_WINDOW_HEIGHT)
            values[n++] = e->height;
        xcb_configure_window(c, e->window, mask, values);
        return;
    }
    xcb_get_geometry_reply_t *f = geometry(frame);
    xcb_get_geometry_reply_t *g = geometry(e->window);
    if (f && g) {
        const int x = e->value_mask & XCB_CONFIG_WINDOW_X ? e->x : f->x + Left;
        const int y = e->value_mask & XCB_CONFIG_WINDOW_Y ? e->y : f->y + Top;
        const uint32_t at[] = {(uint32_t)(x - Left), (uint32_t)(y - Top)};
        xcb_configure_window(c, frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
        tellPosition(e->window, (int16_t)x, (int16_t)y, g->width, g->height);
    }
    free(f);
    free(g);
}

int main(int argc, char **argv)
{
    const int pauseMs = argc > 1 ? atoi(argv[1]) : 300;
    c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "earlywm: no display\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    root = screen->root;
    const uint32_t mask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_generic_error_t *error
        = xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, mask));
    if (error) {
        fprintf(stderr, "earlywm: another window manager runs\n");
        return 1;
    }
    frameExtents = atom("_NET_FRAME_EXTENTS");
    requestFrameExtents = atom("_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t supported[] = {frameExtents, requestFrameExtents};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 2, supported);
    xcb_flush(c);

    xcb_generic_event_t *event;
    while ((event = xcb_wait_for_event(c))) {
        switch (event->response_type & ~0x80) {
        case XCB_CLIENT_MESSAGE: {
            const xcb_client_message_event_t *e = (const xcb_client_message_event_t *)event;
            if (e->type == requestFrameExtents)
                answerFrameRequest(e->window, screen, pauseMs);
            break;
        }
        case XCB_MAP_REQUEST:
            manage(((const xcb_map_request_event_t *)event)->window);
            break;
        case XCB_CONFIGURE_REQUEST:
            configure((const xcb_configure_request_event_t *)event);
            break;
        }
        free(event);
        xcb_flush(c);
    }
    return 0;
}
