#pragma once

#include <QMargins>

#include <initializer_list>
#include <memory>

class QByteArray;
class QWidget;

// What the X window manager says of a window's frame, read through the X connection that Qt
// already has and the libxcb that Qt has already loaded: the tool links no X library of its
// own. Made only where the application runs on X and libxcb's functions are found.
class TX11Frame
{
public:
    // nullptr elsewhere (Wayland, offscreen). Makes the widget's native window where it has
    // none yet.
    static std::unique_ptr<TX11Frame> For(QWidget *window);
    ~TX11Frame();

    // Whether the window manager lists the frame extents property in _NET_SUPPORTED, and so
    // states each window's frame.
    bool StatesFrames() const { return FStatesFrames; }
    // The frame that the window manager has stated (_NET_FRAME_EXTENTS, in device pixels);
    // false while it has stated none.
    bool StatedFrame(QMargins *frame) const;
    // For window managers that state no frames: the frame that Qt reads from the window tree,
    // in device pixels; none while the window is being reparented.
    QMargins TreeFrame() const;

    // Adds these states to the window's _NET_WM_STATE before it is first mapped (Qt keeps
    // states that it does not set itself when it maps the window).
    void AddStates(std::initializer_list<const char *> names) const;

    enum class Event { Other, FrameStated, Reparented, Mapped };
    // Classifies an event as a native event filter sees it: the window's frame stated, the
    // window reparented into a frame, or mapped. Events from the X connection
    // ("xcb_generic_event_t"); any other kind is Other.
    Event Classify(const QByteArray &eventType, const void *message) const;

private:
    struct Api;

    TX11Frame() = default;
    void Atoms(std::initializer_list<const char *> names, unsigned *atoms) const;

    std::unique_ptr<Api> FApi;
    QWidget *FWidget = nullptr;
    void *FConnection = nullptr;
    unsigned FWindow = 0;
    unsigned FRoot = 0;
    unsigned FFrameExtents = 0;
    bool FStatesFrames = false;
};
