#pragma once

#include <QMargins>

#include <memory>

class QByteArray;
class QWidget;

// What the window system says of a top-level window's frame, for TWindowCentring. Each window
// system has its side: x11/ (the window manager states the frame in events, some time after
// the window is mapped), windows/ (Windows knows the frame as soon as the native window exists).
class TFrameSource
{
public:
    // nullptr where the window system tells nothing of frames (Wayland, offscreen). Makes the
    // widget's native window where it has none yet.
    static std::unique_ptr<TFrameSource> For(QWidget *window);
    virtual ~TFrameSource() = default;

    // The frame that the window system has made final, in device pixels; false while it is not.
    virtual bool StatedFrame(QMargins *frame) const = 0;
    // Whether the frame will be stated in an event; else it is read from the window tree.
    virtual bool StatesFrames() const = 0;
    // Asks for the frame to be stated before the window is first mapped.
    virtual void RequestFrameExtents() const = 0;
    // The frame read from the window tree, in device pixels, for systems that state none.
    virtual QMargins TreeFrame() const = 0;
    // Keeps a window that belongs to another off the task bar and the pager, where the window
    // system would list it.
    virtual void KeepOffTaskbar() const = 0;

    enum class Event { Other, FrameStated, Reparented, Mapped };
    // Classifies an event of the window system as seen by a native event filter.
    virtual Event Classify(const QByteArray &eventType, const void *message) const = 0;
};
