/*
 * Learns over Qt's own X connection how wide the window manager's frame round one window is.
 * TX11Frame::For resolves the xcb calls, then the root window, then the atoms, and returns an
 * object only if the calls and the root were found, so the other methods use them unchecked.
 * RequestFrameExtents asks for the frame to be stated, Classify picks the events that bear on it
 * out of those passed in, and StatedFrame reads the numbers.
 */
#include "X11Frame.h"

#include <QGuiApplication>
#include <QList>
#include <QVarLengthArray>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

// The parts of the X protocol and of libxcb's interface that are used here, so that neither
// libxcb's headers nor the library itself are needed at build time.
struct Cookie
{
    unsigned sequence;
};
// Laid over libxcb's own buffers, so order and sizes must match the protocol: 1 + 1 + 2 + 4 bytes
// put the first field of a particular reply at offset 8.
struct ReplyHeader
{
    uint8_t responseType;
    uint8_t pad;
    uint16_t sequence;
    uint32_t length;
};
struct AtomReply
{
    ReplyHeader header;
    uint32_t atom;
};
// Only the start of a longer reply, so it is read through the pointer and its size says nothing
// about the buffer.
struct TreeReply
{
    ReplyHeader header;
    uint32_t root;
    uint32_t parent;
};
struct PropertyNotify
{
    uint8_t responseType;
    uint8_t pad;
    uint16_t sequence;
    uint32_t window;
    uint32_t atom;
};
struct ReparentNotify
{
    uint8_t responseType;
    uint8_t pad;
    uint16_t sequence;
    uint32_t event;
    uint32_t window;
    uint32_t parent;
};
struct ClientMessage
{
    uint8_t responseType;
    uint8_t format;
    uint16_t sequence;
    uint32_t window;
    uint32_t type;
    uint32_t data[5];
};
// xcb_send_event reads 32 bytes from the pointer it gets, whatever the event: 1 + 1 + 2 + 4 + 4 +
// 20 here.
static_assert(sizeof(ClientMessage) == 32, "an X event is 32 bytes");

const uint8_t ReparentNotifyCode = 21;
const uint8_t PropertyNotifyCode = 28;
const uint8_t ClientMessageCode = 33;
const uint32_t AtomType = 4;
const uint32_t CardinalType = 6;
const uint32_t SubstructureNotifyMask = 1u << 19;
const uint32_t SubstructureRedirectMask = 1u << 20;

// F is deduced from the pointer passed in, so the signature declared in Api is taken on trust;
// dlsym knows the name only.
template <class F>
bool find(void *library, F &f, const char *name)
{
    f = reinterpret_cast<F>(::dlsym(library, name));
    return f != nullptr;
}

} // namespace

// The pointers hold nothing usable until Load has returned true.
struct TX11Frame::Api
{
    Cookie (*internAtom)(void *, uint8_t, uint16_t, const char *);
    AtomReply *(*internAtomReply)(void *, Cookie, void **);
    Cookie (*queryTree)(void *, uint32_t);
    TreeReply *(*queryTreeReply)(void *, Cookie, void **);
    Cookie (*getProperty)(void *, uint8_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
    void *(*getPropertyReply)(void *, Cookie, void **);
    void *(*propertyValue)(const void *);
    int (*propertyValueLength)(const void *);
    Cookie (*sendEvent)(void *, uint8_t, uint32_t, uint32_t, const char *);
    int (*flush)(void *);

    // Only the libxcb that Qt has already loaded counts: RTLD_NOLOAD loads nothing.
    bool Load()
    {
        void *xcb = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
        if (!xcb)
            return false;
        // The chain stops at the first name not found and leaves the later pointers unset, which
        // is why For gives up the whole object on false.
        const bool found = find(xcb, internAtom, "xcb_intern_atom") && find(xcb, internAtomReply, "xcb_intern_atom_reply")
                           && find(xcb, queryTree, "xcb_query_tree") && find(xcb, queryTreeReply, "xcb_query_tree_reply")
                           && find(xcb, getProperty, "xcb_get_property")
                           && find(xcb, getPropertyReply, "xcb_get_property_reply")
                           && find(xcb, propertyValue, "xcb_get_property_value")
                           && find(xcb, propertyValueLength, "xcb_get_property_value_length")
                           && find(xcb, sendEvent, "xcb_send_event") && find(xcb, flush, "xcb_flush");
        // The library stays loaded by Qt; this only drops the count that RTLD_NOLOAD took.
        ::dlclose(xcb);
        return found;
    }

    // The property's 32-bit values, or none where it is not set with that type.
    QList<uint32_t> Property(void *connection, uint32_t window, uint32_t property, uint32_t type,
                             uint32_t count) const
    {
        // count is in 32-bit units: 4 asks for at most 16 bytes. The first 0 keeps the property
        // from being deleted by the read.
        void *reply = getPropertyReply(connection, getProperty(connection, 0, window, property, type, 0, count), nullptr);
        QList<uint32_t> values;
        if (!reply)
            return values;
        const int bytes = propertyValueLength(reply);
        const auto *data = static_cast<const uint32_t *>(propertyValue(reply));
        // Byte 1 of the reply is the format, in bits per value. It is 0 for a property that is not
        // set, and another type than the one asked for comes with zero bytes; both give an empty
        // list.
        if (reinterpret_cast<const uint8_t *>(reply)[1] == 32 && data)
            values = QList<uint32_t>(data, data + bytes / 4);
        std::free(reply);
        return values;
    }
};

std::unique_ptr<TX11Frame> TX11Frame::For(QWidget *window)
{
    // Null when Qt runs on another platform than X11, such as Wayland.
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !window)
        return nullptr;
    std::unique_ptr<TX11Frame> frame(new TX11Frame);
    frame->FApi = std::make_unique<Api>();
    if (!frame->FApi->Load())
        return nullptr;
    frame->FConnection = x11->connection();
    // winId() makes Qt create the native window if there is none yet.
    frame->FWindow = uint32_t(window->winId());
    const Api &api = *frame->FApi;
    TreeReply *tree = api.queryTreeReply(frame->FConnection, api.queryTree(frame->FConnection, frame->FWindow), nullptr);
    if (!tree)
        return nullptr;
    frame->FRoot = tree->root;
    std::free(tree);
    unsigned atoms[3];
    frame->Atoms({"_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS", "_NET_SUPPORTED"}, atoms);
    frame->FFrameExtents = atoms[0];
    frame->FRequestFrameExtents = atoms[1];
    // Reads at most 4096 atoms; one listed beyond them would count as unsupported.
    const QList<uint32_t> supported = api.Property(frame->FConnection, frame->FRoot, atoms[2], AtomType, 4096);
    frame->FStatesFrames = frame->FFrameExtents && supported.contains(frame->FFrameExtents);
    // Zero is the mark by which RequestFrameExtents knows to send nothing. FFrameExtents keeps its
    // atom even when unsupported, so StatedFrame can still look.
    if (!frame->FRequestFrameExtents || !supported.contains(frame->FRequestFrameExtents))
        frame->FRequestFrameExtents = 0;
    return frame;
}

TX11Frame::~TX11Frame() = default;

// All asked for before any answer is awaited: one round trip for the lot.
void TX11Frame::Atoms(std::initializer_list<const char *> names, unsigned *atoms) const
{
    // atoms must have room for as many entries as names, filled in the same order; a failed
    // request leaves 0 there.
    QVarLengthArray<Cookie, 4> cookies;
    for (const char *name : names)
        cookies.append(FApi->internAtom(FConnection, 0, uint16_t(std::strlen(name)), name));
    for (const Cookie &cookie : cookies) {
        AtomReply *reply = FApi->internAtomReply(FConnection, cookie, nullptr);
        *atoms++ = reply ? reply->atom : 0;
        std::free(reply);
    }
}

void TX11Frame::RequestFrameExtents() const
{
    if (!FRequestFrameExtents)
        return;
    ClientMessage message = {};
    message.responseType = ClientMessageCode;
    message.format = 32;
    message.window = FWindow;
    message.type = FRequestFrameExtents;
    // The request goes to the root window with both masks, which is how a window manager receives
    // messages about a client's window.
    FApi->sendEvent(FConnection, 0, FRoot, SubstructureNotifyMask | SubstructureRedirectMask,
                    reinterpret_cast<const char *>(&message));
    // xcb buffers requests; without this one could wait until something else flushes.
    FApi->flush(FConnection);
}

bool TX11Frame::StatedFrame(QMargins *frame) const
{
    if (!FFrameExtents)
        return false;
    const QList<uint32_t> extents = FApi->Property(FConnection, FWindow, FFrameExtents, CardinalType, 4);
    // The property's order differs from that of QMargins: 2, 3, 30, 4 becomes left 2, top 30,
    // right 3, bottom 4.
    if (extents.size() != 4)
        return false;
    // Left, right, top, bottom.
    *frame = QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
    return true;
}

TX11Frame::Event TX11Frame::Classify(const void *xcbEvent) const
{
    // The top bit marks an event sent by another client, so 156 is 28 again once masked.
    const auto code = uint8_t(static_cast<const uint8_t *>(xcbEvent)[0] & 0x7f);
    if (code == PropertyNotifyCode) {
        const auto *e = static_cast<const PropertyNotify *>(xcbEvent);
        if (e->window == FWindow && e->atom == FFrameExtents)
            return Event::FrameStated;
    } else if (code == ReparentNotifyCode) {
        const auto *e = static_cast<const ReparentNotify *>(xcbEvent);
        // A parent other than the root means the window was put into a frame; going back to the
        // root is Other.
        if (e->window == FWindow && e->parent != FRoot)
            return Event::Reparented;
    }
    return Event::Other;
}
