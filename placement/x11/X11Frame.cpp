#include "X11Frame.h"

#include "Symbols.h"

#include <QGuiApplication>
#include <QList>
#include <QVarLengthArray>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

// Only xcb's types and constants come from its headers: its functions are taken from the
// libxcb that Qt has loaded, so the tool names no X library as needed.
#include <xcb/xcb.h>

struct TX11Frame::Api
{
    decltype(&xcb_intern_atom) internAtom;
    decltype(&xcb_intern_atom_reply) internAtomReply;
    decltype(&xcb_query_tree) queryTree;
    decltype(&xcb_query_tree_reply) queryTreeReply;
    decltype(&xcb_get_property) getProperty;
    decltype(&xcb_get_property_reply) getPropertyReply;
    decltype(&xcb_get_property_value) propertyValue;
    decltype(&xcb_get_property_value_length) propertyValueLength;
    decltype(&xcb_change_property) changeProperty;
    decltype(&xcb_flush) flush;

    bool Load()
    {
        const SharedLibrary xcb("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
        return xcb.resolve(internAtom, "xcb_intern_atom") && xcb.resolve(internAtomReply, "xcb_intern_atom_reply")
            && xcb.resolve(queryTree, "xcb_query_tree") && xcb.resolve(queryTreeReply, "xcb_query_tree_reply")
            && xcb.resolve(getProperty, "xcb_get_property") && xcb.resolve(getPropertyReply, "xcb_get_property_reply")
            && xcb.resolve(propertyValue, "xcb_get_property_value")
            && xcb.resolve(propertyValueLength, "xcb_get_property_value_length")
            && xcb.resolve(changeProperty, "xcb_change_property") && xcb.resolve(flush, "xcb_flush");
    }

    // The property's 32-bit values, or none where it is not set with that type.
    QList<uint32_t> Property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                             uint32_t count) const
    {
        xcb_get_property_reply_t *reply
            = getPropertyReply(connection, getProperty(connection, 0, window, property, type, 0, count), nullptr);
        QList<uint32_t> values;
        if (!reply)
            return values;
        const auto *data = static_cast<const uint32_t *>(propertyValue(reply));
        if (reply->format == 32 && data)
            values = QList<uint32_t>(data, data + propertyValueLength(reply) / 4);
        std::free(reply);
        return values;
    }
};

std::unique_ptr<TX11Frame> TX11Frame::For(QWidget *window)
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !window)
        return nullptr;
    std::unique_ptr<TX11Frame> frame(new TX11Frame);
    frame->FApi = std::make_unique<Api>();
    // Returning early from here on also frees the partly filled object.
    if (!frame->FApi->Load())
        return nullptr;
    xcb_connection_t *connection = x11->connection();
    frame->FConnection = connection;
    frame->FWidget = window;
    frame->FWindow = xcb_window_t(window->winId());
    const Api &api = *frame->FApi;
    // Asked only for the root window, which holds the window manager's list of supported hints and
    // tells a real reparenting from a return to the root in Classify.
    xcb_query_tree_reply_t *tree = api.queryTreeReply(connection, api.queryTree(connection, frame->FWindow), nullptr);
    if (!tree)
        return nullptr;
    frame->FRoot = tree->root;
    std::free(tree);
    xcb_atom_t atoms[2];
    frame->Atoms({"_NET_FRAME_EXTENTS", "_NET_SUPPORTED"}, atoms);
    frame->FFrameExtents = atoms[0];
    const QList<uint32_t> supported = api.Property(connection, frame->FRoot, atoms[1], XCB_ATOM_ATOM, 4096);
    // The first test keeps a failed atom lookup, which gives 0, from being searched for in the
    // list.
    frame->FStatesFrames = frame->FFrameExtents && supported.contains(frame->FFrameExtents);
    return frame;
}

// Defined here because destroying the table needs Api to be a complete type.
TX11Frame::~TX11Frame() = default;

// All asked for before any answer is awaited: one round trip for the lot.
void TX11Frame::Atoms(std::initializer_list<const char *> names, unsigned *atoms) const
{
    auto *connection = static_cast<xcb_connection_t *>(FConnection);
    QVarLengthArray<xcb_intern_atom_cookie_t, 4> cookies;
    // The 0 has the server create an unknown atom, so XCB_ATOM_NONE results just from a failed
    // request.
    for (const char *name : names)
        cookies.append(FApi->internAtom(connection, 0, uint16_t(std::strlen(name)), name));
    // Answers are stored in the order of names; atoms must have room for one per name.
    for (const xcb_intern_atom_cookie_t &cookie : cookies) {
        xcb_intern_atom_reply_t *reply = FApi->internAtomReply(connection, cookie, nullptr);
        *atoms++ = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
}

void TX11Frame::AddStates(std::initializer_list<const char *> names) const
{
    QVarLengthArray<xcb_atom_t, 4> states(names.size());
    Atoms(names, states.data());
    xcb_atom_t netWmState;
    Atoms({"_NET_WM_STATE"}, &netWmState);
    auto *connection = static_cast<xcb_connection_t *>(FConnection);
    // Appending keeps the states already in the property. The flush sends the request now rather
    // than leaving it in xcb's buffer.
    FApi->changeProperty(connection, XCB_PROP_MODE_APPEND, FWindow, netWmState, XCB_ATOM_ATOM, 32,
                         uint32_t(states.size()), states.constData());
    FApi->flush(connection);
}

bool TX11Frame::StatedFrame(QMargins *frame) const
{
    if (!FFrameExtents)
        return false;
    const QList<uint32_t> extents
        = FApi->Property(static_cast<xcb_connection_t *>(FConnection), FWindow, FFrameExtents, XCB_ATOM_CARDINAL, 4);
    // An unset property gives an empty list, so false also means not stated yet, and *frame is
    // left untouched.
    if (extents.size() != 4)
        return false;
    // Left, right, top, bottom.
    *frame = QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
    return true;
}

// Empty margins stand both for no frame and for one not known yet.
QMargins TX11Frame::TreeFrame() const
{
    const QWindow *handle = FWidget->windowHandle();
    if (!handle)
        return {};
    // While the window manager is still reparenting the window, Qt may work the frame out from
    // a frame window not yet sized, giving negative margins: no frame is known then.
    const QMargins m = handle->frameMargins();
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        return {};
    // Qt's margins are in its own coordinates: at ratio 1.5 a top of 25 becomes 37.5, rounded to
    // 38. StatedFrame's values need no such step.
    const qreal ratio = handle->devicePixelRatio();
    auto device = [ratio](int v) { return int(std::lround(v * ratio)); };
    return {device(m.left()), device(m.top()), device(m.right()), device(m.bottom())};
}

TX11Frame::Event TX11Frame::Classify(const QByteArray &eventType, const void *event) const
{
    if (eventType != "xcb_generic_event_t")
        return Event::Other;
    const auto *generic = static_cast<const xcb_generic_event_t *>(event);
    // The top bit marks an event sent by another client; masked off, such events are classified
    // like the server's own.
    switch (generic->response_type & ~0x80) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *e = static_cast<const xcb_property_notify_event_t *>(event);
        // Deleting the property raises this event too, so StatedFrame may still return false after
        // it.
        if (e->window == FWindow && e->atom == FFrameExtents)
            return Event::FrameStated;
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto *e = static_cast<const xcb_map_notify_event_t *>(event);
        if (e->window == FWindow)
            return Event::Mapped;
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto *e = static_cast<const xcb_reparent_notify_event_t *>(event);
        // A parent other than the root means that the window has been put inside another window,
        // as window managers do to frame it.
        if (e->window == FWindow && e->parent != FRoot)
            return Event::Reparented;
        break;
    }
    }
    return Event::Other;
}
