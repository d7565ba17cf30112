#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>

class QRect;
class QSize;
class QWidget;
class TFrameSource;

// Top-left corner that centres a window of the given outer size in an area of the given
// size, each coordinate rounded down and never below 0.
QPoint CentredTopLeft(const QSize &area, const QSize &outer);

// Centres a top-level window, frame included, in an area of the screen: once at the first
// show, with the frame unknown (the client area centred), and once more when the frame is
// final, and never again. Where the frame is final at the first show (Windows) that placement
// is the only one; where the window system tells nothing of frames (Wayland, offscreen) the
// first placement is the last. When the frame is final is the window system's to say
// (TFrameSource, FrameSource.h).
//
// Moves between the two placements (the window manager reparenting the window) are not the
// user's; after the second placement, the window stays wherever it is moved. A window system
// that makes the frame final within no three seconds keeps the first placement.
class TWindowCentring : public QObject
{
public:
    using TArea = std::function<QRect(const QWidget *window)>;

    TWindowCentring(QWidget *window, TArea area);
    ~TWindowCentring() override;

    // Call from the window's first showEvent, before it is mapped.
    void Start();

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
};
