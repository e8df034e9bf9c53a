/*
 * Asks the X server whether any client owns the system tray selection of the program's screen,
 * using the X connection Qt already holds. Replies are released with std::free, as xcb requires,
 * through a unique_ptr deleter.
 */
#include "platform/XEmbedTray.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template<typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

int displayScreen()
{
    char *host = nullptr;
    int display = 0;
    int screen = 0;
    // With a null name xcb reads DISPLAY; e.g. ":0.1" gives screen 1, and a failed parse falls
    // back to screen 0.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        return 0;
    std::free(host);
    return screen;
}

} // namespace

bool hasXEmbedTray()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *connection = x11->connection();
    // The tray owns the selection named after the screen (freedesktop System Tray Protocol).
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(displayScreen());
    // only_if_exists is true, so no atom is created; NONE means no client ever named it, so there
    // can be no tray.
    const ReplyPtr<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, true, quint16(name.size()), name.constData()), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const ReplyPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    return owner && owner->owner != XCB_NONE;
}

} // namespace platform
