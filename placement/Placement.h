#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>
#include <optional>

class QRect;
class QSize;
class QWidget;
class TFrameSource;

// Keeps a window that belongs to another (a modal box of the main window) off the task bar
// and the pager, where the window manager lists windows on its own (IceWM lists transient
// windows). Call before the window is first mapped (from its first showEvent); does nothing
// where the window system has no such hint.
void KeepOffTaskbar(QWidget *window);

// Top-left corner that centres a window of the given outer size in an area of the given
// size, each coordinate rounded down and never below 0.
QPoint CentredTopLeft(const QSize &area, const QSize &outer);

// Centres a top-level window, frame included, in an area of the screen: once at the first
// show, with the frame unknown (the client area centred), and once more when the frame is
// final, and never again.
//
// The frame is final when the window manager has stated it: _NET_FRAME_EXTENTS is set on the
// window (asked for before the first map with _NET_REQUEST_FRAME_EXTENTS where the window
// manager supports that). A window manager that does not list _NET_FRAME_EXTENTS in
// _NET_SUPPORTED states no frame; for it the frame is final once the frame that Qt reads from
// the window tree has stayed the same for 100 ms after the window was reparented. Where the
// window system tells nothing of frames (Wayland, offscreen) the first placement is the last.
//
// Moves between the two placements (the window manager reparenting the window) are not the
// user's; after the second placement, the window stays wherever it is moved. A window manager
// that makes the frame final within no three seconds keeps the first placement.
class TWindowCentring : public QObject, public QAbstractNativeEventFilter
{
public:
    using TArea = std::function<QRect(const QWidget *window)>;

    TWindowCentring(QWidget *window, TArea area);
    ~TWindowCentring() override;

    // Call from the window's first showEvent, before it is mapped.
    void Start();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    void timerEvent(QTimerEvent *e) override;

private:
    void Place(const QMargins &deviceFrame);
    void PlaceFinally(const QMargins &deviceFrame);
    void Finish();

    QWidget *FWindow;
    TArea FArea;
    std::unique_ptr<TFrameSource> FFrame;
    bool FActive = false;
    int FGiveUpTimer = 0;
    int FPollTimer = 0;
    int FSteadyTicks = 0;
    QMargins FTreeFrame;
    bool FMapped = false;
    std::optional<QMargins> FStated;
};
